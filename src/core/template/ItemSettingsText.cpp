#include "ItemSettingsText.h"

#include "Barcode.h"
#include "IniDoc.h"

#include <algorithm>

namespace ItemSettingsText {

namespace {

int ToInt(const QString& s, int def) {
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

std::optional<int> Positive(const IniDoc::Section& s, const QString& key) {
    const int v = ToInt(s.Value(key), 0);
    return v > 0 ? std::optional<int>(v) : std::nullopt;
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

int GeometryValue(const IniDoc::Section& s, const GeometryKey& g) {
    return std::clamp(ToInt(s.Value(QLatin1String(g.key)), 0), g.min, g.max);
}

ItemSettings Read(const IniDoc::Section& s) {
    ItemSettings it;
    it.section = s.name;
    it.type = s.Find(QStringLiteral("Type")) ? s.Value(QStringLiteral("Type")) : QStringLiteral("E");
    it.left = GeometryValue(s, Geometry[0]);
    it.top = GeometryValue(s, Geometry[1]);
    it.width = GeometryValue(s, Geometry[2]);
    it.height = GeometryValue(s, Geometry[3]);
    it.fieldName = s.Value(QStringLiteral("FieldName"));
    it.tabOrder = ToInt(s.Value(QStringLiteral("TabOrder")), 0);

    const QString align = s.Value(QStringLiteral("Font.Alignment")).toUpper();
    if (align == QLatin1String("L") || align == QLatin1String("C") || align == QLatin1String("R"))
        it.alignment = align;
    const QString fontName = s.Value(QStringLiteral("Font.Name"));
    if (!fontName.isEmpty())
        it.fontName = fontName;
    it.fontSize = Positive(s, QStringLiteral("Font.Size"));
    it.fontColor = Positive(s, QStringLiteral("Font.Color"));
    it.color = Positive(s, QStringLiteral("Color"));
    it.bold = s.Value(QStringLiteral("Font.IsB")) == QLatin1String("Y");
    it.italic = s.Value(QStringLiteral("Font.IsI")) == QLatin1String("Y");
    it.underline = s.Value(QStringLiteral("Font.IsU")) == QLatin1String("Y");
    it.strikeOut = s.Value(QStringLiteral("Font.IsA")) == QLatin1String("Y");

    const bool picture = it.type == QLatin1String("I");
    const bool textual = it.type == QLatin1String("L") || picture;
    it.dataType = ToInt(s.Value(QStringLiteral("DataType")), picture ? 4 : 0);
    it.autoTypeID = ToInt(s.Value(QStringLiteral("AutoTypeID")), 0);
    it.text = s.Value(QStringLiteral("Text"), textual ? QStringLiteral("文本") : QString());
    it.caption = it.text;
    it.fieldCopy = s.Value(QStringLiteral("FieldCopy"));
    it.barShowText = s.Value(QStringLiteral("BarShowText"), QStringLiteral("N"));
    bool ok = false;
    const double zoom = s.Value(QStringLiteral("BarZoom")).toDouble(&ok);
    it.barZoom = ok ? zoom : 1.0;
    it.autoShrink =
        s.Value(QStringLiteral("AutoShrink")).compare(QLatin1String("N"), Qt::CaseInsensitive) != 0;
    if (const auto kind = Barcode::KindOf(s.Value(QStringLiteral("BarKind"))))
        it.barKind = Barcode::StoredName(*kind);
    const int rotate = ToInt(s.Value(QStringLiteral("Rotate")), 0);
    it.rotate = rotate == 90 || rotate == 180 || rotate == 270 ? rotate : 0;
    return it;
}

class SectionWriter {
public:
    explicit SectionWriter(QString& out) : m_out(out) {}
    void Key(const char* key, const QString& value) {
        m_out += QLatin1String(key) + QLatin1Char('=') + value + QLatin1String("\r\n");
    }
    void Key(const char* key, int value) { Key(key, QString::number(value)); }
    void YN(const char* key, bool value) { Key(key, value ? QStringLiteral("Y") : QStringLiteral("N")); }

private:
    QString& m_out;
};

} // namespace

int StoredDataType(const QString& type, int dataType) {
    if (type == QLatin1String("I"))
        return 4;
    if (type == QLatin1String("L") && dataType == 0)
        return 3;
    return dataType;
}

Qt::Alignment AlignmentOf(const QString& letter) {
    if (letter == QLatin1String("C"))
        return Qt::AlignHCenter;
    if (letter == QLatin1String("R"))
        return Qt::AlignRight;
    return Qt::AlignLeft;
}

QList<ItemSettings> Parse(const QString& text) {
    QList<ItemSettings> items;
    for (const IniDoc::Section& s : IniDoc::FromText(text).Sections()) {
        ItemSettings it = Read(s);
        if (it.type == QLatin1String("E") || it.type == QLatin1String("C") || it.type == QLatin1String("L") ||
            it.type == QLatin1String("I"))
            items.append(it);
    }
    return items;
}

QString Write(const QList<ItemSettings>& items) {
    QString out;
    SectionWriter w(out);
    for (const ItemSettings& it : items) {
        const bool label = it.type == QLatin1String("L");
        const bool picture = it.type == QLatin1String("I");
        out += QLatin1Char('[') + it.section + QLatin1String("]\r\n");
        w.Key("Width", it.width);
        w.Key("Height", it.height);
        w.Key("Top", it.top);
        w.Key("Left", it.left);
        w.Key("FieldName", label || picture ? QString() : it.fieldName);
        w.Key("Type", it.type);
        w.Key("TabOrder", label || picture ? 0 : it.tabOrder);
        if (label)
            w.Key("Text", it.hasItem ? it.text : it.caption);
        if (picture) {
            w.Key("Font.Alignment", QStringLiteral("L"));
            w.Key("Font.Name", QString());
            w.Key("Font.Size", 8);
            w.Key("Font.Color ", 8);
            w.Key("Color", 8);
            for (const char* key : {"Font.IsB", "Font.IsI", "Font.IsU", "Font.IsA"})
                w.YN(key, false);
        } else {
            w.Key("Font.Alignment", it.alignment.isEmpty() ? QStringLiteral("L") : it.alignment);
            w.Key("Font.Name", it.fontName.value_or(QString()));
            w.Key("Font.Size", it.fontSize.value_or(0));
            w.Key("Font.Color ", it.fontColor.value_or(0));
            w.Key("Color", it.color.value_or(0));
            w.YN("Font.IsB", it.bold);
            w.YN("Font.IsI", it.italic);
            w.YN("Font.IsU", it.underline);
            w.YN("Font.IsA", it.strikeOut);
        }
        if (it.hasItem) {
            w.Key("DataType", StoredDataType(it.type, it.dataType));
            w.Key("AutoTypeID", it.autoTypeID);
            if (!label)
                w.Key("Text", it.text);
            w.Key("FieldCopy", it.fieldCopy);
            w.Key("BarShowText", it.barShowText);
            w.Key("BarZoom", QString::number(it.barZoom, 'g', 15));
            if (!it.autoShrink)
                w.Key("AutoShrink", QStringLiteral("N"));
            if (!it.barKind.isEmpty())
                w.Key("BarKind", it.barKind);
            if (it.rotate != 0)
                w.Key("Rotate", it.rotate);
        }
        out += QLatin1String("\r\n");
    }
    return out;
}

QString GeometryProblem(const QString& text) {
    const IniDoc doc = IniDoc::FromText(text);
    for (const IniDoc::Section& s : doc.Sections())
        for (const GeometryKey& g : Geometry) {
            const QString stored = s.Value(QLatin1String(g.key));
            const int value = ToInt(stored, 0);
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
