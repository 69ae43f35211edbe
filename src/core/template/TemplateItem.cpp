#include "TemplateItem.h"

TemplateItem::~TemplateItem() {
    delete Control.data();
}

TemplateItem* TemplateItem::fromSettings(const ItemSettings& s) {
    auto* item = new TemplateItem;
    item->Type = s.type;
    item->FieldName = s.type == QLatin1String("E") || s.type == QLatin1String("C") ? s.fieldName : QString();
    item->DataType = s.dataType;
    item->Text = s.text;
    item->AutoTypeID = s.autoTypeID;
    item->FieldCopy = s.fieldCopy;
    item->BarShowText = s.barShowText;
    item->BarZoom = s.barZoom;
    item->AutoShrink = s.autoShrink;
    item->BarKind = s.barKind;
    item->Rotate = s.rotate;
    return item;
}
