/*
 * Translates between a stored settings section (ItemSettings) and the TemplateItem the designer
 * edits. kindOf and letterOf map Type letters to kinds and back. fromSettings reads a section and
 * refuses unknown types, and settings writes the item back under its section name.
 */
#include "TemplateItem.h"

#include "ItemSettingsText.h"

std::optional<TemplateItem::Kind> TemplateItem::kindOf(const QString& letter) {
    if (letter == QLatin1String("E"))
        return Kind::Field;
    if (letter == QLatin1String("C"))
        return Kind::TickBox;
    if (letter == QLatin1String("L"))
        return Kind::Text;
    if (letter == QLatin1String("I"))
        return Kind::Picture;
    return std::nullopt;
}

QString TemplateItem::letterOf(Kind kind) {
    switch (kind) {
    case Kind::Field:
        return QStringLiteral("E");
    case Kind::TickBox:
        return QStringLiteral("C");
    case Kind::Text:
        return QStringLiteral("L");
    case Kind::Picture:
        return QStringLiteral("I");
    }
    // Reached only for a Kind value outside the four enumerators; such an item is written as an
    // entry field.
    return QStringLiteral("E");
}

std::optional<TemplateItem> TemplateItem::fromSettings(const ItemSettings& s) {
    const std::optional<Kind> kind = kindOf(s.type);
    if (!kind)
        return std::nullopt;
    TemplateItem item;
    item.section = s.section;
    item.kind = *kind;
    // A fixed text stored without its source is one, as a save would store it.
    item.source = Source(ItemSettingsText::storedDataType(s.type, s.dataType));
    // Texts and pictures get no field name even when their section stores one, so settings() then
    // writes it empty.
    item.fieldName = item.fillsField() ? s.fieldName : QString();
    item.geometry = QRect(s.left, s.top, s.width, s.height);
    item.tabOrder = s.tabOrder;
    item.alignment = ItemSettingsText::alignmentOf(s.alignment);
    item.font = {s.fontName, s.fontSize, s.fontColor, s.bold, s.italic, s.underline, s.strikeOut};
    item.color = s.color;
    item.text = s.text;
    item.fieldCopy = s.fieldCopy;
    item.autoTypeId = s.autoTypeID;
    // Only "Y" turns the caption on; "N", empty or any other value reads as off, and settings()
    // writes back "Y" or "N".
    item.barShowText = s.barShowText == QLatin1String("Y");
    item.barZoom = s.barZoom;
    item.autoShrink = s.autoShrink;
    item.barKind = Barcode::kindOf(s.barKind);
    item.rotate = s.rotate;
    // An empty AddressRegion leaves regionInBoxes unset. "Boxes" gives true, and any other
    // non-empty value gives false, which settings() then writes as "Address".
    if (!s.addressRegion.isEmpty())
        item.regionInBoxes = s.addressRegion == QLatin1String("Boxes");
    return item;
}

ItemSettings TemplateItem::settings() const {
    ItemSettings s;
    s.section = section;
    s.type = letterOf(kind);
    s.left = geometry.x();
    s.top = geometry.y();
    s.width = geometry.width();
    s.height = geometry.height();
    s.fieldName = fieldName;
    s.tabOrder = tabOrder;
    s.alignment = ItemSettingsText::letterOf(alignment);
    s.fontName = font.name;
    s.fontSize = font.pointSize;
    s.fontColor = font.color;
    s.color = color;
    s.bold = font.bold;
    s.italic = font.italic;
    s.underline = font.underline;
    s.strikeOut = font.strikeOut;
    s.dataType = int(source);
    s.autoTypeID = autoTypeId;
    s.text = text;
    s.fieldCopy = fieldCopy;
    s.barShowText = barShowText ? QStringLiteral("Y") : QStringLiteral("N");
    s.barZoom = barZoom;
    s.autoShrink = autoShrink;
    s.barKind = barKind ? Barcode::storedName(*barKind) : QString();
    s.rotate = rotate;
    if (regionInBoxes)
        s.addressRegion = *regionInBoxes ? QStringLiteral("Boxes") : QStringLiteral("Address");
    return s;
}
