#include "ItemSettingsText.h"

#include "Barcode.h"
#include "IniDoc.h"

#include <algorithm>

namespace ItemSettingsText {

namespace {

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

std::optional<int> positive(const IniDoc::Section& s, const QString& key) {
    const int v = toInt(s.value(key), 0);
    return v > 0 ? std::optional<int>(v) : std::nullopt;
}

// A number whatever its sign (colours below zero are the system's, clWindow and the
// like); none when the key is missing or holds no number.
std::optional<int> stored(const IniDoc::Section& s, const QString& key) {
    const QString text = s.value(key);
    const int v = toInt(text, 0);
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

int geometryValue(const IniDoc::Section& s, const GeometryKey& g) {
    return std::clamp(toInt(s.value(QLatin1String(g.key)), 0), g.min, g.max);
}

ItemSettings read(const IniDoc::Section& s) {
    ItemSettings it;
    it.section = s.name;
    it.type = s.find(QStringLiteral("Type")) ? s.value(QStringLiteral("Type")) : QStringLiteral("E");
    it.left = geometryValue(s, Geometry[0]);
    it.top = geometryValue(s, Geometry[1]);
    it.width = geometryValue(s, Geometry[2]);
    it.height = geometryValue(s, Geometry[3]);
    it.fieldName = s.value(QStringLiteral("FieldName"));
    it.tabOrder = toInt(s.value(QStringLiteral("TabOrder")), 0);

    const QString align = s.value(QStringLiteral("Font.Alignment")).toUpper();
    if (align == QLatin1String("L") || align == QLatin1String("C") || align == QLatin1String("R"))
        it.alignment = align;
    const QString fontName = s.value(QStringLiteral("Font.Name"));
    if (!fontName.isEmpty())
        it.fontName = fontName;
    it.fontSize = positive(s, QStringLiteral("Font.Size"));
    it.fontColor = positive(s, QStringLiteral("Font.Color"));
    it.color = stored(s, QStringLiteral("Color"));
    it.bold = s.value(QStringLiteral("Font.IsB")) == QLatin1String("Y");
    it.italic = s.value(QStringLiteral("Font.IsI")) == QLatin1String("Y");
    it.underline = s.value(QStringLiteral("Font.IsU")) == QLatin1String("Y");
    it.strikeOut = s.value(QStringLiteral("Font.IsA")) == QLatin1String("Y");

    const bool picture = it.type == QLatin1String("I");
    const bool textual = it.type == QLatin1String("L") || picture;
    it.dataType = toInt(s.value(QStringLiteral("DataType")), picture ? 4 : 0);
    it.autoTypeID = toInt(s.value(QStringLiteral("AutoTypeID")), 0);
    it.text = s.value(QStringLiteral("Text"), textual ? QStringLiteral("文本") : QString());
    it.fieldCopy = s.value(QStringLiteral("FieldCopy"));
    it.barShowText = s.value(QStringLiteral("BarShowText"), QStringLiteral("N"));
    bool ok = false;
    const double zoom = s.value(QStringLiteral("BarZoom")).toDouble(&ok);
    it.barZoom = ok ? zoom : 1.0;
    it.autoShrink =
        s.value(QStringLiteral("AutoShrink")).compare(QLatin1String("N"), Qt::CaseInsensitive) != 0;
    if (const auto kind = Barcode::kindOf(s.value(QStringLiteral("BarKind"))))
        it.barKind = Barcode::storedName(*kind);
    const int rotate = toInt(s.value(QStringLiteral("Rotate")), 0);
    it.rotate = rotate == 90 || rotate == 180 || rotate == 270 ? rotate : 0;
    return it;
}

class SectionWriter {
public:
    explicit SectionWriter(QString& out) : m_out(out) {}
    void key(const char* key, const QString& value) {
        m_out += QLatin1String(key) + QLatin1Char('=') + value + QLatin1String("\r\n");
    }
    void key(const char* name, int value) { key(name, QString::number(value)); }
    void yn(const char* name, bool value) { key(name, value ? QStringLiteral("Y") : QStringLiteral("N")); }

private:
    QString& m_out;
};

} // namespace

int storedDataType(const QString& type, int dataType) {
    if (type == QLatin1String("I"))
        return 4;
    if (type == QLatin1String("L") && dataType == 0)
        return 3;
    return dataType;
}

Qt::Alignment alignmentOf(const QString& letter) {
    if (letter == QLatin1String("C"))
        return Qt::AlignHCenter;
    if (letter == QLatin1String("R"))
        return Qt::AlignRight;
    return Qt::AlignLeft;
}

QString letterOf(Qt::Alignment alignment) {
    if (alignment & Qt::AlignHCenter)
        return QStringLiteral("C");
    if (alignment & Qt::AlignRight)
        return QStringLiteral("R");
    return QStringLiteral("L");
}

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
    SectionWriter w(out);
    for (const ItemSettings& it : items) {
        const bool label = it.type == QLatin1String("L");
        const bool picture = it.type == QLatin1String("I");
        out += QLatin1Char('[') + it.section + QLatin1String("]\r\n");
        w.key("Width", it.width);
        w.key("Height", it.height);
        w.key("Top", it.top);
        w.key("Left", it.left);
        w.key("FieldName", label || picture ? QString() : it.fieldName);
        w.key("Type", it.type);
        w.key("TabOrder", label || picture ? 0 : it.tabOrder);
        if (label)
            w.key("Text", it.text);
        if (picture) {
            w.key("Font.Alignment", QStringLiteral("L"));
            w.key("Font.Name", QString());
            w.key("Font.Size", 8);
            w.key("Font.Color ", 8);
            w.key("Color", 8);
            for (const char* key : {"Font.IsB", "Font.IsI", "Font.IsU", "Font.IsA"})
                w.yn(key, false);
        } else {
            w.key("Font.Alignment", it.alignment.isEmpty() ? QStringLiteral("L") : it.alignment);
            w.key("Font.Name", it.fontName.value_or(QString()));
            w.key("Font.Size", it.fontSize.value_or(0));
            w.key("Font.Color ", it.fontColor.value_or(0));
            w.key("Color", it.color.value_or(0));
            w.yn("Font.IsB", it.bold);
            w.yn("Font.IsI", it.italic);
            w.yn("Font.IsU", it.underline);
            w.yn("Font.IsA", it.strikeOut);
        }
        w.key("DataType", storedDataType(it.type, it.dataType));
        w.key("AutoTypeID", it.autoTypeID);
        if (!label)
            w.key("Text", it.text);
        w.key("FieldCopy", it.fieldCopy);
        w.key("BarShowText", it.barShowText);
        w.key("BarZoom", QString::number(it.barZoom, 'g', 15));
        if (!it.autoShrink)
            w.key("AutoShrink", QStringLiteral("N"));
        if (!it.barKind.isEmpty())
            w.key("BarKind", it.barKind);
        if (it.rotate != 0)
            w.key("Rotate", it.rotate);
        out += QLatin1String("\r\n");
    }
    return out;
}

QString geometryProblem(const QString& text) {
    const IniDoc doc = IniDoc::fromText(text);
    for (const IniDoc::Section& s : doc.sections())
        for (const GeometryKey& g : Geometry) {
            const QString stored = s.value(QLatin1String(g.key));
            const int value = toInt(stored, 0);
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
