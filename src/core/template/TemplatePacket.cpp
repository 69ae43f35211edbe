/*
 * Moves one template row between the database and an XML data packet. fromTemplateRow reads the
 * Model row with column types from defOf. toXml writes the field list, then at most one ROW.
 * fromXml reads such a packet back into columns and row values. Value i of row always belongs to
 * column i. load and save wrap these with file checks and an atomic write, and value looks a
 * column up by name.
 */
#include "TemplatePacket.h"

#include "AppError.h"
#include "AtomicFile.h"
#include "Database.h"
#include "LiveFiles.h"
#include "Schema.h"
#include "TemplateRow.h"
#include "TextEncoding.h"

#include <QFile>
#include <QFileInfo>
#include <QSqlRecord>
#include <QStringDecoder>
#include <QXmlStreamReader>

namespace {

// Text as the Windows program writes attribute values: plain ASCII, everything else as a
// numeric character reference, line breaks included.
QString escape(const QString& text) {
    // For example, "é" becomes "&#233;", a line feed becomes "&#10;", and the surrogate pair of
    // U+1F600 becomes the single reference "&#128512;"; a high surrogate at the end of the text is
    // written as its own code.
    QString out;
    out.reserve(text.size());
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        const char32_t code =
            c.isHighSurrogate() && i + 1 < text.size() ? QChar::surrogateToUcs4(c, text[++i]) : c.unicode();
        if (code == '&')
            out += QLatin1String("&amp;");
        else if (code == '<')
            out += QLatin1String("&lt;");
        else if (code == '>')
            out += QLatin1String("&gt;");
        else if (code == '"')
            out += QLatin1String("&quot;");
        else if (code < 0x20 || code > 0x7E)
            out += QStringLiteral("&#%1;").arg(uint(code));
        else
            out += QChar(char16_t(code));
    }
    return out;
}

struct FieldDef {
    const char* type;
    const char* sub;
    int width;
};

// ID is an auto-increment integer, MDWidth and MDHeight are doubles, the position and font-size
// columns are integers, MDIMG is binary and MDSET is a text memo. Any other column is a string of
// width 255, the only case that writes a WIDTH attribute.
FieldDef defOf(const QString& column) {
    if (column == QLatin1String("ID"))
        return {"i4", "Autoinc", 0};
    if (column == QLatin1String("MDWidth") || column == QLatin1String("MDHeight"))
        return {"r8", "", 0};
    if (column == QLatin1String("MDLeftNum") || column == QLatin1String("MDTopNum") ||
        column == QLatin1String("FontSize"))
        return {"i4", "", 0};
    if (column == QLatin1String("MDIMG"))
        return {"bin.hex", "Binary", 0};
    if (column == QLatin1String("MDSET"))
        return {"bin.hex", "Text", 0};
    return {"string", "", 255};
}

// Throws AppError for undecodable Base64 or a number that does not convert. Booleans, dates and
// plain text never throw; an unreadable date gives empty text.
QVariant parse(const TemplatePacket::Column& c, const QString& text) {
    const QString type = c.fieldType.toLower();
    bool ok = true;
    QVariant v;
    if (type == QLatin1String("bin.hex")) {
        // Writers may wrap the Base64 text in lines.
        QByteArray base64 = text.toLatin1();
        base64.replace('\r', QByteArray())
            .replace('\n', QByteArray())
            .replace(' ', QByteArray())
            .replace('\t', QByteArray());
        // The strict decode fails on any stray character, which is why whitespace is stripped
        // first.
        const auto decoded = QByteArray::fromBase64Encoding(base64, QByteArray::AbortOnBase64DecodingErrors);
        if (!decoded)
            throw AppError(QStringLiteral("模板文件已损坏：列 %1 的数据无法解码").arg(c.name));
        // A memo holds the writer's code page; a wide memo UTF-16.
        if (c.subType.compare(QLatin1String("Text"), Qt::CaseInsensitive) == 0)
            return TextEncoding::decodeGb18030(*decoded);
        // The length is halved to whole UTF-16 units, so an odd trailing byte is dropped.
        if (c.subType.compare(QLatin1String("WideText"), Qt::CaseInsensitive) == 0)
            return QString::fromUtf16(reinterpret_cast<const char16_t*>((*decoded).constData()),
                                      (*decoded).size() / 2);
        return *decoded;
    }
    // Any type starting with "i" or "ui", such as "i4", is parsed as a whole number.
    if (type.startsWith(QLatin1String("i")) || type.startsWith(QLatin1String("ui")))
        v = text.toLongLong(&ok);
    else if (type == QLatin1String("r8") || type.startsWith(QLatin1String("fixed")))
        v = text.toDouble(&ok);
    else if (type == QLatin1String("boolean"))
        v = text.compare(QLatin1String("TRUE"), Qt::CaseInsensitive) == 0;
    else if (type == QLatin1String("date"))
        v = QDate::fromString(text.left(8), QStringLiteral("yyyyMMdd")).toString(Qt::ISODate);
    else if (type == QLatin1String("datetime"))
        v = Database::dateTimeText(
            QDateTime::fromString(text.left(17), QStringLiteral("yyyyMMdd'T'HH:mm:ss")));
    else
        v = text;
    if (!ok)
        throw AppError(QStringLiteral("模板文件已损坏：列 %1 的值“%2”不对").arg(c.name, text));
    return v;
}

