/*
 * Picks a reader for a spreadsheet by its first eight bytes, not its name. The compound-file
 * signature goes to XlsReader and a zip local header goes to ZipSheetReader. A file matching
 * neither falls back on a .csv ending. Excel 2.x to 4.0 workbooks are recognised and refused with
 * advice to resave. An out-of-memory failure inside any reader becomes an AppError naming the
 * file, and header cells come back trimmed.
 */
#include "SpreadsheetReader.h"

#include "AppError.h"
#include "CsvReader.h"
#include "LiveFiles.h"
#include "XlsReader.h"
#include "ZipSheetReader.h"

#include <QFile>
#include <QFileInfo>

namespace SpreadsheetReader {

namespace {
// A workbook of Excel 2.x to 4.0: the file starts with the BOF record of BIFF2, 3 or 4.
bool isOldExcel(const QByteArray& head) {
    if (head.size() < 8 || head[0] != '\x09' || (head[1] != '\x00' && head[1] != '\x02' && head[1] != '\x04'))
        return false;
    // Bytes 2 and 3 are the BOF's little-endian length, so 0x06 0x00 gives 6. A length outside 4
    // to 16 answers false, so a text file that merely starts with these bytes still reaches the
    // .csv branch.
    const int length = quint8(head[2]) | (quint8(head[3]) << 8);
    return length >= 4 && length <= 16;
}
} // namespace

SheetData read(const QString& path) {
    LiveFiles::refuse(path);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw AppError(QStringLiteral("无法打开文件 %1").arg(path));
    const QByteArray head = file.read(8);
    // Only the signature is needed here; each reader reopens the path itself.
    file.close();
    // A zero-byte file gets its own message. A file shorter than eight bytes matches no signature
    // and is read as .csv only if so named.
    if (head.isEmpty())
        throw AppError(QStringLiteral("文件 %1 是空的，没有可导入的数据").arg(QFileInfo(path).fileName()));
    SheetData data;
    try {
        if (head.startsWith("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1"))
            data = XlsReader::read(path);
        else if (head.startsWith("PK\x03\x04"))
            data = ZipSheetReader::read(path);
        else if (isOldExcel(head))
            throw AppError(
                QStringLiteral("%1 是 Excel 2.x-4.0 的旧格式文件，本程序不能读取。请在 Excel 或 WPS "
                               "中打开它，另存为 .xlsx 或 Excel 97-2003 (.xls) 格式后再导入")
                    .arg(QFileInfo(path).fileName()));
        else if (QFileInfo(path).suffix().compare(QLatin1String("csv"), Qt::CaseInsensitive) == 0)
            data = CsvReader::read(path);
        else
            throw AppError(QStringLiteral("%1 不是可识别的表格文件（支持 .xls、.xlsx、.ods、.csv）")
                               .arg(QFileInfo(path).fileName()));
    } catch (const std::bad_alloc&) {
        throw AppError(QStringLiteral("内存不足，无法读取表格文件 %1。").arg(QFileInfo(path).fileName()));
    }
    // Header names are compared after this, so stray spaces around them are dropped.
    for (QString& h : data.headers)
        h = h.trimmed();
    return data;
}

QString openFilter() {
    return QStringLiteral("表格文件(*.xls;*.xlsx;*.ods;*.csv)|*.xls;*.xlsx;*.ods;*.csv|"
                          "Excel 97/2000/XP/2003文件(*.xls)|*.xls|Excel文件(*.xlsx)|*.xlsx|"
                          "OpenDocument表格(*.ods)|*.ods|CSV文件(*.csv)|*.csv");
}

} // namespace SpreadsheetReader
