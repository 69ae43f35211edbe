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

QStringList Tables() {
    return Schema::TableNames() + Schema::ExtensionTableNames();
}

bool HasRows(QSqlDatabase db) {
    const QStringList present = SqlDialect::Tables(db);
    for (const QString& table : Tables())
        if (present.contains(table, Qt::CaseInsensitive) &&
            Database::Run(db, QStringLiteral("select 1 from %1 limit 1").arg(table)).next())
            return true;
    return false;
}

void AddMissingColumns(QSqlDatabase from, QSqlDatabase to) {
    const QStringList present = SqlDialect::Tables(from);
    const QStringList target = SqlDialect::Tables(to);
    for (const QString& table : Tables()) {
        if (!present.contains(table, Qt::CaseInsensitive) || !target.contains(table, Qt::CaseInsensitive))
            continue;
        // A name from the file becomes part of a statement: plain names only.
        static const QRegularExpression plain(QStringLiteral("^[a-z_][a-z0-9_]{0,62}$"));
        const QSet<QString> has = SqlDialect::Columns(to, table);
        QStringList missing;
        for (const QString& c : SqlDialect::Columns(from, table))
            if (!has.contains(c) && plain.match(c).hasMatch())
                missing << c;
        missing.sort();
        for (const QString& c : std::as_const(missing))
            Database::Run(to, QStringLiteral("alter table %1 add column %2 %3")
                                  .arg(table, SqlDialect::Column(to, c),
                                       SqlDialect::ColumnType(to, QStringLiteral("TEXT"))));
    }
}

int CopyRows(QSqlDatabase from, QSqlDatabase to, const QStringList& skipped) {
    int copied = 0;
    const QStringList present = SqlDialect::Tables(from);
    for (const QString& table : Tables()) {
        if (!present.contains(table, Qt::CaseInsensitive) || skipped.contains(table, Qt::CaseInsensitive))
            continue;
        const QSet<QString> target = SqlDialect::Columns(to, table);
        QStringList columns;
        for (const QString& c : SqlDialect::Columns(from, table))
            if (target.contains(c))
                columns << c;
        columns.sort();
        if (columns.isEmpty())
            continue;
        QStringList read;
        QStringList written;
        for (const QString& c : columns) {
            // The settings text is read as stored: rows of the Windows program may hold GBK.
            const bool legacy = table == QLatin1String("Model") && c == QLatin1String("mdset");
            read << (legacy ? SqlDialect::TextBytes(from, SqlDialect::Column(from, c))
                            : SqlDialect::Column(from, c));
            written << SqlDialect::Column(to, c);
        }
        const int legacyAt = int(columns.indexOf(QStringLiteral("mdset")));
        QSqlQuery rows = Database::Run(from, QStringLiteral("select %1 from %2").arg(read.join(','), table));
        QSqlQuery insert(to);
        if (!insert.prepare(QStringLiteral("insert into %1 (%2) values (%3)")
                                .arg(table, written.join(','),
                                     QStringList(columns.size(), QStringLiteral("?")).join(','))))
            throw DbError(insert.lastError());
        while (rows.next()) {
            for (int i = 0; i < columns.size(); ++i) {
                QVariant v = rows.value(i);
                if (i == legacyAt && table == QLatin1String("Model") && !v.isNull())
                    v = TextEncoding::DecodeLegacy(v.toByteArray());
                insert.bindValue(i, v);
            }
            if (!insert.exec())
                throw AppError(QStringLiteral("复制数据表 %1 的第 %2 行失败：%3")
                                   .arg(table)
                                   .arg(copied + 1)
                                   .arg(DbError(insert.lastError()).text()));
            ++copied;
        }
        if (columns.contains(QStringLiteral("id")))
            SqlDialect::AutoNumberPastRows(to, table);
    }
    return copied;
}

void DeleteRows(QSqlDatabase db) {
    const QStringList present = SqlDialect::Tables(db);
    for (const QString& table : Tables())
        if (present.contains(table, Qt::CaseInsensitive))
            Database::Run(db, QStringLiteral("delete from %1").arg(table));
}

} // namespace DbCopy
