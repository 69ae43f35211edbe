#pragma once

#include <QStringList>

class MemDataSet;

// The fifteen address-book columns and the waybill fields they fill: "Man" <-> "S_Man" /
// "R_Man" and so on.
namespace ContactFill {
const QStringList& columns();
// Copies every column, empty ones included, from the contact's current record into the
// target's current record (put into edit state). Nothing is posted.
void fillFromContact(const MemDataSet& contact, MemDataSet& target, const QString& prefix);
// The reverse: the waybill's fields into the contact record (in edit or insert state).
void fillContactFrom(const MemDataSet& waybill, MemDataSet& contact, const QString& prefix);
} // namespace ContactFill
