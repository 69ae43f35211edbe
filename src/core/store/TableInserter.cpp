/*
 * Prepares one INSERT … RETURNING ID statement in the constructor, after checking the table name
 * and the caller's column names against Schema, and then binds and runs it once per row. update()
 * builds a new statement over the same column list on every call.
 */
#include "TableInserter.h"

#include "AppError.h"
#include "DbError.h"
#include "MemDataSet.h"
#include "Schema.h"
#include "SqlDialect.h"

#include <QSqlError>

// Throws AppError for a table outside the four. Columns keep the caller's order, but ID, unknown
// names and repeats that differ only in case are dropped. For example, {"id", "r_man", "R_MAN",
// "Foo"} becomes {"R_Man"}.
TableInserter::TableInserter(QSqlDatabase db, const QString& table, const QStringList& columns)
    : m_db(db), m_query(db) {
    QString tableName;
    for (const QString& t : Schema::tableNames())
        if (t.compare(table, Qt::CaseInsensitive) == 0)
            tableName = t;
    if (tableName.isEmpty())
        throw AppError(QStringLiteral("未知的数据表 %1").arg(table));
    const QStringList known = Schema::columnNames(tableName);
    QStringList quoted;
    for (const QString& c : columns) {
        for (const QString& k : known) {
            if (k.compare(c, Qt::CaseInsensitive) == 0 && k != QLatin1String("ID") &&
                !m_columns.contains(k, Qt::CaseInsensitive)) {
                m_columns << k;
                quoted << SqlDialect::column(db, k);
            }
        }
    }
    m_table = tableName;
    const QString marks = QStringList(m_columns.size(), QStringLiteral("?")).join(QLatin1Char(','));
    // With no column left, "default values" still adds a row and returns its ID.
    const QString sql = m_columns.isEmpty()
                            ? QStringLiteral("insert into %1 default values returning ID").arg(tableName)
                            : QStringLiteral("insert into %1 (%2) values (%3) returning ID")
                                  .arg(tableName, quoted.join(','), marks);
    if (!m_query.prepare(sql))
        throw dbError(m_query.lastError());
}

qint64 TableInserter::insert(const QVariantList& values) {
    for (int i = 0; i < m_columns.size(); ++i)
        m_query.bindValue(i, i < values.size() ? values[i] : QVariant());
    if (!m_query.exec())
        throw dbError(m_query.lastError());
    // Answers 0 if the statement returned no row.
    const qint64 id = m_query.next() ? m_query.value(0).toLongLong() : 0;
    // Releases the result so the same prepared statement can run again for the next row.
    m_query.finish();
    return id;
}

qint64 TableInserter::insertCurrent(const MemDataSet& ds) {
    QVariantList values;
    values.reserve(m_columns.size());
    for (const QString& c : m_columns)
        values << (ds.hasField(c) ? ds.value(c) : QVariant());
    return insert(values);
}

void TableInserter::update(const QVariantList& values, qint64 id) {
    QStringList sets;
    for (const QString& c : m_columns)
        sets << SqlDialect::column(m_db, c) + QStringLiteral("=?");
    QSqlQuery q(m_db);
    if (!q.prepare(QStringLiteral("update %1 set %2 where ID=?").arg(m_table, sets.join(','))))
        throw dbError(q.lastError());
    // Binds every value given, in column order, with ID last. The caller must pass exactly one
    // value per column, because this list, unlike insert's, is not padded.
    for (const QVariant& v : values)
        q.addBindValue(v);
    q.addBindValue(id);
    if (!q.exec())
        throw dbError(q.lastError());
}
