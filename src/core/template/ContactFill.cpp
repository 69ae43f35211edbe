/*
 * Copies the fixed address-book columns between a contact record and a waybill record, where each
 * waybill field is the column name behind a side prefix, so "R_" and "Man" give "R_Man".
 */
#include "ContactFill.h"

#include "MemDataSet.h"

namespace ContactFill {

const QStringList& columns() {
    static const QStringList columns{"Man", "Comp",     "A",     "Mobile", "Tel",   "City",  "S",    "X",
                                     "Z",   "PostCode", "Oth01", "Oth02",  "Oth03", "Oth04", "Oth05"};
    return columns;
}

void fillFromContact(const MemDataSet& contact, MemDataSet& target, const QString& prefix) {
    target.edit();
    for (const QString& c : columns())
        target.setValue(prefix + c, contact.text(c));
}

// Unlike fillFromContact, this leaves the contact's edit state to the caller.
void fillContactFrom(const MemDataSet& waybill, MemDataSet& contact, const QString& prefix) {
    for (const QString& c : columns())
        contact.setValue(c, waybill.text(prefix + c));
}

} // namespace ContactFill
