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
// The previewed column "编码" into the pool as free numbers, in one transaction; progress
// answers false to cancel (nothing added). Answers the rows added.
int Import(const MemDataSet& preview, const std::function<bool(int, int)>& progress = {});
} // namespace CodePool
