/*
 * Reads and updates rows of Bills. load, ofNumber and countPrint use the data module's own
 * connection; the other functions take a connection. Values are always bound, never put into the
 * statement text.
 */
#include "HistoryRows.h"

#include "Database.h"
#include "MemDataSet.h"

#include <QSqlQuery>

namespace HistoryRows {

// Database::marks gives one placeholder per ID, and the IDs are bound in the same order.
void load(MemDataSet& into, const QList<qint64>& ids) {
    QVariantList binds;
    for (qint64 id : ids)
        binds << id;
    into.loadFromQuery(
        Database::instance()->connection(),
        QStringLiteral("select * from Bills where ID in (%1)").arg(Database::marks(ids.size())), binds);
}

// The same number is bound twice, once for BillNo and once for BillBarCode.
QList<qint64> ofNumber(const QString& number) {
    QList<qint64> ids;
    QSqlQuery q = Database::instance()->query(
        QStringLiteral("select ID from Bills where BillNo=? or BillBarCode=? order by ID"), {number, number});
    while (q.next())
        ids << q.value(0).toLongLong();
    return ids;
}

// One update per ID. A null PrintCount becomes 1 + 1 = 2.
void countPrint(const QList<qint64>& ids) {
    for (qint64 id : ids)
        Database::instance()->exec(
            // A row without a count (the Windows edition never wrote one) was printed once.
            QStringLiteral("update Bills set PrintCount=coalesce(PrintCount, 1)+1 where ID=?"), {id});
}

bool hasNumberPrint(QSqlDatabase db, const QString& number, const QVariant& printTime) {
    return Database::run(db, QStringLiteral("select 1 from Bills where BillNo=? and PrintTime=?"),
                         {number, printTime})
        .next();
}

bool hasPrint(QSqlDatabase db, const QVariant& printTime, const QVariant& templateId,
              const QString& receiver) {
    // coalesce makes a null R_Man match an empty receiver.
    return Database::run(db,
                         QStringLiteral(
                             "select 1 from Bills where PrintTime=? and ModelID=? and coalesce(R_Man, '')=?"),
                         {printTime, templateId, receiver})
        .next();
}

QSet<QString> onPaper(QSqlDatabase db, const QStringList& numbers) {
    QSet<QString> found;
    // Numbers are queried in slices of Database::ListSlice. Each statement uses the slice's
    // placeholders three times, so the binds are the slice repeated three times. For example, a
    // slice of 2 takes 6 binds.
    for (qsizetype at = 0; at < numbers.size(); at += Database::ListSlice) {
        const QStringList slice = numbers.mid(at, Database::ListSlice);
        const QString marks = Database::marks(slice.size());
        QVariantList binds;
        for (int i = 0; i < 3; ++i)
            for (const QString& n : slice)
                binds << n;
        QSqlQuery q = Database::run(
            db,
            QStringLiteral(
                "select BillNo from Bills where BillNo in (%1) union select BillBarCode from Bills "
                "where BillBarCode in (%1) union select CODE from CODES where FLAG='Y' and CODE in (%1)")
                .arg(marks),
            binds);
        while (q.next())
            found.insert(q.value(0).toString());
    }
    return found;
}

} // namespace HistoryRows
