#pragma once

#include "SheetData.h"

// Comma- or semicolon-separated text, UTF-8 (with or without BOM) or GBK, fields in
// double quotes may hold separators, quotes ("") and line breaks.
namespace CsvReader {
SheetData read(const QString& path);
// `name` names the file in messages.
SheetData parse(const QString& text, const QString& name = {});
} // namespace CsvReader