// The encoding an XML declaration names ("<?xml version=... encoding="GBK"?>"), or empty.
QByteArray declaredEncoding(const QByteArray& bytes) {
    // In <?xml version="1.0" encoding="GBK"?>, position at + 9 holds the quote after "encoding=",
    // so the name runs from at + 10 to the next same quote: GBK. Either quote character works.
    // Nothing after "encoding=", or no closing quote, gives empty.
    if (!bytes.startsWith("<?xml"))
        return {};
    const QByteArray declaration = bytes.left(bytes.indexOf("?>"));
    const qsizetype at = declaration.indexOf("encoding=");
    if (at < 0 || at + 10 > declaration.size())
        return {};
    const char quote = declaration[at + 9];
    const qsizetype end = declaration.indexOf(quote, at + 10);
    return end < 0 ? QByteArray() : declaration.mid(at + 10, end - at - 10);
}

} // namespace

// The columns always come from the Model table's schema. A missing row leaves hasRow false, so
// toXml writes the field list with an empty ROWDATA.
TemplatePacket TemplatePacket::fromTemplateRow(int id) {
    TemplatePacket p;
    for (const QString& c : Schema::columnNames(QStringLiteral("Model"))) {
        const FieldDef d = defOf(c);
        p.columns.append({c, QLatin1String(d.type), QLatin1String(d.sub)});
    }
    const std::optional<QSqlRecord> row = TemplateRow::record(Database::instance()->connection(), id);
    if (!row)
        return p;
    p.hasRow = true;
    // Null values stay null, and toXml leaves them out of the ROW. MDSET becomes bytes, which
    // toXml Base64-encodes because its column is bin.hex.
    for (const Column& c : p.columns) {
        const QVariant v = row->value(c.name);
        // The settings text travels as the Windows program stores it, in its code page:
        // GB18030 is GBK for every GBK character and keeps every other one.
        p.row.append(c.name == QLatin1String("MDSET") && !v.isNull()
                         ? QVariant(TextEncoding::encodeGb18030(v.toString()))
                         : v);
    }
    return p;
}

// Every value comes out as ASCII, through escape, Base64 or a number, so the final toLatin1 keeps
// it intact.
QByteArray TemplatePacket::toXml() const {
    QString xml = QStringLiteral(
        "<?xml version=\"1.0\" standalone=\"yes\"?><DATAPACKET Version=\"2.0\"><METADATA><FIELDS>");
    for (const Column& c : columns) {
        const FieldDef d = defOf(c.name);
        xml += QStringLiteral("<FIELD attrname=\"%1\" fieldtype=\"%2\"").arg(c.name, c.fieldType);
        if (c.name == QLatin1String("ID"))
            xml += QStringLiteral(" readonly=\"true\"");
        if (!c.subType.isEmpty())
            xml += QStringLiteral(" SUBTYPE=\"%1\"").arg(c.subType);
        if (d.width)
            xml += QStringLiteral(" WIDTH=\"%1\"").arg(d.width);
        xml += QStringLiteral("/>");
    }
    xml += QStringLiteral(
        "</FIELDS><PARAMS DEFAULT_ORDER=\"1\" PRIMARY_KEY=\"1\" LCID=\"2052\"/></METADATA><ROWDATA>");
    if (hasRow) {
        xml += QStringLiteral("<ROW");
        for (int i = 0; i < columns.size(); ++i) {
            const QVariant& v = row.value(i);
            if (v.isNull())
                continue;
            QString text;
            // The bin.hex check comes first, so binary columns are written as Base64 whatever
            // their variant type; doubles keep 15 significant digits.
            if (columns[i].fieldType == QLatin1String("bin.hex"))
                text = QString::fromLatin1(v.toByteArray().toBase64());
            else if (v.typeId() == QMetaType::Double)
                text = QString::number(v.toDouble(), 'g', 15);
            else
                text = escape(v.toString());
            xml += QStringLiteral(" %1=\"%2\"").arg(columns[i].name, text);
        }
        xml += QStringLiteral("/>");
    }
    xml += QStringLiteral("</ROWDATA></DATAPACKET>");
    return xml.toLatin1();
}

