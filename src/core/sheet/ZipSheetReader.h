#pragma once

#include "SheetData.h"

// The first sheet of an .xlsx (Office Open XML) or .ods (OpenDocument) workbook, read
// with libzip and a streaming XML reader. A member that unpacks to more than the limit
// is refused, so a small hostile file cannot fill the memory.
namespace ZipSheetReader {
constexpr qint64 MaxMemberBytes = 256LL * 1024 * 1024;
SheetData read(const QString& path);
} // namespace ZipSheetReader
