#include "TemplateItem.h"

TemplateItem::~TemplateItem() {
    delete control.data();
}

TemplateItem* TemplateItem::fromSettings(const ItemSettings& s) {
    auto* item = new TemplateItem;
    item->type = s.type;
    item->fieldName = s.type == QLatin1String("E") || s.type == QLatin1String("C") ? s.fieldName : QString();
    item->dataType = s.dataType;
    item->text = s.text;
    item->autoTypeId = s.autoTypeID;
    item->fieldCopy = s.fieldCopy;
    item->barShowText = s.barShowText;
    item->barZoom = s.barZoom;
    item->autoShrink = s.autoShrink;
    item->barKind = s.barKind;
    item->rotate = s.rotate;
    item->color = s.color;
    return item;
}