TemplatePacket TemplatePacket::fromXml(const QByteArray& bytes) {
    const QString broken = QStringLiteral("模板文件已损坏或不是模板文件");
    // The whole packet is decoded one way: by its declared encoding, else as UTF-8 when the
    // whole file reads as UTF-8 text, else as GB18030 (files of the Windows program hold GBK bytes
    // without saying so).
    QString text;
    const QByteArray declared = declaredEncoding(bytes);
    if (QStringDecoder decoder(declared.constData()); !declared.isEmpty() && decoder.isValid())
        text = decoder(bytes);
    else
        text =
            TextEncoding::isUtf8Text(bytes) ? QString::fromUtf8(bytes) : TextEncoding::decodeGb18030(bytes);
    // A byte order mark left by decoding is removed, so the check below sees "<?xml" at the start.
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    // The text is already decoded, so the declaration, whose encoding name no longer applies, is
    // dropped before QXmlStreamReader parses it.
    if (text.startsWith(QLatin1String("<?xml"))) {
        const qsizetype end = text.indexOf(QLatin1String("?>"));
        text.remove(0, end < 0 ? 0 : end + 2);
    }
    QXmlStreamReader xml(text);
    TemplatePacket p;
    bool packet = false;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        const QString name = xml.name().toString();
        // Element and attribute names are compared without regard to letter case.
        if (name.compare(QLatin1String("DATAPACKET"), Qt::CaseInsensitive) == 0) {
            packet = true;
        } else if (name.compare(QLatin1String("FIELD"), Qt::CaseInsensitive) == 0) {
            Column c;
            for (const auto& a : xml.attributes()) {
                const QString key = a.name().toString();
                if (key.compare(QLatin1String("attrname"), Qt::CaseInsensitive) == 0)
                    c.name = a.value().toString();
                else if (key.compare(QLatin1String("fieldtype"), Qt::CaseInsensitive) == 0)
                    c.fieldType = a.value().toString();
                else if (key.compare(QLatin1String("SUBTYPE"), Qt::CaseInsensitive) == 0)
                    c.subType = a.value().toString();
            }
            // A repeated column would take another column's place in the row.
            for (const Column& known : std::as_const(p.columns))
                if (known.name.compare(c.name, Qt::CaseInsensitive) == 0)
                    throw AppError(QStringLiteral("模板文件已损坏：列 %1 出现了两次，未导入").arg(c.name));
            p.columns.append(c);
        } else if (name.compare(QLatin1String("ROW"), Qt::CaseInsensitive) == 0 && !p.hasRow) {
            p.hasRow = true;
            for (const Column& c : std::as_const(p.columns)) {
                QVariant v;
                for (const auto& a : xml.attributes())
                    if (a.name().toString().compare(c.name, Qt::CaseInsensitive) == 0)
                        v = parse(c, a.value().toString());
                p.row.append(v);
            }
        }
    }
    // A packet is rejected when the XML is malformed, has no DATAPACKET element or declares no
    // columns.
    if (xml.hasError() || !packet || p.columns.isEmpty())
        throw AppError(broken);
    return p;
}

// refuse runs before the file is opened. The size is checked against MaxFileBytes before readAll,
// so an oversized file is never read in.
TemplatePacket TemplatePacket::load(const QString& path) {
    LiveFiles::refuse(path);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw AppError(QStringLiteral("无法打开文件 %1").arg(path));
    if (file.size() > MaxFileBytes)
        throw AppError(QStringLiteral("%1 过大，不是模板文件").arg(QFileInfo(path).fileName()));
    return fromXml(file.readAll());
}

// The XML is built before the write begins. The lambda reports success only if every byte was
// written, and any AppError from AtomicFile::write is replaced by one naming the path.
void TemplatePacket::save(const QString& path) const {
    LiveFiles::refuse(path);
    const QByteArray xml = toXml();
    try {
        AtomicFile::write(path, [&xml](QIODevice& out) { return out.write(xml) == xml.size(); });
    } catch (const AppError&) {
        throw AppError(QStringLiteral("无法写入文件 %1").arg(path));
    }
}

// Matches the first column whose name equals the given one in any letter case. QList::value gives
// a null QVariant when the packet has no row.
QVariant TemplatePacket::value(const QString& column) const {
    for (int i = 0; i < columns.size(); ++i)
        if (columns[i].name.compare(column, Qt::CaseInsensitive) == 0)
            return row.value(i);
    return {};
}
