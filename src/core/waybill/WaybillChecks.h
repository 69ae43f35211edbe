#pragma once

#include <QString>

class MemDataSet;

// The checks a waybill's sender and receiver must pass before they are saved (to the
// address book or the history). Each answers the warning of the first failing check, or
// an empty string. Values are
// trimmed of blanks and control characters first.
namespace WaybillChecks {
// side "S" or "R": name or company, telephone or mobile, some part of the address.
QString checkContact(const MemDataSet& waybill, const QString& side);
// Sender name, receiver name, sender telephone, receiver telephone, sender address,
// receiver address, in that order.
QString checkHistory(const MemDataSet& waybill);
} // namespace WaybillChecks
