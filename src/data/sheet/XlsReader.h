#pragma once

#include "SheetData.h"

// Excel 97-2003 workbooks through freexl.
namespace XlsReader {
SheetData Read(const QString& path);
}
