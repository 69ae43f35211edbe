#pragma once

#include "SheetData.h"

#include <QString>
#include <QStringList>
#include <functional>

class MemDataSet;

// Contacts from a previewed workbook into the address book, by a column mapping.
namespace ContactImport {
// The preview's column titles, for the mapping.
QStringList titles(const MemDataSet& preview);
// Its rows as texts, the first `limit` only when limit >= 0.
// A sheet as rows of a dataset: a column per title ("列N" for one without, or a second
// of the same title), every row's texts.
void toDataSet(const SheetData& sheet, MemDataSet& ds);
QList<SheetRow> rows(const MemDataSet& preview, int limit = -1);
// Rows whose "联系人" and "公司名称" are both blank are dropped, when the sheet has both
// columns.
void dropBlankRows(MemDataSet& preview);

struct Outcome {
    int added = 0;
    int skipped = 0; // rows none of whose mapped contact cells held a value
};
// Every row into Links as type "S" or "R", in one transaction (all or nothing); `keys`
// gives each preview column's field (receiver fields fill the contact's columns, others
// are left out). A mapping without receiver name, phone or address is refused
// (AppError). Progress answers false to cancel, which adds nothing.
Outcome import(MemDataSet& preview, const QString& type, const QStringList& keys,
               const std::function<bool(int, int)>& progress = {});
} // namespace ContactImport
