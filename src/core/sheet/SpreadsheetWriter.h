#pragma once

#include "SheetData.h"

// Writes one sheet, as .xls (Excel 97-2003), .xlsx or .csv by the file name's ending. A
// .csv is UTF-8 with a byte-order mark (so Excel in Chinese reads it), every cell quoted;
// a text of twelve digits or more as ="…", so a spreadsheet keeps it text.
namespace SpreadsheetWriter {
void write(const QString& path, const SheetOut& sheet);
// The filter for save dialogs: Excel 97-2003 first, as the program always offered.
QString saveFilter();
} // namespace SpreadsheetWriter
