/*
 * Picks the writer by extension: a case-insensitive .xlsx suffix goes to XlsxWriter, any other
 * path to XlsWriter.
 */
#include "SpreadsheetWriter.h"

#include "XlsWriter.h"
#include "XlsxWriter.h"

namespace SpreadsheetWriter {

void Write(const QString& path, const SheetOut& sheet)
{
    if (path.endsWith(QLatin1String(".xlsx"), Qt::CaseInsensitive))
        XlsxWriter::Write(path, sheet);
    else
        XlsWriter::Write(path, sheet);
}

QString SaveFilter()
{
    // Pairs of description and pattern, separated by '|'.
    return QStringLiteral("Excel 97/2000/XP/2003文件(*.xls)|*.xls|Excel文件(*.xlsx)|*.xlsx");
}

} // namespace SpreadsheetWriter
