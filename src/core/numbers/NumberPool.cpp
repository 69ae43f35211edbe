/*
 * Hands out, flags, imports and clears the numbers of the pool. draw goes through drawMany, which
 * takes free numbers and records their holder in one transaction per round. setFlags and useIfFree
 * split long lists into slices of Database::ListSlice. clear and import open their own transaction
 * on the program's connection, while the others work on the connection they are given.
 */
#include "NumberPool.h"

#include "AppError.h"
#include "CodeHolds.h"
#include "CodesTable.h"
#include "Database.h"
#include "DbTransaction.h"
#include "MemDataSet.h"
#include "Messages.h"
#include "Seam.h"
#include "TableInserter.h"

namespace NumberPool {

QString draw(QSqlDatabase db, bool quiet) {
    // With nothing drawn the list is empty and value(0) gives an empty string, which is how a
    // failed draw is told to the caller.
    const QString code = drawMany(db, 1).value(0);
    if (code.isEmpty() && !quiet)
        showInfo(QStringLiteral("自动获取编码失败，请确认有可用的编码"));
    return code;
}

QStringList drawMany(QSqlDatabase db, int count) {
    QStringList codes;
    // A station drawing at the same moment may take numbers this one picked (rows of the
    // same number are taken together): the rest are drawn again while any are free.
    for (int misses = 0; codes.size() < count && misses < 8;) {
        // Each round commits on its own, so numbers taken in an earlier round stay held even when
        // a later round finds none.
        DbTransaction tx(db);
        const QStringList taken = CodesTable::takeFree(db, count - codes.size());
        CodeHolds::hold(db, taken);
        tx.commit();
        codes << taken;
        // Only a round that took nothing counts as a miss. After 8 misses the loop ends, and it
        // ends at once when nothing is free any more. For example, with count 3, a round taking 2
        // leads to a round asking for 1.
        if (!taken.isEmpty())
            continue;
        ++misses;
        if (!CodesTable::anyFree(db))
            break;
    }
    return codes;
}

void setFlags(QSqlDatabase db, const QStringList& codes, const QString& flag) {
    DbTransaction tx(db);
    // A list of 2·ListSlice+1 codes goes in three calls, the last of them with a single code.
    for (qsizetype at = 0; at < codes.size(); at += Database::ListSlice) {
        const QStringList slice = codes.mid(at, Database::ListSlice);
        CodesTable::setFlag(db, slice, flag);
        // Every flag but "A" forgets the holder, so only a number set to held keeps its hold
        // record.
        if (flag != QLatin1String("A"))
            CodeHolds::forget(db, slice);
    }
    tx.commit();
}

void useIfFree(QSqlDatabase db, const QStringList& codes) {
    // There is no transaction here: every slice joins whatever transaction the caller has open.
    for (qsizetype at = 0; at < codes.size(); at += Database::ListSlice)
        CodesTable::useFree(db, codes.mid(at, Database::ListSlice));
}

QString flagText(const QString& flag) {
    // The flag is upper-cased first, so "n" and "N" show the same text.
    const QString f = flag.toUpper();
    if (f == QLatin1String("N"))
        return QStringLiteral("未使用");
    if (f == QLatin1String("A"))
        return QStringLiteral("正使用");
    if (f == QLatin1String("Y"))
        return QStringLiteral("已使用");
    if (f == QLatin1String("E"))
        return QStringLiteral("丢弃");
    return {};
}

void clear() {
    DbTransaction tx(Database::instance()->connection());
    CodesTable::removeAll();
    // The numbering restarts inside the same transaction as the removal.
    Database::instance()->resetAutoNumber(QStringLiteral("CODES"));
    tx.commit();
}

Imported import(const MemDataSet& preview, const std::function<bool(int, int)>& progress) {
    Imported result;
    const int code = preview.fieldIndex(QStringLiteral("编码"));
    // A missing column throws before any transaction is opened.
    if (code < 0)
        throw AppError(QStringLiteral("表格的第一行没有“编码”这一列，未导入任何编码。"));
    const QString now = Database::dateTimeText(Seam::current().now());
    DbTransaction tx(Database::instance()->connection());
    TableInserter codes(Database::instance()->connection(), QStringLiteral("CODES"),
                        {"TP", "UPDATE", "FLAG", "CODE"});
    const int total = preview.recordCount();
    for (int row = 0; row < total; ++row) {
        // Progress is asked every 500 rows, row 0 included. Returning here skips the commit and
        // leaves tx to go out of scope with the rows uncommitted.
        if (progress && row % 500 == 0 && !progress(row, total))
            return {};
        // Surrounding blanks are trimmed, so a cell of only spaces counts as skipped.
        const QString number = code < 0 ? QString() : preview.valueAt(row, code).toString().trimmed();
        if (number.isEmpty()) {
            ++result.skipped;
            continue;
        }
        // Every row goes in free ("N") with TP 0, stamped with the one time taken before the loop.
        codes.insert({0, now, QStringLiteral("N"), number});
        ++result.added;
    }
    tx.commit();
    return result;
}

QString skippedNote(int skipped) {
    return skipped > 0 ? QStringLiteral("%1 行编码为空，已跳过。").arg(skipped) : QString();
}

void removeRow(qint64 id) {
    CodesTable::removeRow(id);
}

} // namespace NumberPool
