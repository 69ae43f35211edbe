/*
 * Writes the headers as row 0 and each data row below them into one worksheet of an .xlsx file
 * through libxlsxwriter: numbers as numbers, any other value as text. Nothing reaches the disk
 * until workbook_close, so write failures surface there.
 */
#include "XlsxWriter.h"

#include "AppError.h"

#include <QFile>
#include <xlsxwriter.h>

namespace XlsxWriter {

void write(const QString& path, const SheetOut& sheet) {
    const QString failed = QStringLiteral("无法写入文件 %1").arg(path);
    const QByteArray name = QFile::encodeName(path);
    lxw_workbook* book = workbook_new(name.constData());
    if (!book)
        throw AppError(failed);
    // An empty name becomes "Sheet1", and any other is cut to 31 characters.
    const QByteArray sheetName =
        (sheet.sheetName.isEmpty() ? QStringLiteral("Sheet1") : sheet.sheetName.left(31)).toUtf8();
    lxw_worksheet* ws = workbook_add_worksheet(book, sheetName.constData());
    // Null values, and values whose text is empty, leave the cell blank.
    auto cell = [ws](int row, int col, const QVariant& v) {
        if (v.isNull())
            return;
        const int id = v.typeId();
        if (id == QMetaType::Int || id == QMetaType::LongLong || id == QMetaType::Double ||
            id == QMetaType::UInt) {
            worksheet_write_number(ws, lxw_row_t(row), lxw_col_t(col), v.toDouble(), nullptr);
        } else {
            const QByteArray text = v.toString().toUtf8();
            if (!text.isEmpty())
                worksheet_write_string(ws, lxw_row_t(row), lxw_col_t(col), text.constData(), nullptr);
        }
    };
    for (int c = 0; c < sheet.headers.size(); ++c)
        cell(0, c, sheet.headers[c]);
    for (int r = 0; r < sheet.rows.size(); ++r)
        for (int c = 0; c < sheet.rows[r].size(); ++c)
            cell(r + 1, c, sheet.rows[r][c]);
    // The closing write reports any failure as an AppError that names the path.
    if (workbook_close(book) != LXW_NO_ERROR)
        throw AppError(failed);
}

} // namespace XlsxWriter
