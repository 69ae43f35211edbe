/*
 * Writes by the path's ending, case-insensitively. A .csv is built wholly in memory here, a .xlsx
 * goes to XlsxWriter, and every other ending goes to XlsWriter. Both routes hand AtomicFile::write
 * a callback that writes to a temporary path and answers whether it succeeded. An AppError from
 * either Excel writer is turned into false rather than passed on.
 */
#include "SpreadsheetWriter.h"

#include "AppError.h"
#include "AtomicFile.h"
#include "XlsWriter.h"
#include "XlsxWriter.h"

#include <QFile>

#include <algorithm>

namespace SpreadsheetWriter {

namespace {

// A long run of digits (an order or waybill number) that a spreadsheet would turn into a
// number and show as 3.71235E+18, losing digits.
bool longDigits(const QVariant& cell) {
    if (cell.metaType().id() != QMetaType::QString)
        return false;
    const QString text = cell.toString();
    // For example, "123456789012" answers true, while "12345678901" (eleven digits),
    // "1234567890123a" or a number held as a double answer false.
    return text.size() >= 12 && std::all_of(text.cbegin(), text.cend(), [](QChar c) {
               return c >= QLatin1Char('0') && c <= QLatin1Char('9');
           });
}

QByteArray csv(const SheetOut& sheet) {
    auto line = [](const QVariantList& cells) {
        QStringList quoted;
        for (const QVariant& cell : cells)
            // ="…" keeps it text, as the marketplaces' own exports write such numbers.
            quoted << (longDigits(cell)
                           ? QStringLiteral("=\"%1\"").arg(cell.toString())
                           : QLatin1Char('"') +
                                 cell.toString().replace(QLatin1Char('"'), QLatin1String("\"\"")) +
                                 QLatin1Char('"'));
        // Rows end in CRLF; every other cell is quoted, with inner quotes doubled, so commas and
        // line breaks survive.
        return quoted.join(QLatin1Char(',')) + QLatin1String("\r\n");
    };
    // Headers are wrapped as variants so they get the same quoting as data rows.
    QString text = line(QVariantList(sheet.headers.cbegin(), sheet.headers.cend()));
    for (const QVariantList& row : sheet.rows)
        text += line(row);
    return QByteArray("\xEF\xBB\xBF") + text.toUtf8();
}

} // namespace

void write(const QString& path, const SheetOut& sheet) {
    if (path.endsWith(QLatin1String(".csv"), Qt::CaseInsensitive)) {
        const QByteArray bytes = csv(sheet);
        AtomicFile::write(path, [&bytes](const QString& temp) {
            QFile out(temp);
            // Fails on a failed open, a short write or a failed flush.
            return out.open(QIODevice::WriteOnly) && out.write(bytes) == bytes.size() && out.flush();
        });
        return;
    }
    const bool xlsx = path.endsWith(QLatin1String(".xlsx"), Qt::CaseInsensitive);
    AtomicFile::write(path, [xlsx, &sheet](const QString& temp) {
        try {
            if (xlsx)
                XlsxWriter::write(temp, sheet);
            else
                XlsWriter::write(temp, sheet);
        } catch (const AppError&) {
            return false; // told with the target's name
        }
        return true;
    });
}

QString saveFilter() {
    return QStringLiteral("Excel 97/2000/XP/2003文件(*.xls)|*.xls|Excel文件(*.xlsx)|*.xlsx");
}

} // namespace SpreadsheetWriter
