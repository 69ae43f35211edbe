#pragma once

#include <QString>
#include <QStringList>

class MemDataSet;
struct SheetData;

// The data work of batch printing, free of widgets: the sender, the receiver list and
// the records built from them (one waybill per receiver).
namespace BatchData {
// The 15 contact columns, by their workbook titles ("联系人=man", ...).
const QList<std::pair<QString, QString>>& ExcelHeaders();
// cdsS and cdsR get the 15 contact columns; cdsS one row with the waybill's sender,
// cdsR the waybill's receiver when it has a name or company.
void PrepareBatch(const MemDataSet& cdsMain, MemDataSet& cdsS, MemDataSet& cdsR);
// A contact's 15 columns appended as a row (picked contacts, parsed addresses).
void AppendContact(const MemDataSet& contact, MemDataSet& target);
// Workbook rows appended by their titles (case ignored, unknown titles ignored); then
// every row without name and company is dropped, whatever its origin.
void AppendWorkbook(const SheetData& sheet, MemDataSet& cdsR);
void DropNameless(MemDataSet& cdsR);
// One record per receiver, each starting as the open waybill, with the sender and that
// receiver. Empty answer: done; else the message to show (nothing changed).
QString Confirm(MemDataSet& cdsMain, MemDataSet& cdsS, MemDataSet& cdsR);
} // namespace BatchData
