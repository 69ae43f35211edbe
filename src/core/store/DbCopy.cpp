/*
 * Copies the program's tables between two connections, one table at a time. It uses SqlDialect to
 * list tables and columns and to write names for each engine. Every function walks tables() in the
 * same order and skips tables the database lacks. Only columns present on both sides are copied,
 * so addMissingColumns run before copyRows lets extra columns reach the target. The writes join
 * the caller's open transaction on the target.
 */
#include "DbCopy.h"

#include "AppError.h"
#include "Database.h"
#include "DbError.h"
#include "Schema.h"
#include "SqlDialect.h"
#include "TextEncoding.h"

#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>

namespace DbCopy {

// Core names come first, then extension names; copies and deletes follow this order.
QStringList tables() {
    return Schema::tableNames() + Schema::extensionTableNames();
}

// Table names are compared case-insensitively, since an engine may report them folded. The scan
// stops at the first table that returns a row.
bool hasRows(QSqlDatabase db) {
    const QStringList present = SqlDialect::tables(db);
    for (const QString& table : tables())
        if (present.contains(table, Qt::CaseInsensitive) &&
            Database::run(db, QStringLiteral("select 1 from %1 limit 1").arg(table)).next())
            return true;
    return false;
}

// Only tables present on both sides are widened. Each new column is TEXT, whatever its type is in
// `from`.
void addMissingColumns(QSqlDatabase from, QSqlDatabase to) {
    const QStringList present = SqlDialect::tables(from);
    const QStringList target = SqlDialect::tables(to);
    for (const QString& table : tables()) {
        if (!present.contains(table, Qt::CaseInsensitive) || !target.contains(table, Qt::CaseInsensitive))
            continue;
        // A name from the file becomes part of a statement: plain names only.
        static const QRegularExpression plain(QStringLiteral("^[a-z_][a-z0-9_]{0,62}$"));
        // Column names are compared exactly here, unlike table names.
        const QSet<QString> has = SqlDialect::columns(to, table);
        QStringList missing;
        for (const QString& c : SqlDialect::columns(from, table))
            if (!has.contains(c) && plain.match(c).hasMatch())
                missing << c;
        // Sorted, so the columns are added in the same order however `from` lists them.
        missing.sort();
        for (const QString& c : std::as_const(missing))
            Database::run(to, QStringLiteral("alter table %1 add column %2 %3")
                                  .arg(table, SqlDialect::column(to, c),
                                       SqlDialect::columnType(to, QStringLiteral("TEXT"))));
    }
}

// For each table, the copied columns are those both sides share. For example, if `from` has id,
// name and x and `to` has id and name, the statement is "insert into T (id,name) values (?,?)".
// One prepared insert is reused for every row of the table.
int copyRows(QSqlDatabase from, QSqlDatabase to, const QStringList& skipped) {
    int copied = 0;
    const QStringList present = SqlDialect::tables(from);
    for (const QString& table : tables()) {
        if (!present.contains(table, Qt::CaseInsensitive) || skipped.contains(table, Qt::CaseInsensitive))
            continue;
        const QSet<QString> target = SqlDialect::columns(to, table);
        QStringList columns;
        for (const QString& c : SqlDialect::columns(from, table))
            if (target.contains(c))
                columns << c;
        // Sorting fixes one order, and both `read` and `written` are built from it. Select
        // position i therefore feeds bind position i.
        columns.sort();
        // A table with no shared column is skipped without a statement.
        if (columns.isEmpty())
            continue;
        QStringList read;
        QStringList written;
        for (const QString& c : columns) {
            // The settings text is read as stored: rows of the Windows program may hold GBK.
            const bool legacy = table == QLatin1String("Model") && c == QLatin1String("mdset");
            read << (legacy ? SqlDialect::textBytes(from, SqlDialect::column(from, c))
                            : SqlDialect::column(from, c));
            written << SqlDialect::column(to, c);
        }
        // This is -1 when there is no mdset column, so no index matches it below.
        const int legacyAt = int(columns.indexOf(QStringLiteral("mdset")));
        QSqlQuery rows = Database::run(from, QStringLiteral("select %1 from %2").arg(read.join(','), table));
        QSqlQuery insert(to);
        if (!insert.prepare(QStringLiteral("insert into %1 (%2) values (%3)")
                                .arg(table, written.join(','),
                                     QStringList(columns.size(), QStringLiteral("?")).join(','))))
            throw dbError(insert.lastError());
        while (rows.next()) {
            for (int i = 0; i < columns.size(); ++i) {
                QVariant v = rows.value(i);
                // Null stays null; only non-null bytes pass through decodeLegacy.
                if (i == legacyAt && table == QLatin1String("Model") && !v.isNull())
                    v = TextEncoding::decodeLegacy(v.toByteArray());
                insert.bindValue(i, v);
            }
            // The reported row number is copied + 1, which counts rows of earlier tables too. For
            // example, after 40 rows of earlier tables, a failure on this table's third row
            // reports 43.
            if (!insert.exec())
                throw AppError(QStringLiteral("复制数据表 %1 的第 %2 行失败：%3")
                                   .arg(table)
                                   .arg(copied + 1)
                                   .arg(dbError(insert.lastError()).text()));
            ++copied;
        }
        // IDs were inserted explicitly, so the target's autonumber is moved past them before new
        // rows get numbers.
        if (columns.contains(QStringLiteral("id")))
            SqlDialect::autoNumberPastRows(to, table);
    }
    return copied;
}

// Tables the database lacks are skipped. The others are emptied in tables() order.
void deleteRows(QSqlDatabase db) {
    const QStringList present = SqlDialect::tables(db);
    for (const QString& table : tables())
        if (present.contains(table, Qt::CaseInsensitive))
            Database::run(db, QStringLiteral("delete from %1").arg(table));
}

} // namespace DbCopy
