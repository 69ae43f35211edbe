/*
 * Statements on table CODES, the pool of numbers: flag 'N' marks a free number, 'A' one drawn, and
 * useFree sets 'Y'. Each change stamps column "UPDATE" with the current time from Seam, so tests
 * can control it. takeFree draws the lowest-ID free numbers in one update; removeAll and removeRow
 * go through Database::instance() instead of a db argument.
 */
#include "CodesTable.h"

#include "Database.h"
#include "Seam.h"
#include "SqlDialect.h"

#include <QMap>
#include <QSet>
#include <QSqlQuery>

namespace CodesTable {

namespace {

QString freeNumber() {
    // Rows with a null or blank code never count as free, so they are never drawn.
    return QStringLiteral("FLAG='N' and trim(coalesce(CODE, ''))<>''");
}

QString now() {
    return Database::dateTimeText(Seam::current().now());
}

} // namespace

QStringList takeFree(QSqlDatabase db, int count) {
    // The subquery picks the first `count` free rows by ID, with SqlDialect::skipLocked added to
    // it; the outer FLAG='N' test checks again.
    QSqlQuery& q = Database::repeat(
        db,
        QStringLiteral("update CODES set FLAG='A', \"UPDATE\"=? where FLAG='N' and CODE in (select CODE "
                       "from CODES where %1 order by ID limit ?%2) returning ID, CODE")
            .arg(freeNumber(), SqlDialect::skipLocked(db)),
        {now(), count});
    // Returned rows come in no fixed order, so the map restores ID order, and `seen` keeps each
    // code once: rows (7,B),(3,A),(9,A) give [A, B].
    QMap<qlonglong, QString> byId;
    QSet<QString> seen;
    while (q.next()) {
        const QString code = q.value(1).toString();
        byId.insert(q.value(0).toLongLong(), code);
        seen.insert(code);
    }
    // q is a reference returned by Database::repeat, so its result is finished before returning.
    q.finish();
    QStringList codes;
    for (const QString& code : std::as_const(byId))
        if (seen.remove(code))
            codes << code;
    return codes;
}

bool anyFree(QSqlDatabase db) {
    return Database::run(db, QStringLiteral("select 1 from CODES where %1 limit 1").arg(freeNumber())).next();
}

void setFlag(QSqlDatabase db, const QStringList& codes, const QString& flag) {
    // Sets the flag whatever the current one is; the flag and time come first in binds to match
    // the statement's placeholders.
    QVariantList binds{flag, now()};
    for (const QString& code : codes)
        binds << code;
    Database::repeat(db,
                     QStringLiteral("update CODES set FLAG=?, \"UPDATE\"=? where CODE in (%1)")
                         .arg(Database::marks(codes.size())),
                     binds);
}

void useFree(QSqlDatabase db, const QStringList& codes) {
    QVariantList binds{now()};
    for (const QString& code : codes)
        binds << code;
    // Only rows still 'N' change, so numbers already 'A' or 'Y' are left as they are.
    Database::repeat(db,
                     QStringLiteral("update CODES set FLAG='Y', \"UPDATE\"=? where FLAG='N' and CODE in (%1)")
                         .arg(Database::marks(codes.size())),
                     binds);
}

void removeAll() {
    Database::instance()->exec(QStringLiteral("delete from CODES"));
}

void removeRow(qint64 id) {
    Database::instance()->exec(QStringLiteral("delete from CODES where ID=?"), {id});
}

} // namespace CodesTable
