#pragma once

#include <QSqlDatabase>
#include <QStringList>

// The four tables and their columns, under the names every statement uses.
namespace Schema {
// The 101 waybill field keys in the column order of table Bills.
const QStringList& BillsFieldKeys();
const QStringList& TableNames();
QStringList ColumnNames(const QString& table);
// Creates every table and index; runs inside the caller's transaction.
void Create(QSqlDatabase db);
// Which of the four tables the database holds (names as stored).
QStringList PresentTables(QSqlDatabase db);
} // namespace Schema
