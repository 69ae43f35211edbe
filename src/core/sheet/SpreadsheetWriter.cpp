#include "SpreadsheetWriter.h"

#include "AppError.h"
#include "AtomicFile.h"
#include "XlsWriter.h"
#include "XlsxWriter.h"

namespace SpreadsheetWriter {

void Write(const QString& path, const SheetOut& sheet) {
    const bool xlsx = path.endsWith(QLatin1String(".xlsx"), Qt::CaseInsensitive);
    AtomicFile::Write(path, [xlsx, &sheet](const QString& temp) {
        try {
            if (xlsx)
                XlsxWriter::Write(temp, sheet);
            else
                XlsWriter::Write(temp, sheet);
        } catch (const AppError&) {
            return false; // told with the target's name
        }
        return true;
    });
}

QString SaveFilter() {
    return QStringLiteral("Excel 97/2000/XP/2003文件(*.xls)|*.xls|Excel文件(*.xlsx)|*.xlsx");
}

} // namespace SpreadsheetWriter
