#pragma once

#include "SheetData.h"

// Writes one sheet as an .xlsx workbook through libxlsxwriter.
namespace XlsxWriter {
void write(const QString& path, const SheetOut& sheet);
}
