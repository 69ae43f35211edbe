#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <functional>

class MemDataSet;

// The waybill-number pool, table CODES. A number is free ("N"), held by an open waybill
// ("A"), used ("Y") or discarded ("E").
namespace NumberPool {

// Draws the free number with the lowest ID and marks it "A" in one statement, so two
// draws never hand out the same number; rows without a number are passed over. The draw
// records this program as the number's holder in the same transaction. Empty when the
// pool is empty, which is said unless quiet (a batch says it once for all its waybills).
QString draw(QSqlDatabase db, bool quiet = false);
// Draws up to `count` numbers as Draw does, in as few statements as the pool allows;
// fewer when the pool runs out. Lowest ID first.
QStringList drawMany(QSqlDatabase db, int count);

// Every row carrying one of these numbers moves together; a number that leaves "A" has
// no holder any more. One transaction, or part of the caller's.
void setFlags(QSqlDatabase db, const QStringList& codes, const QString& flag);
inline void setFlag(QSqlDatabase db, const QString& code, const QString& flag) {
    setFlags(db, {code}, flag);
}

// Numbers printed that came from elsewhere (a web page's own): those of them still free
// in the pool become used, so the pool never hands them out for a second parcel. Numbers
// held, used or discarded stay as they are. Part of the caller's transaction.
void useIfFree(QSqlDatabase db, const QStringList& codes);

// "N", "A", "Y", "E" (any case) as the pool window shows them; anything else empty.
QString flagText(const QString& flag);
// Every row removed and the numbering started again at 1, in one transaction.
void clear();
struct Imported {
    int added = 0;
    int skipped = 0; // rows without a number (blank cells of a sheet with drawn borders)
};
// The previewed column "编码" into the pool as free numbers (blanks around a number
// removed; rows with no number skipped), in one transaction; progress answers false to
// cancel (nothing added).
Imported import(const MemDataSet& preview, const std::function<bool(int, int)>& progress = {});
// "N 行编码为空，已跳过。", or empty for none.
QString skippedNote(int skipped);
// A row with no number can never be drawn: discarding it removes the row.
void removeRow(qint64 id);

} // namespace NumberPool
