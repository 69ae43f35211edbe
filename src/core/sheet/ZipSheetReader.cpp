#include "ZipSheetReader.h"

#include "AppError.h"
#include "NumberFormat.h"
#include "SharedStrings.h"
#include "SheetBuilder.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QXmlStreamReader>
#include <memory>
#include <optional>
#include <zip.h>

namespace ZipSheetReader {

namespace {

struct ZipCloser {
    void operator()(zip_t* z) const { zip_discard(z); }
};
using Zip = std::unique_ptr<zip_t, ZipCloser>;

[[noreturn]] void damaged(const QString& path) {
    throw AppError(
        QStringLiteral("无法读取表格文件 %1：文件已损坏或格式不对").arg(QFileInfo(path).fileName()));
}

// Whether there is more to read. A reader on a device waits for more data after the end
// of a cut-off document (as for a socket): here the end of the member is the end.
bool reading(const QXmlStreamReader& xml) {
    return !xml.atEnd() && !xml.hasError();
}

// One member of a package, inflated as it is read. Its size is the one the package's
// directory gives: a member that inflates to more or fewer bytes is damaged, and its
// reader sees an error there.
class MemberDevice : public QIODevice {
public:
    MemberDevice(zip_file_t* file, qint64 size) : m_file(file), m_size(size) { open(QIODevice::ReadOnly); }
    ~MemberDevice() override { zip_fclose(m_file); }
    qint64 size() const override { return m_size; }

protected:
    qint64 readData(char* data, qint64 maxSize) override {
        const qint64 wanted = std::min(maxSize, m_size - m_read);
        if (wanted <= 0)
            return m_read == m_size ? 0 : -1;
        const zip_int64_t got = zip_fread(m_file, data, zip_uint64_t(wanted));
        if (got <= 0)
            return -1;
        m_read += got;
        return got;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    zip_file_t* m_file;
    qint64 m_size;
    qint64 m_read = 0;
};

// The members of a package by name. Names are found without regard to case, and with
// backslashes read as the slashes some writers meant by them.
class Package {
public:
    Package(zip_t* zip, QString path) : m_zip(zip), m_path(std::move(path)) {
        const zip_int64_t count = zip_get_num_entries(zip, 0);
        for (zip_int64_t i = 0; i < count; ++i)
            if (const char* name = zip_get_name(zip, zip_uint64_t(i), 0))
                m_index.insert(key(QString::fromUtf8(name)), i);
    }

    bool has(const QString& name) const { return m_index.contains(key(name)); }

    // A member's bytes, or empty when it is missing (and `required` is false).
    QByteArray member(const QString& name, bool required) const {
        const std::unique_ptr<QIODevice> device = open(name, required);
        if (!device)
            return {};
        QByteArray bytes = device->readAll();
        if (bytes.size() != device->size())
            damaged(m_path);
        return bytes;
    }

    // A member read as it is inflated, so that a large part is never held whole; null when
    // it is missing (and `required` is false).
    std::unique_ptr<QIODevice> open(const QString& name, bool required) const {
        const zip_int64_t index = m_index.value(key(name), -1);
        if (index < 0) {
            if (required)
                damaged(m_path);
            return {};
        }
        const qint64 bytes = size(name);
        if (bytes > MaxMemberBytes)
            throw AppError(
                QStringLiteral("表格文件 %1 解压后过大，不能导入").arg(QFileInfo(m_path).fileName()));
        zip_file_t* file = zip_fopen_index(m_zip, zip_uint64_t(index), 0);
        if (!file)
            damaged(m_path);
        return std::make_unique<MemberDevice>(file, bytes);
    }

    // A member's size once inflated, as the package's directory gives it; 0 when missing.
    qint64 size(const QString& name) const {
        const zip_int64_t index = m_index.value(key(name), -1);
        if (index < 0)
            return 0;
        zip_stat_t st;
        if (zip_stat_index(m_zip, zip_uint64_t(index), 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE))
            damaged(m_path);
        return st.size > zip_uint64_t(MaxMemberBytes) ? MaxMemberBytes + 1 : qint64(st.size);
    }

