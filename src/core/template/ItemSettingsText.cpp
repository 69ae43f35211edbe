/*
 * Converts template item sections between INI text and ItemSettings, and writes changes back with
 * the stored text kept as intact as possible. parse reads every section through IniDoc and keeps
 * those of an item type, and write renders items afresh in a fixed key order. merge splits the
 * stored text into raw sections and rewrites only the keys whose written value changed. The
 * Template section's own keys are read and set the same way, and geometryProblem reports the first
 * position or size key that is not a number or lies out of range.
 */
#include "ItemSettingsText.h"

#include "Barcode.h"
#include "IniDoc.h"
#include "TextTrim.h"

#include <algorithm>
#include <optional>
#include <utility>

namespace ItemSettingsText {

namespace {

// Decimal is tried first, then "$" or "0x" hexadecimal, so "$FF" and "0x1A" give 255 and 26;
// anything else, an empty value included, gives def.
int toInt(const QString& s, int def) {
    bool ok = false;
    int v = s.toInt(&ok, 10);
    if (ok)
        return v;
    if (s.startsWith(QLatin1Char('$')))
        v = s.mid(1).toInt(&ok, 16);
    else if (s.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
        v = s.mid(2).toInt(&ok, 16);
    return ok ? v : def;
}

// Zero, negative, missing or unreadable values all become none.
std::optional<int> positive(const IniDoc::Section& s, const QString& key) {
    const int v = toInt(s.value(key), 0);
    return v > 0 ? std::optional<int>(v) : std::nullopt;
}

// A number whatever its sign (colours below zero are the system's, clWindow and the
// like); none when the key is missing or holds no number.
std::optional<int> stored(const IniDoc::Section& s, const QString& key) {
    const QString text = s.value(key);
    const int v = toInt(text, 0);
    // Reading twice with different defaults tells a parsed number from a failed one: "-16" gives
    // -16 both times and is kept, while "" gives 0 and then 1 and is none.
    return v == toInt(text, 1) ? std::optional<int>(v) : std::nullopt;
}

// Position and size keys with the range a sane item lies in (surface pixels: a 100 cm
// page is 3800 pixels wide); values beyond would overflow when added together.
struct GeometryKey {
    const char* key;
    int min;
    int max;
};
constexpr GeometryKey Geometry[] = {{"Left", -MaxCoordinate, MaxCoordinate},
                                    {"Top", -MaxCoordinate, MaxCoordinate},
                                    {"Width", 0, MaxCoordinate},
                                    {"Height", 0, MaxCoordinate}};

// Missing or unreadable values become 0 before clamping, so a Width of "abc" reads as 0.
int geometryValue(const IniDoc::Section& s, const GeometryKey& g) {
    return std::clamp(toInt(s.value(QLatin1String(g.key)), 0), g.min, g.max);
}

ItemSettings read(const IniDoc::Section& s) {
    ItemSettings it;
    it.section = s.name;
    // Type defaults to "E" only when the key is absent; a stored empty Type makes isItem false for
    // the section.
    it.type = s.find(QStringLiteral("Type")) ? s.value(QStringLiteral("Type")) : QStringLiteral("E");
    it.left = geometryValue(s, Geometry[0]);
    it.top = geometryValue(s, Geometry[1]);
    it.width = geometryValue(s, Geometry[2]);
    it.height = geometryValue(s, Geometry[3]);
    it.fieldName = s.value(QStringLiteral("FieldName"));
    it.tabOrder = toInt(s.value(QStringLiteral("TabOrder")), 0);

    // Alignment is upper-cased, so "c" reads as "C"; any other letter leaves it empty.
    const QString align = s.value(QStringLiteral("Font.Alignment")).toUpper();
    if (align == QLatin1String("L") || align == QLatin1String("C") || align == QLatin1String("R"))
        it.alignment = align;
    const QString fontName = s.value(QStringLiteral("Font.Name"));
    if (!fontName.isEmpty())
        it.fontName = fontName;
    it.fontSize = positive(s, QStringLiteral("Font.Size"));
    // A font colour of zero or below is dropped, while the background colour keeps negative system
    // colours.
    it.fontColor = positive(s, QStringLiteral("Font.Color"));
    it.color = stored(s, QStringLiteral("Color"));
    it.bold = s.value(QStringLiteral("Font.IsB")) == QLatin1String("Y");
    it.italic = s.value(QStringLiteral("Font.IsI")) == QLatin1String("Y");
    it.underline = s.value(QStringLiteral("Font.IsU")) == QLatin1String("Y");
    it.strikeOut = s.value(QStringLiteral("Font.IsA")) == QLatin1String("Y");

    const bool picture = it.type == QLatin1String("I");
    const bool textual = it.type == QLatin1String("L") || picture;
    // When the key is missing, pictures default to data type 4 and everything else to 0.
    it.dataType = toInt(s.value(QStringLiteral("DataType")), picture ? 4 : 0);
    it.autoTypeID = toInt(s.value(QStringLiteral("AutoTypeID")), 0);
    // Fixed text and pictures get a placeholder caption when no Text is stored.
    it.text = s.value(QStringLiteral("Text"), textual ? QStringLiteral("文本") : QString());
    it.fieldCopy = s.value(QStringLiteral("FieldCopy"));
    it.barShowText = s.value(QStringLiteral("BarShowText"), QStringLiteral("N"));
    bool ok = false;
    const double zoom = s.value(QStringLiteral("BarZoom")).toDouble(&ok);
    it.barZoom = ok ? zoom : 1.0;
    // Any value but "N", in either case, keeps shrinking on, a missing key included.
    it.autoShrink =
        s.value(QStringLiteral("AutoShrink")).compare(QLatin1String("N"), Qt::CaseInsensitive) != 0;
    // BarKind is normalised through Barcode; an unknown kind leaves it empty, which means text.
    if (const auto kind = Barcode::kindOf(s.value(QStringLiteral("BarKind"))))
        it.barKind = Barcode::storedName(*kind);
    const int rotate = toInt(s.value(QStringLiteral("Rotate")), 0);
    // Any other angle, such as 45, is read as 0.
    it.rotate = rotate == 90 || rotate == 180 || rotate == 270 ? rotate : 0;
    const QString region = s.value(QStringLiteral("AddressRegion"));
    // The stored value is matched without case and kept in its canonical spelling; anything else
    // stays empty.
    for (const char* place : {"Boxes", "Address"})
        if (region.compare(QLatin1String(place), Qt::CaseInsensitive) == 0)
            it.addressRegion = QLatin1String(place);
    return it;
}

using Pairs = QList<std::pair<QString, QString>>;

// The keys of a section in the order they are written, with the values written.
Pairs pairsOf(const ItemSettings& it) {
    // pairsOf fixes both the key order and the values written, so write and merge produce the same
    // text for the same item.
    Pairs p;
    auto key = [&p](const char* name, const QString& value) { p.append({QLatin1String(name), value}); };
    auto number = [&key](const char* name, int value) { key(name, QString::number(value)); };
    auto yn = [&key](const char* name, bool value) {
        key(name, value ? QStringLiteral("Y") : QStringLiteral("N"));
    };
    const bool label = it.type == QLatin1String("L");
    const bool picture = it.type == QLatin1String("I");
    number("Width", it.width);
    number("Height", it.height);
    number("Top", it.top);
    number("Left", it.left);
    // Labels and pictures are written with no field name and tab order 0, whatever the item holds.
    key("FieldName", label || picture ? QString() : it.fieldName);
    key("Type", it.type);
    number("TabOrder", label || picture ? 0 : it.tabOrder);
    // A label's Text comes right after TabOrder; other items write it after AutoTypeID.
    if (label)
        key("Text", it.text);
    // Pictures write fixed font values regardless of the item's font settings.
    if (picture) {
        key("Font.Alignment", QStringLiteral("L"));
        key("Font.Name", QString());
        number("Font.Size", 8);
        number("Font.Color ", 8);
        number("Color", 8);
        for (const char* name : {"Font.IsB", "Font.IsI", "Font.IsU", "Font.IsA"})
            yn(name, false);
    } else {
        key("Font.Alignment", it.alignment.isEmpty() ? QStringLiteral("L") : it.alignment);
        key("Font.Name", it.fontName.value_or(QString()));
        number("Font.Size", it.fontSize.value_or(0));
        number("Font.Color ", it.fontColor.value_or(0));
        number("Color", it.color.value_or(0));
        yn("Font.IsB", it.bold);
        yn("Font.IsI", it.italic);
        yn("Font.IsU", it.underline);
        yn("Font.IsA", it.strikeOut);
    }
    // The data type is normalised on writing, so a label with data type 0 is written as 3.
    number("DataType", storedDataType(it.type, it.dataType));
    number("AutoTypeID", it.autoTypeID);
    if (!label)
        key("Text", it.text);
    key("FieldCopy", it.fieldCopy);
    key("BarShowText", it.barShowText);
    key("BarZoom", QString::number(it.barZoom, 'g', 15));
    // These keys are written only when they differ from their defaults, so templates that never
    // set them keep sections without them.
    if (!it.autoShrink)
        key("AutoShrink", QStringLiteral("N"));
    if (!it.barKind.isEmpty())
        key("BarKind", it.barKind);
    if (it.rotate != 0)
        number("Rotate", it.rotate);
    if (!it.addressRegion.isEmpty())
        key("AddressRegion", it.addressRegion);
    return p;
}

QString sectionText(const QString& name, const Pairs& pairs) {
    // Every line ends in CRLF, and a blank line closes the section.
    QString out = QLatin1Char('[') + name + QLatin1String("]\r\n");
    for (const auto& [key, value] : pairs)
        out += key + QLatin1Char('=') + value + QLatin1String("\r\n");
    return out + QLatin1String("\r\n");
}

// A stored section as it stands in the text: its header and its lines, each with the line
// end it had, so what is kept is kept byte for byte.
struct RawSection {
    QString name;
    QString header;       // the header line with its line end
    QList<QString> lines; // key lines, comments and blank lines, each with its line end
};

// Splits the text into sections and keeps each line's exact line end. Lines before the first
// header belong to no section and are not returned.
QList<RawSection> rawSections(const QString& text) {
    QList<RawSection> sections;
    qsizetype at = 0;
    while (at < text.size()) {
        qsizetype end = at;
        while (end < text.size() && text[end] != QLatin1Char('\r') && text[end] != QLatin1Char('\n'))
            ++end;
        // "\r\n" ends a line as one unit, and a lone "\r" or "\n" ends one by itself: "a\r\nb"
        // gives "a\r\n" and "b".
        if (end < text.size())
            end += text.mid(end, 2) == QLatin1String("\r\n") ? 2 : 1;
        const QString line = text.mid(at, end - at);
        at = end;
        // A header as the INI reader tells one: "[" first, the name up to the first "]".
        const QString bare = trimBlanks(line);
        // The name is the text between the leading "[" and the first "]", with blanks trimmed.
        if (const qsizetype close = bare.indexOf(QLatin1Char(']'));
            bare.startsWith(QLatin1Char('[')) && close > 0) {
            sections.append({trimBlanks(bare.mid(1, close - 1)), line, {}});
        } else if (!sections.isEmpty()) {
            sections.last().lines.append(line);
        }
    }
    return sections;
}

QString joined(const RawSection& section) {
    QString text = section.header;
    for (const QString& line : section.lines)
        text += line;
    return text;
}

// The key of a "key=value" line, blanks around it dropped; empty for any other line.
QString keyOfLine(const QString& line) {
    // Comment lines starting with ";" and lines with nothing before "=" give an empty key.
    const QString bare = line.trimmed();
    if (bare.startsWith(QLatin1Char(';')))
        return {};
    const qsizetype eq = bare.indexOf(QLatin1Char('='));
    return eq <= 0 ? QString() : bare.left(eq).trimmed();
}

// The stored section with the keys whose written value changed from `before` to `now`
// set in place (added before the section's trailing blank lines when it had none) and
// the keys no longer written taken out; every other line as it was.
QString mergedSection(const QString& name, const RawSection& raw, const Pairs& before, const Pairs& now) {
    // Keys are compared trimmed and without case, so the written "Font.Color " matches a stored
    // "Font.Color" line.
    auto valueIn = [](const Pairs& pairs, const QString& key) -> std::optional<QString> {
        for (const auto& [k, v] : pairs)
            if (k.trimmed().compare(key, Qt::CaseInsensitive) == 0)
                return v;
        return std::nullopt;
    };
    QList<QString> lines = raw.lines;
    auto findLine = [&lines](const QString& key) {
        for (qsizetype i = 0; i < lines.size(); ++i)
            if (keyOfLine(lines[i]).compare(key, Qt::CaseInsensitive) == 0)
                return i;
        return qsizetype(-1);
    };
    // Keeps the line-end style the section already uses; a line with no line end gets CRLF.
    auto ending = [](const QString& line) {
        return line.endsWith(QLatin1String("\r\n")) ? QStringLiteral("\r\n")
               : line.endsWith(QLatin1Char('\n')) || line.endsWith(QLatin1Char('\r'))
                   ? line.right(1)
                   : QStringLiteral("\r\n");
    };
    // Removal runs first and takes out every line with the key, duplicates included.
    for (const auto& [spelled, value] : before) {
        const QString key = spelled.trimmed();
        if (valueIn(now, key))
            continue;
        for (qsizetype i = findLine(key); i >= 0; i = findLine(key))
            lines.removeAt(i);
    }
    for (const auto& [spelled, value] : now) {
        const QString key = spelled.trimmed();
        // A key absent from before compares as none and so is always written. An unchanged value
        // leaves its line byte for byte, even where the stored text spells it differently.
        if (valueIn(before, key) == value)
            continue;
        if (const qsizetype i = findLine(key); i >= 0) {
            // The key as that line spells it ("Font.Color ="), the new value after it.
            const QString& line = lines[i];
            // Only the text after the first "=" is replaced: changing "Top = 10\r\n" to 12 gives
            // "Top =12\r\n".
            lines[i] = line.left(line.indexOf(QLatin1Char('=')) + 1) + value + ending(line);
            continue;
        }
        // A new key goes above any trailing blank lines, so the blank line that separates sections
        // stays last.
        qsizetype at = lines.size();
        while (at > 0 && lines[at - 1].trimmed().isEmpty())
            --at;
        lines.insert(at, spelled + QLatin1Char('=') + value +
                             (at > 0 ? ending(lines[at - 1]) : QStringLiteral("\r\n")));
    }
    // A renamed item gets a new header with the old header's line end; otherwise the header is
    // kept as it was.
    const QString header =
        name == raw.name ? raw.header : QLatin1Char('[') + name + QLatin1Char(']') + ending(raw.header);
    QString out = header;
    for (const QString& line : std::as_const(lines))
        out += line;
    // Sections follow one another on lines of their own.
    if (!out.endsWith(QLatin1Char('\n')) && !out.endsWith(QLatin1Char('\r')))
        out += QLatin1String("\r\n");
    return out;
}

} // namespace

// Pictures always get 4 and a label left at 0 gets 3; every other combination passes through
// unchanged.
int storedDataType(const QString& type, int dataType) {
    if (type == QLatin1String("I"))
        return 4;
    if (type == QLatin1String("L") && dataType == 0)
        return 3;
    return dataType;
}

// Any letter other than "C" or "R", empty included, means left.
Qt::Alignment alignmentOf(const QString& letter) {
    if (letter == QLatin1String("C"))
        return Qt::AlignHCenter;
    if (letter == QLatin1String("R"))
        return Qt::AlignRight;
    return Qt::AlignLeft;
}

QString letterOf(Qt::Alignment alignment) {
    // Centre is tested first, so an alignment that carries both the centre and right flags gives
    // "C".
    if (alignment & Qt::AlignHCenter)
        return QStringLiteral("C");
    if (alignment & Qt::AlignRight)
        return QStringLiteral("R");
    return QStringLiteral("L");
}

// Sections whose type is no item, such as the Template section, are dropped.
QList<ItemSettings> parse(const QString& text) {
    QList<ItemSettings> items;
    for (const IniDoc::Section& s : IniDoc::fromText(text).sections()) {
        ItemSettings it = read(s);
        if (it.isItem())
            items.append(it);
    }
    return items;
}

QString write(const QList<ItemSettings>& items) {
    QString out;
    for (const ItemSettings& it : items)
        out += sectionText(it.section, pairsOf(it));
    return out;
}

// Each pair holds the section name the item was read from (empty for a new item) and the item as
// it is now. Items come out in the given order, followed by the kept non-item sections.
QString merge(const QString& stored, const QList<std::pair<QString, ItemSettings>>& items) {
    const QList<RawSection> raw = rawSections(stored);
    auto rawOf = [&raw](const QString& name) -> const RawSection* {
        for (const RawSection& r : raw)
            if (r.name.compare(name, Qt::CaseInsensitive) == 0)
                return &r;
        return nullptr;
    };
    QString out;
    QList<const RawSection*> used;
    for (const auto& [storedName, it] : items) {
        const RawSection* section = storedName.isEmpty() ? nullptr : rawOf(storedName);
        // A new item, an item whose section is gone, or a second item claiming an already used
        // section is written afresh.
        if (!section || used.contains(section)) {
            out += sectionText(it.section, pairsOf(it));
            continue;
        }
        used << section;
        // What the section said when it was read, by the same reader.
        const QList<ItemSettings> before = parse(joined(*section));
        out += mergedSection(it.section, *section, before.isEmpty() ? Pairs() : pairsOf(before.first()),
                             pairsOf(it));
    }
    // Sections that are no items (of another type, or the template's own) stay as they were.
    for (const RawSection& r : raw) {
        if (used.contains(&r))
            continue;
        const QString text = joined(r);
        // Item sections that no pair claimed are dropped.
        if (!parse(text).isEmpty())
            continue; // an item deleted in the designer
        out += text;
        // Ends the kept text with a line end so the next section starts on its own line.
        if (!text.endsWith(QLatin1Char('\n')) && !text.endsWith(QLatin1Char('\r')))
            out += QLatin1String("\r\n");
    }
    return out;
}

namespace {

const QString TemplateSection = QStringLiteral("Template");

} // namespace

// Reads from the first section named Template, matched without case; a missing section or key
// gives an empty value.
QString templateValue(const QString& text, const QString& key) {
    for (const IniDoc::Section& s : IniDoc::fromText(text).sections())
        if (s.name.compare(TemplateSection, Qt::CaseInsensitive) == 0)
            return s.value(key);
    return {};
}

QString withTemplateValue(const QString& text, const QString& key, const QString& value) {
    // An unchanged value returns the text untouched.
    if (templateValue(text, key) == value)
        return text;
    for (const RawSection& raw : rawSections(text)) {
        if (raw.name.compare(TemplateSection, Qt::CaseInsensitive) != 0)
            continue;
        const QString before = joined(raw);
        const Pairs was{{key, templateValue(text, key)}};
        // An empty value removes every line of the key, since now then holds no pair for it.
        const QString after =
            mergedSection(raw.name, raw, was, value.isEmpty() ? Pairs() : Pairs{{key, value}});
        QString out = text;
        // The section's joined text is replaced at its first occurrence in the whole text.
        return out.replace(out.indexOf(before), before.size(), after);
    }
    // With no Template section, an empty value needs nothing written; otherwise a new section with
    // Type=T is appended on a line of its own.
    if (value.isEmpty())
        return text;
    QString out = text;
    if (!out.isEmpty() && !out.endsWith(QLatin1Char('\n')) && !out.endsWith(QLatin1Char('\r')))
        out += QLatin1String("\r\n");
    return out + sectionText(TemplateSection, {{QStringLiteral("Type"), QStringLiteral("T")}, {key, value}});
}

// Every section is checked, whether it is an item or not, and the first bad key is reported; a
// text with no problem gives an empty string.
QString geometryProblem(const QString& text) {
    const IniDoc doc = IniDoc::fromText(text);
    for (const IniDoc::Section& s : doc.sections())
        for (const GeometryKey& g : Geometry) {
            const QString stored = s.value(QLatin1String(g.key));
            const int value = toInt(stored, 0);
            // A non-empty value that reads as 0 without being "0" is not a number, so "Left=abc"
            // is reported while an empty value passes.
            if ((!stored.isEmpty() && value == 0 && stored.trimmed() != QLatin1String("0")) ||
                value < g.min || value > g.max)
                return QStringLiteral("项目 %1 的 %2=%3 超出范围（%4 到 %5）")
                    .arg(s.name, QLatin1String(g.key), stored)
                    .arg(g.min)
                    .arg(g.max);
        }
    return {};
}

} // namespace ItemSettingsText
