#pragma once

#include <QSqlDatabase>
#include <QStringList>

// The four tables and their columns, under the names every statement uses.
namespace Schema {
// The 101 waybill field keys in the column order of table Bills.
const QStringList& billsFieldKeys();
const QStringList& tableNames();
// The tables of later features (CreateExtensions).
QStringList extensionTableNames();
QStringList columnNames(const QString& table);
// What a database needs for this program to use it: the four tables, each with every
// column the program uses (matched without case; extra columns are fine). Empty when
// nothing is missing, else one line per table naming what is missing.
QStringList missingColumns(QSqlDatabase db);
// Creates every table and index; runs inside the caller's transaction.
void create(QSqlDatabase db);
// Tables of later features, beside the four (which keep their columns); created when
// missing, so a database of an earlier version or a restored backup gains them.
void createExtensions(QSqlDatabase db);
// Which of the four tables the database holds (names as stored).
QStringList presentTables(QSqlDatabase db);
// A column of the four tables under the name the program uses ("r_man" → "R_Man"), as
// PostgreSQL answers names in lower case; any other name as it is.
QString canonicalName(const QString& column);
} // namespace Schema
