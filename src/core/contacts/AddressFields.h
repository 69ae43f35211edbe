#pragma once

#include <QString>

class MemDataSet;

// The address and phone fields of a waybill's sender ("S_") and receiver ("R_") as the
// program keeps and prints them, whichever way they came in (typed, pasted, picked,
// imported, sent by a web page): the region stands once on paper, phones in one form.
namespace AddressFields {

// The current record (in edit or insert state) of a set with the waybill's or the
// address book's fields, with or without the prefix: a whole address whose 省/市/区 are
// all empty gives them their names (the address itself stays whole); phones are written
// in their one form (PhoneNumbers).
void complete(MemDataSet& record, const QString& prefix);

// What an address item prints. With the region in its boxes (`boxes`: those the template
// has, AddressRegion::Box), the address without the leading part of its region that those boxes print; with
// the region in the address, an address written without (all of) it gets the rest of the
// region in front. Either way the region stands once on the page.
QString printed(const QString& address, const QString& province, const QString& city, const QString& district,
                bool regionInBoxes, int boxes);

} // namespace AddressFields
