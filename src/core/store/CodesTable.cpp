#include "CodesTable.h"

#include "Database.h"
#include "Seam.h"
#include "SqlDialect.h"

#include <QMap>
#include <QSet>
#include <QSqlQuery>

namespace CodesTable {

namespace {

QString FreeNumber() {
    return QStringLiteral("FLAG='N' and trim(coalesce(CODE, ''))<>''");
}

QString Now() {
    return Database::DateTimeText(Seam::Current().Now());
}

} // namespace

QStringList TakeFree(QSqlDatabase db, int count) {
    QSqlQuery& q = Database::Repeat(
        db,
        QStringLiteral("update CODES set FLAG='A', \"UPDATE\"=? where FLAG='N' and CODE in (select CODE "
                       "from CODES where %1 order by ID limit ?%2) returning ID, CODE")
            .arg(FreeNumber(), SqlDialect::SkipLocked(db)),
        {Now(), count});
    QMap<qlonglong, QString> byId;
    QSet<QString> seen;
    while (q.next()) {
        const QString code = q.value(1).toString();
        byId.insert(q.value(0).toLongLong(), code);
        seen.insert(code);
    }
    q.finish();
    QStringList codes;
    for (const QString& code : std::as_const(byId))
        if (seen.remove(code))
            codes << code;
    return codes;
}

bool AnyFree(QSqlDatabase db) {
    return Database::Run(db, QStringLiteral("select 1 from CODES where %1 limit 1").arg(FreeNumber())).next();
}

void SetFlag(QSqlDatabase db, const QStringList& codes, const QString& flag) {
    QVariantList binds{flag, Now()};
    for (const QString& code : codes)
        binds << code;
    Database::Repeat(db,
                     QStringLiteral("update CODES set FLAG=?, \"UPDATE\"=? where CODE in (%1)")
                         .arg(Database::Marks(codes.size())),
                     binds);
}

void UseFree(QSqlDatabase db, const QStringList& codes) {
    QVariantList binds{Now()};
    for (const QString& code : codes)
        binds << code;
    Database::Repeat(db,
                     QStringLiteral("update CODES set FLAG='Y', \"UPDATE\"=? where FLAG='N' and CODE in (%1)")
                         .arg(Database::Marks(codes.size())),
                     binds);
}

void RemoveAll() {
    Database::Instance()->Exec(QStringLiteral("delete from CODES"));
}

void RemoveRow(qint64 id) {
    Database::Instance()->Exec(QStringLiteral("delete from CODES where ID=?"), {id});
}

} // namespace CodesTable
