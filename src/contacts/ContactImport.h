#pragma once

#include <QString>
#include <QStringList>
#include <functional>

class MemDataSet;

// Contacts from a previewed workbook into the address book.
namespace ContactImport {
// "联系人=man" ... "备注05=Oth05": workbook title and Links column, titles matched
// without case.
const QList<std::pair<QString, QString>>& Mapping();
// A preview none of whose column titles is in the mapping would add contacts that carry
// only their type: refused (AppError naming the titles expected).
void RequireKnownTitles(const MemDataSet& preview);
// Rows whose "联系人" and "公司名称" are both blank are dropped, when the sheet has both
// columns.
void DropBlankRows(MemDataSet& preview);
// Every row into Links as type "S" or "R", in one transaction (all or nothing). Progress
// answers false to cancel, which adds nothing. Answers the number of rows added.
int Import(MemDataSet& preview, const QString& type, const std::function<bool(int, int)>& progress = {});
} // namespace ContactImport
