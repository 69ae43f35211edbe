#include "CsvReader.h"

#include "AppError.h"
#include "SheetBuilder.h"
#include "TextEncoding.h"
#include "ValueLimits.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#include <algorithm>

namespace CsvReader {

namespace {
constexpr qint64 MaxBytes = 256LL * 1024 * 1024;

// The separator the first line uses most, outside quotes: comma, semicolon or tab.
QChar separator(const QString& text) {
    int counts[3] = {0, 0, 0};
    const QChar candidates[3] = {QLatin1Char(','), QLatin1Char(';'), QLatin1Char('\t')};
    bool quoted = false;
    for (const QChar c : text) {
        if (c == QLatin1Char('"'))
            quoted = !quoted;
        else if (!quoted && (c == QLatin1Char('\n') || c == QLatin1Char('\r')))
            break;
        else if (!quoted)
            for (int i = 0; i < 3; ++i)
                counts[i] += c == candidates[i];
    }
    const int best = int(std::max_element(counts, counts + 3) - counts);
    return counts[best] > 0 ? candidates[best] : candidates[0];
}
// Excel's first line "sep=;" names the separator and is no row of the sheet.
qsizetype separatorLine(const QString& text, QChar* sep) {
    if (!text.startsWith(QLatin1String("sep="), Qt::CaseInsensitive) || text.size() < 5)
        return 0;
    qsizetype end = 5;
    if (end < text.size() && text[end] == QLatin1Char('\r'))
        ++end;
    if (end < text.size() && text[end] == QLatin1Char('\n'))
        ++end;
    if (end == 5 && end < text.size())
        return 0; // "sep=" followed by more text on the line: an ordinary title
    *sep = text[4];
    return end;
}

// Text files carry their encoding in a byte-order mark (UTF-8, UTF-16, UTF-32); without
// one, UTF-8 or the Windows code page.
QString decode(const QByteArray& bytes) {
    if (const auto encoding = QStringConverter::encodingForData(bytes);
        encoding && *encoding != QStringConverter::Utf8 && *encoding != QStringConverter::Latin1) {
        QString text = QStringDecoder(*encoding)(bytes);
        if (text.startsWith(QChar(0xFEFF)))
            text.remove(0, 1);
        return text;
    }
    return TextEncoding::decodeLegacy(bytes);
}

} // namespace

SheetData parse(const QString& text, const QString& name) {
    QChar sep;
    const qsizetype start = separatorLine(text, &sep);
    if (start == 0)
        sep = separator(text);
    // A text file holds what a spreadsheet program would: Excel's rows and columns.
    SheetBuilder table(name, 1048576, 16384);
    qint64 row = 0;
    qint64 column = 0;
    QString field;
    bool quoted = false;
    bool fieldStarted = false;
    qint64 line = 1;      // of the file, counted in quoted fields too
    qint64 quoteLine = 0; // where the quoted field under way began
    // A value no field takes is refused, as the print service refuses it; a quote that
    // never ends shows as one: said at the line it began, before it fills the memory.
    auto tooLong = [&] {
        if (quoted)
            throw AppError(
                QStringLiteral("%1 第 %2 行的引号没有结束（从那里起读到的内容超过 %3 个字），未导入。"
                               "请用表格程序打开检查后另存。")
                    .arg(name)
                    .arg(quoteLine)
                    .arg(ValueLimits::Chars));
        throw AppError(QStringLiteral("%1 第 %2 行第 %3 列的内容超过 %4 个字，未导入。")
                           .arg(name)
                           .arg(line)
                           .arg(column + 1)
                           .arg(ValueLimits::Chars));
    };
    auto endField = [&] {
        if (!field.isEmpty())
            table.put(row, column, field);
        ++column;
        field.clear();
        fieldStarted = false;
    };
    auto endRow = [&] {
        endField();
        ++row;
        column = 0;
    };
    for (qsizetype i = start; i < text.size(); ++i) {
        const QChar c = text[i];
        if (field.size() > ValueLimits::Chars)
            tooLong();
        if (c == QLatin1Char('\n') ||
            (c == QLatin1Char('\r') && (i + 1 >= text.size() || text[i + 1] != QLatin1Char('\n'))))
            ++line;
        if (quoted) {
            if (c == QLatin1Char('"')) {
                if (i + 1 < text.size() && text[i + 1] == QLatin1Char('"'))
                    field += text[++i];
                else
                    quoted = false;
            } else {
                field += c;
            }
        } else if (c == QLatin1Char('"') && !fieldStarted) {
            quoted = true;
            fieldStarted = true;
            quoteLine = line;
        } else if (c == sep) {
            endField();
        } else if (c == QLatin1Char('\n')) {
            endRow();
        } else if (c == QLatin1Char('\r')) {
            // CR LF ends a line at its LF; a CR alone (old Mac files) ends it here.
            if (i + 1 >= text.size() || text[i + 1] != QLatin1Char('\n'))
                endRow();
        } else {
            field += c;
            fieldStarted = true;
        }
    }
    if (field.size() > ValueLimits::Chars)
        tooLong();
    if (quoted)
        throw AppError(QStringLiteral("%1 第 %2 行的引号没有结束，未导入。请用表格程序打开检查后另存。")
                           .arg(name)
                           .arg(quoteLine));
    if (fieldStarted || !field.isEmpty() || column > 0)
        endRow();
    return table.finish();
}

SheetData read(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw AppError(QStringLiteral("无法打开文件 %1").arg(path));
    if (file.size() > MaxBytes)
        throw AppError(QStringLiteral("文件 %1 过大，不能导入").arg(path));
    return parse(decode(file.readAll()), QFileInfo(path).fileName());
}

} // namespace CsvReader
