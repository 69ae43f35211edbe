#pragma once

#include <QString>
#include <functional>

class MemDataSet;

// The pool window's operations on table CODES.
namespace CodePool {
// "N", "A", "Y", "E" (any case) as the list shows them; anything else empty.
QString FlagText(const QString& flag);
// Every row removed and the numbering started again at 1, in one transaction.
void Clear();
struct Imported {
    int added = 0;
    int skipped = 0; // rows without a number (blank cells of a sheet with drawn borders)
};
// The previewed column "编码" into the pool as free numbers (blanks around a number
// removed; rows with no number skipped), in one transaction; progress answers false to
// cancel (nothing added).
Imported Import(const MemDataSet& preview, const std::function<bool(int, int)>& progress = {});
// "N 行编码为空，已跳过。", or empty for none.
QString SkippedNote(int skipped);
// A row with no number can never be drawn: discarding it removes the row.
void RemoveRow(qint64 id);
} // namespace CodePool
