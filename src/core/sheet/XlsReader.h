#pragma once

#include "SheetData.h"

// The first worksheet of an Excel 97-2003 workbook (BIFF8, and the BIFF5 of Excel 95),
// read by this program's own reader: every record is checked against its length, cells
// take what Excel shows (the cached result of formula cells, dates by their number
// format and the workbook's date system, numbers with 15 significant digits).
namespace XlsReader {
SheetData read(const QString& path);
}
