#pragma once

#include <QSet>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

// Where SQLite and PostgreSQL differ, in one place: every other statement of the program
// is written once and runs on both.
namespace SqlDialect {

bool isPostgres(const QSqlDatabase& db);

// Column types of the schema: "ID" (the autonumber key), "TEXT", "INTEGER", "REAL",
// "BLOB", with anything after the type ("NOT NULL DEFAULT 0") kept. Text compares byte by
// byte on both, so date-time texts and numbers order as written.
QString columnType(const QSqlDatabase& db, const QString& type);
// A column as stored, quoted: PostgreSQL keeps the unquoted names the statements use in
// lower case, and the one reserved word, "UPDATE", as written.
QString column(const QSqlDatabase& db, const QString& name);
// Matching that ignores the case of Latin letters, as SQLite's LIKE does.
QString like(const QSqlDatabase& db);
// After the inner select that picks the row a station takes: a row another station is
// taking at that moment is skipped instead of taken twice.
QString skipLocked(const QSqlDatabase& db);
// A text column's stored bytes (SQLite keeps whatever bytes were written, a legacy GBK
// text too; PostgreSQL keeps UTF-8).
QString textBytes(const QSqlDatabase& db, const QString& column);
// Starts a transaction that writes.
QString beginWrite(const QSqlDatabase& db);

// The tables of the database, as stored.
QStringList tables(const QSqlDatabase& db);
// A table's columns, in lower case.
QSet<QString> columns(const QSqlDatabase& db, const QString& table);
// The next row added to the emptied table gets ID 1 again.
void resetAutoNumber(const QSqlDatabase& db, const QString& table);
// After rows were added with their own IDs: the next one added gets the next free ID.
void autoNumberPastRows(const QSqlDatabase& db, const QString& table);

} // namespace SqlDialect
