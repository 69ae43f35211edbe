/*
 * Turns CSV text into SheetData with a single-pass state machine that handles double-quoted
 * fields, doubled quotes inside them and line breaks within quotes. The separator is guessed from
 * the first line, the first parsed row becomes the headers, and shorter rows are padded to the
 * header width. Read caps the file at 256 MiB and decodes it through TextEncoding before parsing.
 */
#include "CsvReader.h"

#include "AppError.h"
#include "TextEncoding.h"

#include <QFile>

namespace CsvReader {

namespace {
constexpr qint64 MaxBytes = 256LL * 1024 * 1024;

QChar Separator(const QString& text)
{
    const QString firstLine = text.left(text.indexOf(QLatin1Char('\n')));
    // Semicolon wins only when the first line has more semicolons than commas; "a;b,c" has one of
    // each, so the comma is used.
    return firstLine.count(QLatin1Char(';')) > firstLine.count(QLatin1Char(',')) ? QLatin1Char(';') : QLatin1Char(',');
}
} // namespace

SheetData Parse(const QString& text)
{
    const QChar sep = Separator(text);
    QList<QStringList> table;
    QStringList row;
    QString field;
    bool quoted = false;
    bool fieldStarted = false;
    auto endField = [&] {
        row.append(field);
        field.clear();
        fieldStarted = false;
    };
    auto endRow = [&] {
        endField();
        // A blank line yields one empty field and is dropped.
        if (!(row.size() == 1 && row.first().isEmpty()))
            table.append(row);
        row.clear();
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (quoted) {
            if (c == QLatin1Char('"')) {
                // A doubled quote inside quotes is one literal quote; any other quote ends
                // quoting, and later characters join the same field, so "ab"c gives abc.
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
    // Flushes a last row that has no trailing newline.
    if (fieldStarted || !field.isEmpty() || !row.isEmpty())
        endRow();
    SheetData data;
    if (!table.isEmpty())
        data.headers = table.takeFirst();
    // Rows shorter than the headers are padded; longer rows keep their extra fields.
    for (QStringList& r : table)
        while (r.size() < data.headers.size())
            r.append(QString());
    data.rows = table;
    return data;
}

SheetData Read(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw AppError(QStringLiteral("无法打开文件 %1").arg(path));
    if (file.size() > MaxBytes)
        throw AppError(QStringLiteral("文件 %1 过大，不能导入").arg(path));
    return Parse(TextEncoding::DecodeLegacy(file.readAll()));
}

} // namespace CsvReader
