#include "ZipSheetReader.h"

#include "AppError.h"
#include "NumberFormat.h"
#include "SheetBuilder.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QXmlStreamReader>
#include <memory>
#include <zip.h>

namespace ZipSheetReader {

namespace {

struct ZipCloser {
    void operator()(zip_t* z) const { zip_discard(z); }
};
using Zip = std::unique_ptr<zip_t, ZipCloser>;

[[noreturn]] void Damaged(const QString& path) {
    throw AppError(
        QStringLiteral("无法读取表格文件 %1：文件已损坏或格式不对").arg(QFileInfo(path).fileName()));
}

// A member's bytes, or empty when it is missing (and `required` is false).
QByteArray Member(zip_t* zip, const QString& path, const QString& name, bool required) {
    const QByteArray utf8 = name.toUtf8();
    const zip_int64_t index = zip_name_locate(zip, utf8.constData(), ZIP_FL_NOCASE);
    if (index < 0) {
        if (required)
            Damaged(path);
        return {};
    }
    zip_stat_t st;
    if (zip_stat_index(zip, zip_uint64_t(index), 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE))
        Damaged(path);
    if (st.size > zip_uint64_t(MaxMemberBytes))
        throw AppError(QStringLiteral("表格文件 %1 解压后过大，不能导入").arg(QFileInfo(path).fileName()));
    zip_file_t* file = zip_fopen_index(zip, zip_uint64_t(index), 0);
    if (!file)
        Damaged(path);
    QByteArray bytes(qsizetype(st.size), Qt::Uninitialized);
    const zip_int64_t got = zip_fread(file, bytes.data(), st.size);
    zip_fclose(file);
    if (got != zip_int64_t(st.size))
        Damaged(path);
    return bytes;
}

constexpr qint64 MaxRows = 1048576;
constexpr qint64 MaxColumns = 16384;
constexpr qint64 MaxRepeatedRows = 65536;

// Column index of a cell reference such as "AB12"; -1 when it has none, MaxColumns when
// its letters lie beyond the last column.
qint64 ColumnOfRef(QStringView ref) {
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
qint64 RowOf(QStringView text) {
    bool ok = false;
    const qint64 row = text.toLongLong(&ok);
    return ok && row >= 1 ? row - 1 : -1;
}

// The workbook's number formats and the format of each cell style.
CellFormats Styles(const QByteArray& styles) {
    CellFormats formats;
    QXmlStreamReader xml(styles);
    bool inCellXfs = false;
    while (!xml.atEnd()) {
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

QStringList SharedStrings(const QByteArray& bytes) {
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
                current += CellText::FromEscapedXml(xml.readElementText());
        } else if (token == QXmlStreamReader::EndElement) {
            if (xml.name() == QLatin1String("si"))
                strings.append(current);
            else if (xml.name() == QLatin1String("rPh"))
                inPhonetic = false;
        }
    }
    return strings;
}

// The path of the workbook's first sheet inside the package, and whether the workbook
// counts dates from 1904.
QString FirstSheetPath(zip_t* zip, const QString& path, bool* date1904) {
    QXmlStreamReader book(Member(zip, path, QStringLiteral("xl/workbook.xml"), true));
    QString rid;
    while (!book.atEnd() && rid.isEmpty()) {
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
    QXmlStreamReader rels(Member(zip, path, QStringLiteral("xl/_rels/workbook.xml.rels"), true));
    while (!rels.atEnd())
        if (rels.readNext() == QXmlStreamReader::StartElement &&
            rels.name() == QLatin1String("Relationship") && rels.attributes().value("Id") == rid) {
            QString target = rels.attributes().value("Target").toString();
            return target.startsWith(QLatin1Char('/')) ? target.mid(1) : QStringLiteral("xl/") + target;
        }
    return QStringLiteral("xl/worksheets/sheet1.xml");
}

SheetData ReadXlsx(zip_t* zip, const QString& path) {
    const QStringList shared =
        SharedStrings(Member(zip, path, QStringLiteral("xl/sharedStrings.xml"), false));
    CellFormats formats = Styles(Member(zip, path, QStringLiteral("xl/styles.xml"), false));
    bool date1904 = false;
    const QString sheetPath = FirstSheetPath(zip, path, &date1904);
    formats.setDate1904(date1904);
    QXmlStreamReader xml(Member(zip, path, sheetPath, true));
    SheetBuilder table(QFileInfo(path).fileName(), MaxRows, MaxColumns);
    table.SetFormats(&formats);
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
    while (!xml.atEnd()) {
        const auto token = xml.readNext();
        if (token == QXmlStreamReader::StartElement) {
            const auto a = xml.attributes();
            if (xml.name() == QLatin1String("row")) {
                row = a.hasAttribute("r") ? RowOf(a.value("r")) : row + 1;
                col = -1;
                if (!table.Inside(row, 0))
                    table.OutOfRange(row, 0);
            } else if (xml.name() == QLatin1String("c")) {
                col = a.hasAttribute("r") ? ColumnOfRef(a.value("r")) : col + 1;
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
                value += CellText::FromEscapedXml(xml.readElementText()); // inline strings
            }
        } else if (token == QXmlStreamReader::EndElement && xml.name() == QLatin1String("c")) {
            const bool numeric = type.isEmpty() || type == QLatin1String("n");
            // Files written by scripts hold no result of their formulas, or a 0 put there
            // without working the formula out.
            if (hasFormula && (value.isEmpty() || (numeric && value == QLatin1String("0")))) {
                Formula formula = Formula::FromText(formulaText);
                if (formulaText.isEmpty() && sharedFormulas.contains(sharedIndex)) {
                    const Shared& shared = sharedFormulas[sharedIndex];
                    formula = Formula::FromText(shared.text, row - shared.row, col - shared.column);
                }
                table.PutFormula(row, col, formula, value.isEmpty() ? QString() : formats.render(0, style),
                                 style);
                continue;
            }
            QString text = value;
            if (type == QLatin1String("s")) {
                bool ok = false;
                const int index = value.toInt(&ok);
                text = ok ? shared.value(index) : QString();
            } else if (type == QLatin1String("b")) {
                // A Boolean cell without a value shows nothing.
                text = value.isEmpty()               ? QString()
                       : value == QLatin1String("1") ? QStringLiteral("TRUE")
                                                     : QStringLiteral("FALSE");
            } else if (type == QLatin1String("d")) {
                text = CellText::FromIsoDate(value);
            } else if (type.isEmpty() || type == QLatin1String("n")) {
                bool ok = false;
                const double number = value.toDouble(&ok);
                if (ok && !formats.isGeneral(style)) {
                    table.PutNumber(row, col, number, formats.render(number, style));
                    continue;
                }
                if (ok)
                    text = CellText::FromNumber(number);
            }
            table.Put(row, col, text);
        }
    }
    if (xml.hasError())
        Damaged(path);
    return table.Finish();
}

// "PT13H30M00S" as "13:30:00".
QString OdsTime(const QString& duration) {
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
qint64 Repeat(const QXmlStreamAttributes& a, const char* name, qint64 left) {
    bool ok = false;
    const qint64 n = a.value(QLatin1String(name)).toLongLong(&ok);
    return std::clamp<qint64>(ok ? n : 1, 1, std::max<qint64>(left, 1));
}

QString OdsCellText(QXmlStreamReader& xml) {
    const auto a = xml.attributes();
    const QString type = a.value("office:value-type").toString();
    if (type == QLatin1String("float") || type == QLatin1String("percentage") ||
        type == QLatin1String("currency")) {
        xml.skipCurrentElement();
        return CellText::FromNumber(a.value("office:value").toDouble());
    }
    if (type == QLatin1String("date")) {
        xml.skipCurrentElement();
        QString v = a.value("office:date-value").toString();
        v.replace(QLatin1Char('T'), QLatin1Char(' '));
        return v.endsWith(QLatin1String(" 00:00:00")) ? v.left(10) : v.left(19);
    }
    if (type == QLatin1String("time")) {
        xml.skipCurrentElement();
        return OdsTime(a.value("office:time-value").toString());
    }
    if (type == QLatin1String("boolean")) {
        xml.skipCurrentElement();
        return a.value("office:boolean-value") == QLatin1String("true") ? QStringLiteral("TRUE")
                                                                        : QStringLiteral("FALSE");
    }
    QStringList paragraphs;
    auto current = [&paragraphs]() -> QString& {
        if (paragraphs.isEmpty())
            paragraphs.append(QString());
        return paragraphs.last();
    };
    int depth = 1;
    while (depth > 0 && !xml.atEnd()) {
        const auto token = xml.readNext();
        if (token == QXmlStreamReader::StartElement) {
            const QStringView name = xml.qualifiedName();
            if (name == QLatin1String("office:annotation")) {
                xml.skipCurrentElement(); // a comment on the cell, not its value
                continue;
            }
            ++depth;
            if (name == QLatin1String("text:p")) {
                paragraphs.append(QString());
            } else if (name == QLatin1String("text:s")) {
                bool ok = false;
                const int spaces = xml.attributes().value("text:c").toInt(&ok);
                const int room = SheetBuilder::MaxCellChars - int(current().size());
                current() += QString(std::clamp(ok ? spaces : 1, 1, std::max(room, 1)), QLatin1Char(' '));
            } else if (name == QLatin1String("text:tab")) {
                current() += QLatin1Char('\t');
            } else if (name == QLatin1String("text:line-break")) {
                current() += QLatin1Char('\n');
            }
        } else if (token == QXmlStreamReader::EndElement) {
            --depth;
        } else if (token == QXmlStreamReader::Characters) {
            current() += xml.text();
        }
        if (!paragraphs.isEmpty() && paragraphs.last().size() > SheetBuilder::MaxCellChars)
            paragraphs.last().truncate(SheetBuilder::MaxCellChars);
    }
    return paragraphs.join(QLatin1Char('\n'));
}

SheetData ReadOds(zip_t* zip, const QString& path) {
    QXmlStreamReader xml(Member(zip, path, QStringLiteral("content.xml"), true));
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
                table.Reserve(SheetBuilder::MaxCells + 1);
            table.Reserve(qint64(cells.size()) * rowRepeat);
        }
        for (qint64 r = 0; r < rowRepeat && !cells.isEmpty(); ++r)
            for (const auto& [c, text] : std::as_const(cells))
                table.Put(row + r, c, text);
        row += rowRepeat - 1;
        cells.clear();
    };
    while (!xml.atEnd()) {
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
            if (!table.Inside(row, 0))
                break; // only padding can lie beyond the last row
            rowRepeat = Repeat(xml.attributes(), "table:number-rows-repeated", table.MaxRows() - row);
            col = 0;
        } else if (inTable && (name == QLatin1String("table:table-cell") ||
                               name == QLatin1String("table:covered-table-cell"))) {
            const qint64 repeat =
                Repeat(xml.attributes(), "table:number-columns-repeated", table.MaxColumns() - col);
            const QString text = OdsCellText(xml);
            if (!text.isEmpty())
                table.Reserve(qint64(cells.size()) + repeat);
            for (qint64 i = 0; i < repeat && !text.isEmpty() && col + i < table.MaxColumns(); ++i)
                cells.append({col + i, text});
            col = std::min(col + repeat, table.MaxColumns());
        }
    }
    if (xml.hasError())
        Damaged(path);
    return table.Finish();
}

} // namespace

SheetData Read(const QString& path) {
    int error = 0;
    const QByteArray name = QFile::encodeName(path);
    Zip zip(zip_open(name.constData(), ZIP_RDONLY, &error));
    if (!zip)
        Damaged(path);
    if (zip_name_locate(zip.get(), "xl/workbook.xml", ZIP_FL_NOCASE) >= 0)
        return ReadXlsx(zip.get(), path);
    if (zip_name_locate(zip.get(), "content.xml", 0) >= 0)
        return ReadOds(zip.get(), path);
    throw AppError(QStringLiteral("%1 不是可识别的表格文件").arg(QFileInfo(path).fileName()));
}

} // namespace ZipSheetReader
