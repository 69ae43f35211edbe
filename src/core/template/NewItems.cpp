/*
 * Builds the default TemplateItem for each kind the designer can add, at or near the origin and
 * with fixed sizes; fonts and backgrounds come from StoredColor values and the template's own font
 * size.
 */
#include "NewItems.h"

#include "FieldCatalog.h"
#include "StoredColor.h"
#include "WaybillTemplate.h"

namespace NewItems {

namespace {
// Keys whose pick kind is "P", "S" or "R" get a fixed colour converted from "#RRGGBB" to the
// stored 0x00BBGGRR form; any other kind gets the system window colour.
int groupColor(const QString& key) {
    const QString kind = pickKindOf(key);
    if (kind == QLatin1String("P"))
        return StoredColor::fromHtml("#C0DCC0");
    if (kind == QLatin1String("S"))
        return StoredColor::fromHtml("#FFFFA4");
    if (kind == QLatin1String("R"))
        return StoredColor::fromHtml("#FFD6C1");
    return StoredColor::clWindow;
}
} // namespace

std::optional<TemplateItem> field(const QString& type, const QString& key, const WaybillTemplate& model) {
    const std::optional<TemplateItem::Kind> kind = TemplateItem::kindOf(type);
    // An unknown letter gives an empty kind, which differs from both, so "L", "I" and junk all
    // return nothing.
    if (kind != TemplateItem::Kind::Field && kind != TemplateItem::Kind::TickBox)
        return std::nullopt;
    TemplateItem item;
    item.kind = *kind;
    item.fieldName = key;
    // The tab order equals the count of existing items, so the new item comes last: adding to a
    // template of 5 items gives tab order 5.
    item.tabOrder = int(model.items().size());
    item.barShowText = true;
    item.font.name = QStringLiteral("Arial");
    item.font.color = StoredColor::clBlue;
    if (item.kind == TemplateItem::Kind::Field) {
        item.geometry = QRect(0, 0, 80, 24);
        item.font.pointSize = model.fontSize;
        item.color = groupColor(key);
    } else {
        item.geometry = QRect(0, 30, 13, 13);
        item.font.pointSize = 16;
        item.color = StoredColor::clWindow;
    }
    return item;
}

TemplateItem text(const WaybillTemplate& model) {
    TemplateItem item;
    item.kind = TemplateItem::Kind::Text;
    item.source = TemplateItem::Source::FixedText;
    item.geometry = QRect(0, 0, 80, 24);
    item.text = QStringLiteral("文本");
    item.barShowText = true;
    item.font.name = QStringLiteral("Arial");
    item.font.pointSize = model.fontSize;
    item.font.color = StoredColor::clBlack;
    item.color = StoredColor::clBtnFace;
    return item;
}

TemplateItem picture() {
    TemplateItem item;
    item.kind = TemplateItem::Kind::Picture;
    item.source = TemplateItem::Source::Picture;
    item.geometry = QRect(0, 0, 80, 80);
    item.color = StoredColor::clWindow;
    return item;
}

} // namespace NewItems
