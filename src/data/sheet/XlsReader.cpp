/*
 * Reads the first worksheet of an Excel 97-2003 file into SheetData through freexl, turning each
 * cell into text: integers and doubles as a spreadsheet shows them, text, date and time cells as
 * the strings freexl supplies. Row 0 becomes the headers and every later row is kept, each holding
 * one entry per column of the sheet's dimensions, empty for blank cells. Open and read failures
 * throw AppError carrying freexl's error code, and the unique_ptr closes the handle on every exit.
 */
#include "XlsReader.h"

#include "AppError.h"

#include <QFile>
#include <freexl.h>
#include <memory>

namespace XlsReader {

namespace {

struct Closer {
    void operator()(const void* handle) const { freexl_close(handle); }
};

[[noreturn]] void Fail(const QString& path, int code)
{
    throw AppError(QStringLiteral("无法读取Excel文件 %1：文件已损坏或不是Excel 97-2003格式（错误 %2）").arg(path).arg(code));
}

QString CellText(const void* handle, unsigned row, unsigned short col)
{
    FreeXL_CellValue cell;
    // A cell freexl cannot read is treated as blank instead of failing the sheet.
    if (freexl_get_cell_value(handle, row, col, &cell) != FREEXL_OK)
        return {};
    switch (cell.type) {
    case FREEXL_CELL_INT:
        return QString::number(cell.value.int_value);
    case FREEXL_CELL_DOUBLE:
        return CellText::FromNumber(cell.value.double_value);
    case FREEXL_CELL_TEXT:
    case FREEXL_CELL_SST_TEXT:
    case FREEXL_CELL_DATE:
    case FREEXL_CELL_DATETIME:
    case FREEXL_CELL_TIME:
        return QString::fromUtf8(cell.value.text_value);
    default:
        return {};
    }
}

} // namespace

SheetData Read(const QString& path)
{
    const void* raw = nullptr;
    const QByteArray name = QFile::encodeName(path);
    int rc = freexl_open(name.constData(), &raw);
    // Ownership is taken before rc is checked, so the early throws below still close the handle.
    std::unique_ptr<const void, Closer> handle(raw);
    if (rc != FREEXL_OK)
        Fail(path, rc);
    unsigned int info = 0;
    // Password-protected workbooks get their own message instead of the generic damaged-file
    // error.
    if (freexl_get_info(raw, FREEXL_BIFF_PASSWORD, &info) == FREEXL_OK && info == FREEXL_BIFF_OBFUSCATED)
        throw AppError(QStringLiteral("Excel文件 %1 设有密码，请先在Excel中取消密码后再导入").arg(path));
    SheetData data;
    const char* sheetName = nullptr;
    if (freexl_get_worksheet_name(raw, 0, &sheetName) == FREEXL_OK && sheetName)
        data.sheetName = QString::fromUtf8(sheetName);
    if ((rc = freexl_select_active_worksheet(raw, 0)) != FREEXL_OK)
        Fail(path, rc);
    unsigned int rows = 0;
    unsigned short cols = 0;
    if ((rc = freexl_worksheet_dimensions(raw, &rows, &cols)) != FREEXL_OK)
        Fail(path, rc);
    for (unsigned r = 0; r < rows; ++r) {
        QStringList row;
        for (unsigned short c = 0; c < cols; ++c)
            row << CellText(raw, r, c);
        if (r == 0)
            data.headers = row;
        else
            data.rows << row;
    }
    return data;
}

} // namespace XlsReader
