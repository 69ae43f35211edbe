#pragma once

#include "SheetData.h"

// The two empty import workbooks handed to users: "LINKEXCEL" (sheet "导入格式", the
// fifteen contact titles and one sample contact) and "CODEEXCEL" (sheet "编码").
namespace ImportWorkbooks {
SheetOut linkExcel();
SheetOut codeExcel();
} // namespace ImportWorkbooks

// Save dialog, then the workbook is written and opened with the desktop's program.
void saveLinkExcel();
void saveCodeExcel();
