/*
 * Reads the first sheet of a zip-packaged spreadsheet, either an Office Open XML workbook (.xlsx)
 * or an OpenDocument spreadsheet, into SheetData. Read opens the archive read-only and chooses the
 * format by which member it holds. The xlsx path loads shared strings and date styles first, then
 * streams the sheet XML; the ODS path streams content.xml until the first table ends. Both fill a
 * grid through Put and pass it to Finish, which pads every row to the widest and splits off the
 * header row.
 */
#include "ZipSheetReader.h"

#include "AppError.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QXmlStreamReader>
#include <memory>
#include <zip.h>

namespace ZipSheetReader {

namespace {

struct ZipCloser {
    // Discarding closes the archive without writing anything back to the read-only file.
    void operator()(zip_t* z) const { zip_discard(z); }
};
using Zip = std::unique_ptr<zip_t, ZipCloser>;

[[noreturn]] void Damaged(const QString& path)
{
    // Only the file name appears in the message, not the full path.
    throw AppError(QStringLiteral("无法读取表格文件 %1：文件已损坏或格式不对").arg(QFileInfo(path).fileName()));
}

// A member's bytes, or empty when it is missing (and `required` is false).
QByteArray Member(zip_t* zip, const QString& path, const QString& name, bool required)
{
    const QByteArray utf8 = name.toUtf8();
    // Member names are matched ignoring case.
    const zip_int64_t index = zip_name_locate(zip, utf8.constData(), ZIP_FL_NOCASE);
    if (index < 0) {
        if (required)
            Damaged(path);
        return {};
    }
    zip_stat_t st;
    // The size must be known in advance because the whole member is read into one buffer of
    // exactly that size.
    if (zip_stat_index(zip, zip_uint64_t(index), 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE))
        Damaged(path);
    // The limit is checked against the uncompressed size before anything is allocated.
    if (st.size > zip_uint64_t(MaxMemberBytes))
        throw AppError(QStringLiteral("表格文件 %1 解压后过大，不能导入").arg(QFileInfo(path).fileName()));
    zip_file_t* file = zip_fopen_index(zip, zip_uint64_t(index), 0);
    if (!file)
        Damaged(path);
    QByteArray bytes(qsizetype(st.size), Qt::Uninitialized);
    const zip_int64_t got = zip_fread(file, bytes.data(), st.size);
    zip_fclose(file);
    // A short read means truncated or corrupt compressed data.
    if (got != zip_int64_t(st.size))
        Damaged(path);
    return bytes;
}

// Column index of a cell reference such as "AB12".
int ColumnOfRef(QStringView ref)
{
    int col = 0;
    for (QChar c : ref) {
        if (!c.isLetter())
            break;
        // Letters form a base-26 number with A as 1; "AB12" gives 1*26+2 = 28, minus one is column
        // 27, and the digits end the scan.
        col = col * 26 + (c.toUpper().unicode() - 'A' + 1);
    }
    return col - 1;
}

void Put(QList<QStringList>& table, int row, int col, const QString& text)
{
    // Negative positions and columns beyond 16383, the last of 16384 sheet columns, are dropped
    // silently.
    if (row < 0 || col < 0 || col > 16383)
        return;
    // Rows and cells before the target are filled with empty entries, so gaps stay positional.
    while (table.size() <= row)
        table.append(QStringList());
    QStringList& r = table[row];
    while (r.size() <= col)
        r.append(QString());
    r[col] = text;
}

SheetData Finish(QList<QStringList> table)
{
    SheetData data;
    int width = 0;
    // Every row, the header row included, is padded to the widest row.
    for (const QStringList& r : std::as_const(table))
        width = std::max(width, int(r.size()));
    for (QStringList& r : table)
        while (r.size() < width)
            r.append(QString());
    // An empty table gives empty headers and no rows.
    if (!table.isEmpty())
        data.headers = table.takeFirst();
    data.rows = table;
    return data;
}

// Drops quoted literals, backslash-escaped characters and bracketed sections before looking for
// date letters: "yyyy-mm-dd" has y, "0.00" has none, "[Red]0" loses "Red". m counts only together
// with h, while s counts alone.
bool IsDateFormat(const QString& code)
{
    QString plain;
    bool quoted = false;
    for (int i = 0; i < code.size(); ++i) {
        const QChar c = code[i];
        if (c == QLatin1Char('"'))
            quoted = !quoted;
        else if (c == QLatin1Char('\\'))
            ++i;
        else if (c == QLatin1Char('['))
            i = int(code.indexOf(QLatin1Char(']'), i));
        else if (!quoted)
            plain += c.toLower();
        if (i < 0)
            break;
    }
    return plain.contains(QLatin1Char('y')) || plain.contains(QLatin1Char('d')) ||
           (plain.contains(QLatin1Char('h')) && plain.contains(QLatin1Char('m'))) || plain.contains(QLatin1Char('s'));
}

// Style indexes whose number format shows a date or time.
QSet<int> DateStyles(const QByteArray& styles)
{
    // cellXfs lists one xf per style index in order, and a cell's s attribute is a position in
    // that list, so positions, not numFmtIds, go into the result.
    QHash<int, QString> customFormats;
    QList<int> cellFormats;
    QXmlStreamReader xml(styles);
    bool inCellXfs = false;
    while (!xml.atEnd()) {
        const auto token = xml.readNext();
        if (token == QXmlStreamReader::StartElement) {
            // Custom formats are collected wherever numFmt appears, keyed by their id.
            if (xml.name() == QLatin1String("numFmt"))
                customFormats.insert(xml.attributes().value("numFmtId").toInt(),
                                     xml.attributes().value("formatCode").toString());
            else if (xml.name() == QLatin1String("cellXfs"))
                inCellXfs = true;
            else if (inCellXfs && xml.name() == QLatin1String("xf"))
                cellFormats.append(xml.attributes().value("numFmtId").toInt());
        } else if (token == QXmlStreamReader::EndElement && xml.name() == QLatin1String("cellXfs")) {
            inCellXfs = false;
        }
    }
    QSet<int> dates;
    for (int i = 0; i < cellFormats.size(); ++i) {
        const int id = cellFormats[i];
        // Built-in date and time format ids, CJK-locale ones included; built-in formats have no
        // numFmt entry, so they are matched by id alone.
        const bool builtIn = (id >= 14 && id <= 22) || (id >= 45 && id <= 47) || (id >= 27 && id <= 36) ||
                             (id >= 50 && id <= 58);
        if (builtIn || (customFormats.contains(id) && IsDateFormat(customFormats.value(id))))
            dates.insert(i);
    }
    return dates;
}

// Each si element is one string, indexed by its order; its t runs are joined, since rich text
// splits one string into several runs. A missing member gives an empty list.
QStringList SharedStrings(const QByteArray& bytes)
{
    QStringList strings;
    QXmlStreamReader xml(bytes);
    QString current;
    bool inPhonetic = false;
    while (!xml.atEnd()) {
        const auto token = xml.readNext();
        if (token == QXmlStreamReader::StartElement) {
            if (xml.name() == QLatin1String("si"))
                current.clear();
            else if (xml.name() == QLatin1String("rPh"))
                inPhonetic = true;
            else if (xml.name() == QLatin1String("t") && !inPhonetic)
                current += xml.readElementText();
        } else if (token == QXmlStreamReader::EndElement) {
            if (xml.name() == QLatin1String("si"))
                strings.append(current);
            else if (xml.name() == QLatin1String("rPh"))
                inPhonetic = false;
        }
    }
    return strings;
}

// The path of the workbook's first sheet inside the package.
QString FirstSheetPath(zip_t* zip, const QString& path)
{
    // Takes the id attribute (local name, so r:id matches) of the first sheet element and resolves
    // it through workbook.xml.rels.
    QXmlStreamReader book(Member(zip, path, QStringLiteral("xl/workbook.xml"), true));
    QString rid;
    while (!book.atEnd() && rid.isEmpty())
        if (book.readNext() == QXmlStreamReader::StartElement && book.name() == QLatin1String("sheet"))
            for (const auto& a : book.attributes())
                if (a.name() == QLatin1String("id"))
                    rid = a.value().toString();
    QXmlStreamReader rels(Member(zip, path, QStringLiteral("xl/_rels/workbook.xml.rels"), true));
    while (!rels.atEnd())
        if (rels.readNext() == QXmlStreamReader::StartElement && rels.name() == QLatin1String("Relationship") &&
            rels.attributes().value("Id") == rid) {
            QString target = rels.attributes().value("Target").toString();
            // Targets are relative to xl/ unless they begin with '/', meaning the package root:
            // "worksheets/sheet1.xml" becomes "xl/worksheets/sheet1.xml", "/xl/worksheets/a.xml"
            // becomes "xl/worksheets/a.xml".
            return target.startsWith(QLatin1Char('/')) ? target.mid(1) : QStringLiteral("xl/") + target;
        }
    // Falls back to the usual first-sheet path when no relation matches.
    return QStringLiteral("xl/worksheets/sheet1.xml");
}

SheetData ReadXlsx(zip_t* zip, const QString& path)
{
    // Shared strings and styles are optional; when missing there are no strings and no date
    // styles.
    const QStringList shared = SharedStrings(Member(zip, path, QStringLiteral("xl/sharedStrings.xml"), false));
    const QSet<int> dateStyles = DateStyles(Member(zip, path, QStringLiteral("xl/styles.xml"), false));
    QXmlStreamReader xml(Member(zip, path, FirstSheetPath(zip, path), true));
    QList<QStringList> table;
    int row = -1;
    int col = -1;
    QString type;
    int style = 0;
    QString value;
    while (!xml.atEnd()) {
        const auto token = xml.readNext();
        if (token == QXmlStreamReader::StartElement) {
            const auto a = xml.attributes();
            if (xml.name() == QLatin1String("row")) {
                // r is 1-based; a row without it follows the previous row.
                row = a.hasAttribute("r") ? a.value("r").toInt() - 1 : row + 1;
                col = -1;
            } else if (xml.name() == QLatin1String("c")) {
                // A cell without r takes the column after the previous cell.
                col = a.hasAttribute("r") ? ColumnOfRef(a.value("r")) : col + 1;
                type = a.value("t").toString();
                style = a.value("s").toInt();
                value.clear();
            } else if (xml.name() == QLatin1String("v")) {
                value = xml.readElementText();
            } else if (xml.name() == QLatin1String("t")) {
                // Inline string runs inside is/t are appended to the value.
                value += xml.readElementText(); // inline strings
            }
        } else if (token == QXmlStreamReader::EndElement && xml.name() == QLatin1String("c")) {
            // Type s indexes the shared strings, where a bad index gives empty text; b is shown as
            // TRUE or FALSE; other types such as str and inlineStr keep their text as read.
            QString text = value;
            if (type == QLatin1String("s"))
                text = shared.value(value.toInt());
            else if (type == QLatin1String("b"))
                text = value == QLatin1String("1") ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
            else if (type.isEmpty() || type == QLatin1String("n")) {
                bool ok = false;
                const double number = value.toDouble(&ok);
                // Text that does not parse as a number stays as it is.
                if (ok)
                    text = dateStyles.contains(style) ? CellText::FromDateSerial(number) : CellText::FromNumber(number);
            }
            // Empty values are put as well, so a blank cell can still widen its row.
            Put(table, row, col, text);
        }
    }
    // The reader stops at its first XML error, which is only checked after the loop.
    if (xml.hasError())
        Damaged(path);
    return Finish(table);
}

// Numeric and date cells take their value from attributes and skip their displayed text; other
// cells join their text:p paragraphs with newlines, expanding text:s into its count of spaces, at
// least one.
QString OdsCellText(QXmlStreamReader& xml)
{
    const auto a = xml.attributes();
    const QString type = a.value("office:value-type").toString();
    if (type == QLatin1String("float") || type == QLatin1String("percentage") || type == QLatin1String("currency")) {
        xml.skipCurrentElement();
        return CellText::FromNumber(a.value("office:value").toDouble());
    }
    if (type == QLatin1String("date")) {
        xml.skipCurrentElement();
        QString v = a.value("office:date-value").toString();
        v.replace(QLatin1Char('T'), QLatin1Char(' '));
        // The T separator becomes a space; a value at midnight is cut to its 10-character date,
        // others to 19 characters, dropping fractional seconds.
        return v.endsWith(QLatin1String(" 00:00:00")) ? v.left(10) : v.left(19);
    }
    QStringList paragraphs;
    // Depth starts at 1 for the cell element itself, so the loop ends at the cell's own end tag.
    int depth = 1;
    while (depth > 0 && !xml.atEnd()) {
        const auto token = xml.readNext();
        if (token == QXmlStreamReader::StartElement) {
            ++depth;
            if (xml.name() == QLatin1String("p"))
                paragraphs.append(QString());
            else if (xml.name() == QLatin1String("s"))
                paragraphs.last() += QString(std::max(1, xml.attributes().value("text:c").toInt()), QLatin1Char(' '));
        } else if (token == QXmlStreamReader::EndElement) {
            --depth;
        } else if (token == QXmlStreamReader::Characters && !paragraphs.isEmpty()) {
            paragraphs.last() += xml.text();
        }
    }
    return paragraphs.join(QLatin1Char('\n'));
}

SheetData ReadOds(zip_t* zip, const QString& path)
{
    QXmlStreamReader xml(Member(zip, path, QStringLiteral("content.xml"), true));
    QList<QStringList> table;
    int row = -1;
    int col = 0;
    bool inTable = false;
    while (!xml.atEnd()) {
        const auto token = xml.readNext();
        // Stopping at the end of the first table means later sheets are never read.
        if (token == QXmlStreamReader::EndElement && xml.qualifiedName() == QLatin1String("table:table"))
            break; // the first sheet only
        if (token != QXmlStreamReader::StartElement)
            continue;
        const QStringView name = xml.qualifiedName();
        if (name == QLatin1String("table:table")) {
            inTable = true;
        } else if (inTable && name == QLatin1String("table:table-row")) {
            // A repeated row is the empty padding at the end of a sheet: one row is enough.
            row += 1;
            // row starts at -1, so the first row is 0; every row starts again at column 0.
            col = 0;
        } else if (inTable && (name == QLatin1String("table:table-cell") || name == QLatin1String("table:covered-table-cell"))) {
            // A repeated cell is written that many times, capped at 1024; empty text is never put,
            // so repeated blank padding only advances the column.
            const int repeat = std::clamp(xml.attributes().value("table:number-columns-repeated").toInt(), 1, 1024);
            // OdsCellText consumes the cell through its end tag, so this loop never sees the
            // cell's children.
            const QString text = OdsCellText(xml);
            for (int i = 0; i < repeat; ++i, ++col)
                if (!text.isEmpty())
                    Put(table, row, col, text);
        }
    }
    if (xml.hasError())
        Damaged(path);
    return Finish(table);
}

} // namespace

SheetData Read(const QString& path)
{
    int error = 0;
    const QByteArray name = QFile::encodeName(path);
    Zip zip(zip_open(name.constData(), ZIP_RDONLY, &error));
    if (!zip)
        Damaged(path);
    // An xlsx is recognised by its workbook part in any case; otherwise a content.xml member means
    // OpenDocument.
    if (zip_name_locate(zip.get(), "xl/workbook.xml", ZIP_FL_NOCASE) >= 0)
        return ReadXlsx(zip.get(), path);
    if (zip_name_locate(zip.get(), "content.xml", 0) >= 0)
        return ReadOds(zip.get(), path);
    throw AppError(QStringLiteral("%1 不是可识别的表格文件").arg(QFileInfo(path).fileName()));
}

} // namespace ZipSheetReader
