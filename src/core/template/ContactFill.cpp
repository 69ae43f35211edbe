#include "ContactFill.h"

#include "MemDataSet.h"

namespace ContactFill {

const QStringList& Columns() {
    static const QStringList columns{"Man", "Comp",     "A",     "Mobile", "Tel",   "City",  "S",    "X",
                                     "Z",   "PostCode", "Oth01", "Oth02",  "Oth03", "Oth04", "Oth05"};
    return columns;
}

void FillFromContact(const MemDataSet& contact, MemDataSet& target, const QString& prefix) {
    target.Edit();
    for (const QString& c : Columns())
        target.SetValue(prefix + c, contact.Text(c));
}

void FillContactFrom(const MemDataSet& waybill, MemDataSet& contact, const QString& prefix) {
    for (const QString& c : Columns())
        contact.SetValue(c, waybill.Text(prefix + c));
}

} // namespace ContactFill
