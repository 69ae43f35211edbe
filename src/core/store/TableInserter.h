#pragma once

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStringList>
#include <QVariant>

class MemDataSet;

// Appends rows to (or rewrites rows of) one of the program's tables through one prepared statement, reused
// for every row (imports of thousands of rows, the history rows of a batch). Only
// columns the table has are written, matched without case; ID is left to the database.
class TableInserter {
public:
    TableInserter(QSqlDatabase db, const QString& table, const QStringList& columns);

    // The columns written, in the order Insert takes their values.
    const QStringList& columns() const { return m_columns; }
    // Answers the new row's ID.
    qint64 insert(const QVariantList& values);
    // The current record of a dataset, by column name.
    qint64 insertCurrent(const MemDataSet& ds);
    // The same columns written over the row with that ID.
    void update(const QVariantList& values, qint64 id);

private:
    QSqlDatabase m_db;
    QSqlQuery m_query;
    QString m_table;
    QStringList m_columns;
};
