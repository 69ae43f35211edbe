#include "CsvReader.h"

#include "AppError.h"
#include "SheetBuilder.h"
#include "TextEncoding.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace CsvReader {

namespace {
constexpr qint64 MaxBytes = 256LL * 1024 * 1024;

// The separator the first line uses most, outside quotes: comma, semicolon or tab.
QChar Separator(const QString& text) {
    int counts[3] = {0, 0, 0};
    const QChar candidates[3] = {QLatin1Char(','), QLatin1Char(';'), QLatin1Char('\t')};
    bool quoted = false;
    for (const QChar c : text) {
        if (c == QLatin1Char('"'))
            quoted = !quoted;
        else if (!quoted && c == QLatin1Char('\n'))
            break;
        else if (!quoted)
            for (int i = 0; i < 3; ++i)
                counts[i] += c == candidates[i];
    }
    const int best = int(std::max_element(counts, counts + 3) - counts);
    return counts[best] > 0 ? candidates[best] : candidates[0];
}
} // namespace

SheetData Parse(const QString& text, const QString& name) {
    const QChar sep = Separator(text);
    // A text file holds what a spreadsheet program would: Excel's rows and columns.
    SheetBuilder table(name, 1048576, 16384);
    qint64 row = 0;
    qint64 column = 0;
    QString field;
    bool quoted = false;
    bool fieldStarted = false;
    auto endField = [&] {
        if (!field.isEmpty())
            table.Put(row, column, field);
        ++column;
        field.clear();
        fieldStarted = false;
    };
    auto endRow = [&] {
        endField();
        ++row;
        column = 0;
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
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
        } else if (c == sep) {
            endField();
        } else if (c == QLatin1Char('\n')) {
            endRow();
        } else if (c != QLatin1Char('\r')) {
            field += c;
            fieldStarted = true;
        }
    }
    if (fieldStarted || !field.isEmpty() || column > 0)
        endRow();
    return table.Finish();
}

SheetData Read(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw AppError(QStringLiteral("无法打开文件 %1").arg(path));
    if (file.size() > MaxBytes)
        throw AppError(QStringLiteral("文件 %1 过大，不能导入").arg(path));
    return Parse(TextEncoding::DecodeLegacy(file.readAll()), QFileInfo(path).fileName());
}

} // namespace CsvReader
