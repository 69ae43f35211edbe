#pragma once

#include <QSqlDatabase>
#include <QStringList>

// Moves the program's data between two databases (SQLite and PostgreSQL, either way):
// migrating a station to a shared database, and backups of a shared database in the
// program's own backup format (an SQLite file).
namespace DbCopy {

// The program's tables: the four and those of later features.
QStringList tables();
// Whether any of them holds a row.
bool hasRows(QSqlDatabase db);
// Every row of those tables from `from` into `to`, whose tables exist and are empty, IDs
// kept; the target's autonumbers then go on after them. Part of the caller's transaction
// on `to`. A template's settings that a Windows-era file keeps in GBK arrive as text.
// Answers the rows copied.
int copyRows(QSqlDatabase from, QSqlDatabase to, const QStringList& skipped = {});
// Columns `from` has that the same table of `to` lacks (plain names only) are added to it,
// as text, so a copy keeps them; part of the caller's transaction.
void addMissingColumns(QSqlDatabase from, QSqlDatabase to);
// Empties those tables of `db` (a restore), in the caller's transaction.
void deleteRows(QSqlDatabase db);

} // namespace DbCopy