    // The targets of a part's relationships by their type's last word ("worksheet",
    // "sharedStrings", ...) and by id, as paths inside the package.
    struct Relations {
        QHash<QString, QString> byType; // the first of each type
        QHash<QString, QString> byId;
    };
    Relations relationsOf(const QString& part) const {
        const qsizetype slash = part.lastIndexOf(QLatin1Char('/'));
        const QString folder = part.left(slash + 1);
        Relations out;
        QXmlStreamReader rels(
            member(folder + QStringLiteral("_rels/") + part.mid(slash + 1) + QStringLiteral(".rels"), false));
        while (reading(rels))
            if (rels.readNext() == QXmlStreamReader::StartElement &&
                rels.name() == QLatin1String("Relationship")) {
                const auto a = rels.attributes();
                if (a.value("TargetMode") == QLatin1String("External"))
                    continue;
                const QString target = resolve(folder, a.value("Target").toString());
                const QString type = a.value("Type").toString().section(QLatin1Char('/'), -1);
                if (!out.byType.contains(type))
                    out.byType.insert(type, target);
                out.byId.insert(a.value("Id").toString(), target);
            }
        return out;
    }

private:
    static QString key(const QString& name) {
        QString key = name.toLower();
        key.replace(QLatin1Char('\\'), QLatin1Char('/'));
        return key.startsWith(QLatin1Char('/')) ? key.mid(1) : key;
    }
    // A relationship target, relative to the folder of its part unless it starts with "/";
    // empty (no part) when it climbs above the package's root.
    static QString resolve(const QString& folder, const QString& target) {
        QStringList parts = target.startsWith(QLatin1Char('/'))
                                ? QStringList()
                                : folder.split(QLatin1Char('/'), Qt::SkipEmptyParts);
        for (const QString& step : target.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
            if (step == QLatin1String("..")) {
                if (parts.isEmpty())
                    return {};
                parts.removeLast();
            } else if (step != QLatin1String(".")) {
                parts << step;
            }
        }
        return parts.join(QLatin1Char('/'));
    }

