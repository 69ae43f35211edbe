/*
 * Operations on table CODES behind the pool window. Clear and Import each run inside one
 * DbTransaction that is committed only at the end. Import adds every non-blank code as flag "N"
 * with the same timestamp.
 */
#include "CodePool.h"

#include "AppError.h"
#include "DbTransaction.h"
#include "MemDataSet.h"
#include "Seam.h"
#include "Database.h"
#include "TableInserter.h"

namespace CodePool {

QString FlagText(const QString& flag)
{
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

void Clear()
{
    DbTransaction tx(Database::Instance()->Connection());
    Database::Instance()->Exec(QStringLiteral("delete from CODES"));
    // The auto-number is reset inside the same transaction, so the next imported row is numbered
    // from the start again.
    Database::Instance()->ResetAutoNumber(QStringLiteral("CODES"));
    tx.Commit();
}

Imported Import(const MemDataSet& preview, const std::function<bool(int, int)>& progress)
{
    Imported result;
    const int code = preview.FieldIndex(QStringLiteral("编码"));
    if (code < 0)
        throw AppError(QStringLiteral("表格的第一行没有“编码”这一列，未导入任何编码。"));
    // The time is read once, so every row of one import carries the same UPDATE value.
    const QString now = Database::DateTimeText(Seam::Current().Now());
    DbTransaction tx(Database::Instance()->Connection());
    TableInserter codes(Database::Instance()->Connection(), QStringLiteral("CODES"), {"TP", "UPDATE", "FLAG", "CODE"});
    const int total = preview.RecordCount();
    for (int row = 0; row < total; ++row) {
        // Progress is reported every 500 rows, starting at row 0. Answering false returns an empty
        // result before Commit.
        if (progress && row % 500 == 0 && !progress(row, total))
            return {};
        const QString number = code < 0 ? QString() : preview.ValueAt(row, code).toString().trimmed();
        if (number.isEmpty()) {
            ++result.skipped;
            continue;
        }
        // The values follow the column order given to the inserter: TP 0, UPDATE now, FLAG "N"
        // (unused), CODE.
        codes.Insert({0, now, QStringLiteral("N"), number});
        ++result.added;
    }
    tx.Commit();
    return result;
}

QString SkippedNote(int skipped)
{
    // Zero or a negative count gives an empty string, so callers can show the note only when it is
    // not empty.
    return skipped > 0 ? QStringLiteral("%1 行编码为空，已跳过。").arg(skipped) : QString();
}

void RemoveRow(qint64 id) { Database::Instance()->Exec(QStringLiteral("delete from CODES where ID=?"), {id}); }

} // namespace CodePool
