#pragma once

#include "SheetData.h"

// Writes one sheet as an Excel 97-2003 workbook: the BIFF8 records of a workbook with
// one sheet of text and number cells (strings in a shared string table), in an OLE2
// compound file made by libgsf.
namespace XlsWriter {
constexpr int MaxRows = 65536;
// Throws AppError when the file cannot be written or the sheet has too many rows.
void write(const QString& path, const SheetOut& sheet);
// The workbook stream alone (for the container).
QByteArray workbookStream(const SheetOut& sheet);
// A workbook stream in its container.
void writeStream(const QString& path, const QByteArray& stream);
} // namespace XlsWriter