    zip_t* m_zip;
    QString m_path;
    QHash<QString, zip_int64_t> m_index;
};

constexpr qint64 MaxRows = 1048576;
constexpr qint64 MaxColumns = 16384;
constexpr qint64 MaxRepeatedRows = 65536;

// Column index of a cell reference such as "AB12"; -1 when it has none, MaxColumns when
// its letters lie beyond the last column.
qint64 columnOfRef(QStringView ref) {
    qint64 col = 0;
    int letters = 0;
    for (QChar c : ref) {
        const char16_t u = QChar::toUpper(c.unicode());
        if (u < u'A' || u > u'Z')
            break;
        if (++letters > 3)
            return MaxColumns;
        col = col * 26 + (u - u'A' + 1);
    }
    return col - 1;
}

// A row number attribute ("1" is the first row); -1 when it is not a row number.
qint64 rowOf(QStringView text) {
    bool ok = false;
    const qint64 row = text.toLongLong(&ok);
    return ok && row >= 1 ? row - 1 : -1;
}

// The workbook's number formats and the format of each cell style.
CellFormats styles(const QByteArray& styles) {
    CellFormats formats;
    QXmlStreamReader xml(styles);
    bool inCellXfs = false;
    while (reading(xml)) {
        const auto token = xml.readNext();
        if (token == QXmlStreamReader::StartElement) {
            if (xml.name() == QLatin1String("numFmt"))
                formats.define(xml.attributes().value("numFmtId").toInt(),
                               xml.attributes().value("formatCode").toString());
            else if (xml.name() == QLatin1String("cellXfs"))
                inCellXfs = true;
            else if (inCellXfs && xml.name() == QLatin1String("xf"))
                formats.addStyle(xml.attributes().value("numFmtId").toInt());
        } else if (token == QXmlStreamReader::EndElement && xml.name() == QLatin1String("cellXfs")) {
            inCellXfs = false;
        }
    }
    return formats;
}

// The shared strings of a workbook: all, or those at the `wanted` indexes.
SharedStrings readSharedStrings(QIODevice* part, std::optional<QSet<qint64>> wanted) {
    SharedStrings strings = wanted ? SharedStrings(std::move(*wanted)) : SharedStrings();
    if (!part)
        return strings;
    QXmlStreamReader xml(part);
    QString current;
    bool inPhonetic = false;
    while (reading(xml)) {
        const auto token = xml.readNext();
        if (token == QXmlStreamReader::StartElement) {
            if (xml.name() == QLatin1String("si")) {
                current.clear();
                if (!strings.wantsNext()) {
                    xml.skipCurrentElement();
                    strings.append(QString());
                }
            } else if (xml.name() == QLatin1String("rPh")) {
                inPhonetic = true;
            } else if (xml.name() == QLatin1String("t") && !inPhonetic) {
                current += CellText::fromEscapedXml(xml.readElementText());
            }
        } else if (token == QXmlStreamReader::EndElement) {
            if (xml.name() == QLatin1String("si"))
                strings.append(current);
            else if (xml.name() == QLatin1String("rPh"))
                inPhonetic = false;
        }
    }
    return strings;
}

// The shared-string indexes the cells of a sheet use.
QSet<qint64> usedStrings(QIODevice* sheet) {
    QSet<qint64> used;
    QXmlStreamReader xml(sheet);
    bool shared = false;
    while (reading(xml)) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (xml.name() == QLatin1String("c")) {
            shared = xml.attributes().value("t") == QLatin1String("s");
        } else if (shared && xml.name() == QLatin1String("v")) {
            bool ok = false;
            const qint64 index = xml.readElementText().toLongLong(&ok);
            if (ok)
                used.insert(index);
        }
    }
    return used;
}

// The path of the workbook part: where the package's relationships say, else where
// Excel puts it.
QString workbookPath(const Package& package) {
    const QString path = package.relationsOf(QString()).byType.value(QStringLiteral("officeDocument"));
    return path.isEmpty() ? QStringLiteral("xl/workbook.xml") : path;
}

// The path of the workbook's first sheet inside the package, and whether the workbook
// counts dates from 1904.
QString firstSheetPath(const Package& package, const QString& workbook, const Package::Relations& relations,
                       bool* date1904) {
    QXmlStreamReader book(package.member(workbook, true));
    QString rid;
    while (reading(book) && rid.isEmpty()) {
        if (book.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (book.name() == QLatin1String("workbookPr")) {
            const QStringView v = book.attributes().value("date1904");
            *date1904 = v == QLatin1String("1") || v.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
        } else if (book.name() == QLatin1String("sheet")) {
            for (const auto& a : book.attributes())
                if (a.name() == QLatin1String("id"))
                    rid = a.value().toString();
        }
    }
    const QString sheet = relations.byId.value(rid);
    return sheet.isEmpty() ? QStringLiteral("xl/worksheets/sheet1.xml") : sheet;
}

SheetData readXlsx(const Package& package, const QString& workbook, const QString& path) {
    const Package::Relations relations = package.relationsOf(workbook);
    auto part = [&relations](const char* type, const char* usual) {
        const QString path = relations.byType.value(QLatin1String(type));
        return path.isEmpty() ? QLatin1String(usual) : path;
    };
    CellFormats formats = styles(package.member(part("styles", "xl/styles.xml"), false));
    bool date1904 = false;
    const QString sheetPath = firstSheetPath(package, workbook, relations, &date1904);
    formats.setDate1904(date1904);
    // Strings that outweigh the sheet are mostly those of other sheets: the sheet is read
    // once more to learn which it uses, so that the memory needed follows the sheet read.
    const QString stringsPath = part("sharedStrings", "xl/sharedStrings.xml");
    const qint64 stringsBytes = package.size(stringsPath);
    std::optional<QSet<qint64>> wanted;
    if (stringsBytes > package.size(sheetPath))
        wanted = usedStrings(package.open(sheetPath, true).get());
    const SharedStrings shared = readSharedStrings(package.open(stringsPath, false).get(), std::move(wanted));
    const std::unique_ptr<QIODevice> sheet = package.open(sheetPath, true);
    QXmlStreamReader xml(sheet.get());
    SheetBuilder table(QFileInfo(path).fileName(), MaxRows, MaxColumns);
    table.setFormats(&formats);
    struct Shared {
        QString text;
        qint64 row = 0;
        qint64 column = 0;
    };
    QHash<QString, Shared> sharedFormulas; // by their "si"
    qint64 row = -1;
    qint64 col = -1;
    QString type;
    int style = 0;
    QString value;
    bool hasFormula = false;
    QString formulaText;
    QString sharedIndex;
    while (reading(xml)) {
        const auto token = xml.readNext();
        if (token == QXmlStreamReader::StartElement) {
            const auto a = xml.attributes();
            if (xml.name() == QLatin1String("row")) {
                row = a.hasAttribute("r") ? rowOf(a.value("r")) : row + 1;
                col = -1;
                if (!table.inside(row, 0))
                    table.outOfRange(row, 0);
            } else if (xml.name() == QLatin1String("c")) {
                col = a.hasAttribute("r") ? columnOfRef(a.value("r")) : col + 1;
                type = a.value("t").toString();
                style = a.value("s").toInt();
                value.clear();
                hasFormula = false;
            } else if (xml.name() == QLatin1String("f")) {
                hasFormula = true;
                sharedIndex = a.value("t") == QLatin1String("shared") ? a.value("si").toString() : QString();
                formulaText = xml.readElementText();
                if (!sharedIndex.isEmpty() && !formulaText.isEmpty())
                    sharedFormulas.insert(sharedIndex, {formulaText, row, col});
            } else if (xml.name() == QLatin1String("v")) {
                value = xml.readElementText();
            } else if (xml.name() == QLatin1String("rPh")) {
                xml.skipCurrentElement(); // the phonetic guide of an inline string
            } else if (xml.name() == QLatin1String("t")) {
                value += CellText::fromEscapedXml(xml.readElementText()); // inline strings
            }
        } else if (token == QXmlStreamReader::EndElement && xml.name() == QLatin1String("c")) {
            const bool numeric = type.isEmpty() || type == QLatin1String("n");
            // Files written by scripts hold no result of their formulas, or a 0 put there
            // without working the formula out.
            if (hasFormula && (value.isEmpty() || (numeric && value == QLatin1String("0")))) {
                Formula formula = Formula::fromText(formulaText);
                if (formulaText.isEmpty() && sharedFormulas.contains(sharedIndex)) {
                    const Shared& shared = sharedFormulas[sharedIndex];
                    formula = Formula::fromText(shared.text, row - shared.row, col - shared.column);
                }
                table.putFormula(row, col, formula, value.isEmpty() ? QString() : formats.render(0, style),
                                 style);
                continue;
            }
            QString text = value;
            if (type == QLatin1String("s")) {
                bool ok = false;
                const int index = value.toInt(&ok);
                text = ok ? shared.at(index) : QString();
            } else if (type == QLatin1String("b")) {
                // A Boolean cell without a value shows nothing.
                text = value.isEmpty()               ? QString()
                       : value == QLatin1String("1") ? QStringLiteral("TRUE")
                                                     : QStringLiteral("FALSE");
            } else if (type == QLatin1String("d")) {
                text = CellText::fromIsoDate(value);
            } else if (type.isEmpty() || type == QLatin1String("n")) {
                bool ok = false;
                const double number = value.toDouble(&ok);
                if (ok && !formats.isGeneral(style)) {
                    table.putNumber(row, col, number, formats.render(number, style));
                    continue;
                }
                if (ok)
                    text = CellText::fromNumber(number);
            }
            table.put(row, col, text);
        }
    }
    if (xml.hasError())
        damaged(path);
    return table.finish();
}

// "PT13H30M00S" as "13:30:00".
QString odsTime(const QString& duration) {
    static const QRegularExpression pattern(QStringLiteral("^PT(\\d+)H(\\d+)M(\\d+)(?:[.,]\\d+)?S$"));
    const QRegularExpressionMatch m = pattern.match(duration);
    if (!m.hasMatch())
        return duration;
    return QStringLiteral("%1:%2:%3")
        .arg(m.captured(1).toInt(), 2, 10, QLatin1Char('0'))
        .arg(m.captured(2).toInt(), 2, 10, QLatin1Char('0'))
        .arg(m.captured(3).toInt(), 2, 10, QLatin1Char('0'));
}

// A repeat count: at least 1, never beyond what is left of the sheet.
qint64 repeat(const QXmlStreamAttributes& a, const char* name, qint64 left) {
    bool ok = false;
    const qint64 n = a.value(QLatin1String(name)).toLongLong(&ok);
    return std::clamp<qint64>(ok ? n : 1, 1, std::max<qint64>(left, 1));
}

QString odsCellText(QXmlStreamReader& xml) {
    const auto a = xml.attributes();
    const QString type = a.value("office:value-type").toString();
    if (type == QLatin1String("float") || type == QLatin1String("percentage") ||
        type == QLatin1String("currency")) {
        xml.skipCurrentElement();
        return CellText::fromNumber(a.value("office:value").toDouble());
    }
    if (type == QLatin1String("date")) {
        xml.skipCurrentElement();
        QString v = a.value("office:date-value").toString();
        v.replace(QLatin1Char('T'), QLatin1Char(' '));
        return v.endsWith(QLatin1String(" 00:00:00")) ? v.left(10) : v.left(19);
    }
    if (type == QLatin1String("time")) {
        xml.skipCurrentElement();
        return odsTime(a.value("office:time-value").toString());
    }
    if (type == QLatin1String("boolean")) {
        xml.skipCurrentElement();
        return a.value("office:boolean-value") == QLatin1String("true") ? QStringLiteral("TRUE")
                                                                        : QStringLiteral("FALSE");
    }
    // Text is what the paragraphs hold: the indentation of a pretty-printed file between
    // elements is none of it, and inside a paragraph a run of white space is one space, none
    // at its start or end (spaces the writer meant are <text:s/>).
    QStringList paragraphs;
    auto current = [&paragraphs]() -> QString& {
        if (paragraphs.isEmpty())
            paragraphs.append(QString());
        return paragraphs.last();
    };
    int paragraphDepth = 0; // of the open paragraph, 0 when none
    bool space = false;     // white space read in a paragraph, not yet written
    auto write = [&](const QString& text) {
        if (space && !current().isEmpty())
            current() += QLatin1Char(' ');
        space = false;
        current() += text;
    };
    int depth = 1;
    while (depth > 0 && reading(xml)) {
        const auto token = xml.readNext();
        if (token == QXmlStreamReader::StartElement) {
            const QStringView name = xml.qualifiedName();
            if (name == QLatin1String("office:annotation")) {
                xml.skipCurrentElement(); // a comment on the cell, not its value
                continue;
            }
            ++depth;
            if (name == QLatin1String("text:p") || name == QLatin1String("text:h")) {
                paragraphs.append(QString());
                paragraphDepth = depth;
                space = false;
            } else if (name == QLatin1String("text:s")) {
                bool ok = false;
                const int spaces = xml.attributes().value("text:c").toInt(&ok);
                const int room = SheetBuilder::MaxCellChars - int(current().size());
                write(QString(std::clamp(ok ? spaces : 1, 1, std::max(room, 1)), QLatin1Char(' ')));
            } else if (name == QLatin1String("text:tab")) {
                write(QStringLiteral("\t"));
            } else if (name == QLatin1String("text:line-break")) {
                write(QStringLiteral("\n"));
            }
        } else if (token == QXmlStreamReader::EndElement) {
            if (depth == paragraphDepth)
                paragraphDepth = 0;
            --depth;
        } else if (token == QXmlStreamReader::Characters && paragraphDepth > 0) {
            const QStringView text = xml.text();
            qsizetype from = 0;
            for (qsizetype i = 0; i <= text.size(); ++i) {
                const bool blank =
                    i < text.size() && (text[i] == QLatin1Char(' ') || text[i] == QLatin1Char('\t') ||
                                        text[i] == QLatin1Char('\n') || text[i] == QLatin1Char('\r'));
                if (i < text.size() && !blank)
                    continue;
                if (i > from)
                    write(text.mid(from, i - from).toString());
                if (blank)
                    space = true;
                from = i + 1;
            }
        }
        if (!paragraphs.isEmpty() && paragraphs.last().size() > SheetBuilder::MaxCellChars)
            paragraphs.last().truncate(SheetBuilder::MaxCellChars);
    }
    return paragraphs.join(QLatin1Char('\n'));
}

SheetData readOds(const Package& package, const QString& path) {
    const std::unique_ptr<QIODevice> content = package.open(QStringLiteral("content.xml"), true);
    QXmlStreamReader xml(content.get());
    SheetBuilder table(QFileInfo(path).fileName(), MaxRows, MaxColumns);
    qint64 row = -1;
    qint64 rowRepeat = 1;
    qint64 col = 0;
    QList<std::pair<qint64, QString>> cells; // the values of the row being read
    qint64 copies = 0;                       // rows made by repeating a row with values
    bool inTable = false;
    auto endRow = [&] {
        // A repeated row stands for that many equal rows; repeated empty rows (the padding
        // at the end of a sheet) only move on. Equal rows beyond what any order list
        // holds are a hostile count, refused before anything is made of them.
        if (!cells.isEmpty()) {
            copies += rowRepeat - 1;
            if (copies > MaxRepeatedRows)
                table.reserve(SheetBuilder::MaxCells + 1);
            table.reserve(qint64(cells.size()) * rowRepeat);
        }
        for (qint64 r = 0; r < rowRepeat && !cells.isEmpty(); ++r)
            for (const auto& [c, text] : std::as_const(cells))
                table.put(row + r, c, text);
        row += rowRepeat - 1;
        cells.clear();
    };
    while (reading(xml)) {
        const auto token = xml.readNext();
        const QStringView name = xml.qualifiedName();
        if (token == QXmlStreamReader::EndElement) {
            if (name == QLatin1String("table:table"))
                break; // the first sheet only
            if (inTable && name == QLatin1String("table:table-row"))
                endRow();
            continue;
        }
        if (token != QXmlStreamReader::StartElement)
            continue;
        if (name == QLatin1String("table:table")) {
            inTable = true;
        } else if (inTable && name == QLatin1String("table:table-row")) {
            row += 1;
            if (!table.inside(row, 0))
                break; // only padding can lie beyond the last row
            rowRepeat = repeat(xml.attributes(), "table:number-rows-repeated", table.maxRows() - row);
            col = 0;
        } else if (inTable && (name == QLatin1String("table:table-cell") ||
                               name == QLatin1String("table:covered-table-cell"))) {
            const qint64 columns =
                repeat(xml.attributes(), "table:number-columns-repeated", table.maxColumns() - col);
            const QString text = odsCellText(xml);
            if (!text.isEmpty())
                table.reserve(qint64(cells.size()) + columns);
            for (qint64 i = 0; i < columns && !text.isEmpty() && col + i < table.maxColumns(); ++i)
                cells.append({col + i, text});
            col = std::min(col + columns, table.maxColumns());
        }
    }
    if (xml.hasError())
        damaged(path);
    return table.finish();
}

} // namespace

SheetData read(const QString& path) {
    int error = 0;
    const QByteArray name = QFile::encodeName(path);
    Zip zip(zip_open(name.constData(), ZIP_RDONLY, &error));
    if (!zip)
        damaged(path);
    const Package package(zip.get(), path);
    // An OpenDocument file with a password keeps its parts encrypted, named in its manifest.
    if (package.member(QStringLiteral("META-INF/manifest.xml"), false).contains("encryption-data"))
        throw AppError(QStringLiteral("文件 %1 设有密码，请先在表格程序中取消密码后再导入")
                           .arg(QFileInfo(path).fileName()));
    // A workbook part where the package says (some writers put it elsewhere than Excel
    // does), a spreadsheet by its name or its content type.
    const QString workbook = workbookPath(package);
    if (package.has(workbook) &&
        (workbook.endsWith(QLatin1String("workbook.xml"), Qt::CaseInsensitive) ||
         package.member(QStringLiteral("[Content_Types].xml"), false).contains("spreadsheetml.sheet.main")))
        return readXlsx(package, workbook, path);
    if (package.has(QStringLiteral("content.xml")))
        return readOds(package, path);
    throw AppError(QStringLiteral("%1 不是可识别的表格文件").arg(QFileInfo(path).fileName()));
}

} // namespace ZipSheetReader
