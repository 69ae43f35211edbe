#pragma once

#include "SheetData.h"

// Reads the first sheet of an Excel 97-2003 (.xls), Excel (.xlsx), OpenDocument (.ods)
// or text (.csv) file. The kind is told by the content, not only by the name. Anything
// else, a damaged or encrypted file, or one too large to be a real sheet, raises AppError
// with a message for the user.
namespace SpreadsheetReader {
SheetData read(const QString& path);
// The filter for file-open dialogs.
QString openFilter();
} // namespace SpreadsheetReader
