#pragma once

#include <QString>
#include <QStringList>

class MemDataSet;
struct SheetData;
namespace OrderRecords {
struct Table;
}

// The data work of batch printing, free of widgets: the sender, the receiver list and
// the records built from them (one waybill per receiver).
namespace BatchData {
// The 15 contact columns, by their workbook titles ("联系人=man", ...).
const QList<std::pair<QString, QString>>& excelHeaders();
// senderRows and receiverRows get the 15 contact columns; senderRows one row with the waybill's sender,
// receiverRows the waybill's receiver when it has a name or company.
void prepareBatch(const MemDataSet& waybillRows, MemDataSet& senderRows, MemDataSet& receiverRows);
// A contact's 15 columns appended as a row (picked contacts, parsed addresses).
void appendContact(const MemDataSet& contact, MemDataSet& target);
// Workbook rows appended by their titles (case ignored, unknown titles ignored); then
// every row without name and company is dropped, whatever its origin.
void appendWorkbook(const SheetData& sheet, MemDataSet& receiverRows);
void dropNameless(MemDataSet& receiverRows);
// Orders of a mapped workbook appended, one row each: receiver fields into the contact
// columns, every other mapped field into a column named by its key (added when
// missing); then DropNameless. Answers how many rows that dropped.
int appendRecords(const OrderRecords::Table& orders, MemDataSet& receiverRows);
// The order number of each receiver row ("" where none), in row order.
QStringList orderNumbers(const MemDataSet& receiverRows);
// The grid's columns: the 15 contact columns, then the other fields the list holds.
QList<std::pair<QString, QString>> gridColumns(const MemDataSet& receiverRows);
// One record per receiver, each starting as the open waybill, with the sender and that
// receiver; the other fields the list has (goods, remark, ... of imported orders) replace
// the open waybill's, empty or not. Empty answer: done; else the message to show (nothing
// changed).
QString confirm(MemDataSet& waybillRows, MemDataSet& senderRows, MemDataSet& receiverRows);
} // namespace BatchData
