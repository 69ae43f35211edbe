#pragma once

#include "SheetData.h"

// Writes one sheet, as .xls (Excel 97-2003) or .xlsx by the file name's ending.
namespace SpreadsheetWriter {
void Write(const QString& path, const SheetOut& sheet);
// The filter for save dialogs: Excel 97-2003 first, as the program always offered.
QString SaveFilter();
} // namespace SpreadsheetWriter
