/*
 * Turns a waybill template into a ReportPage: itemsOf fills unset font settings with per-type
 * defaults and unbinds entry fields the records lack, and compose makes one positioned object per
 * usable item above a background that is left out when printing. composeRecords chains the two
 * over the same records and attaches the number each record drew.
 */
#include "ReportComposer.h"

#include "AppError.h"

#include "AddressRegion.h"

#include "FieldCatalog.h"
#include "ItemSettingsText.h"
#include "LiveFiles.h"
#include "MemDataSet.h"
#include "StoredColor.h"
#include "SurfaceUnits.h"
#include "WaybillTemplate.h"

#include <QFileInfo>
#include <QFont>
#include <cmath>

namespace ReportComposer {

namespace {

ReportFont fontOf(const ItemSettings& s) {
    ReportFont f;
    f.family = s.fontName.value_or(QStringLiteral("Arial"));
    f.pointSize = s.fontSize.value_or(12);
    f.color = StoredColor::toQColor(s.fontColor.value_or(StoredColor::clBlack));
    f.bold = s.bold;
    f.italic = s.italic;
    f.underline = s.underline;
    f.strikeOut = s.strikeOut;
    return f;
}

// Common base for text-like items; a non-empty barKind makes it a barcode, whose text shows only
// when barShowText is exactly Y.
ReportObject textObject(const ItemSettings& s, int dx, int dy) {
    ReportObject o;
    o.name = QStringLiteral("memo_") + s.section;
    o.font = fontOf(s);
    o.alignment = ItemSettingsText::alignmentOf(s.alignment);
    o.bounds = QRect(dx + s.left, dy + s.top, s.width, s.height);
    o.autoShrink = s.autoShrink;
    o.rotate = s.rotate;
    if (!s.barKind.isEmpty()) {
        o.kind = ReportObject::Kind::Barcode;
        o.barKind = s.barKind;
        o.showText = s.barShowText == QLatin1String("Y");
    }
    return o;
}

} // namespace

// Rounds the product up, so a fractional pixel counts as whole for a positive offset and is
// dropped for a negative one.
int offsetPixels(int mm) {
    return int(std::ceil(mm * SurfaceUnits::PixelsPerMm));
}

ReportPage compose(const WaybillTemplate& model, const QList<ItemSettings>& items,
                   const MemDataSet* dataSet) {
    // Shifted off the paper, every value would be printed nowhere.
    model.checkPrintable();
    ReportPage page;
    page.dataSet = dataSet;
    page.templateId = model.templateId;
    // The background is appended first so it is drawn beneath every item, and printable false
    // leaves it out whenever the page is painted for printing.
    ReportObject back;
    back.kind = ReportObject::Kind::Picture;
    back.name = QStringLiteral("BackPicture");
    back.alignClient = true;
    back.picture = model.picture;
    back.printable = false;
    page.objects.append(back);
    page.widthMm = WaybillTemplate::paperMm(model.pageWidthCm);
    page.heightMm = WaybillTemplate::paperMm(model.pageHeightCm);

    const int dy = offsetPixels(model.offsetTopMm);
    const int dx = offsetPixels(model.offsetLeftMm);
    // The last number item draws the numbers, as the waybill's number keeper finds it.
    qsizetype numberItem = -1;
    // A scan ahead of the main loop, since the number item's index must be known before L items
    // are built; -1 marks none.
    for (qsizetype i = 0; i < items.size(); ++i)
        if (items[i].dataType == 2)
            numberItem = i;
    for (qsizetype i = 0; i < items.size(); ++i) {
        const ItemSettings& s = items[i];
        const qsizetype before = page.objects.size();
        if (s.type == QLatin1String("C")) {
            ReportObject o = textObject(s, dx, dy);
            o.kind = ReportObject::Kind::Text; // a tick, never a barcode
            o.dataField = s.fieldName;
            o.font.pointSize = 16;
            o.alignment = Qt::AlignLeft;
            // A 24-pixel square around the item's left/top point: left 100, top 50 gives 88,40 to
            // 112,64 before the offsets.
            o.bounds = QRect(dx + s.left - 12, dy + s.top - 10, 24, 24);
            page.objects.append(o);
        } else if (s.type == QLatin1String("L")) {
            ReportObject o = textObject(s, dx, dy);
            o.text = s.text;
            // Without records or that field, the item prints its fixed text instead.
            if (s.dataType == 1 && dataSet && dataSet->hasField(s.fieldCopy))
                o.dataField = s.fieldCopy;
            // Only an L item can be the number object; a number item of another type marks
            // nothing.
            o.number = i == numberItem;
            page.objects.append(o);
        } else if (s.type == QLatin1String("I")) {
            ReportObject o;
            o.kind = ReportObject::Kind::Picture;
            o.name = QStringLiteral("Img_") + s.section;
            o.bounds = QRect(dx + s.left, dy + s.top, s.width, s.height);
            o.rotate = s.rotate;
            if (!s.text.isEmpty() && QFileInfo::exists(s.text) && !LiveFiles::contains(s.text))
                o.picture = QImage(s.text);
            page.objects.append(o);
        } else if (s.type == QLatin1String("E") && !s.fieldName.isEmpty()) {
            ReportObject o = textObject(s, dx, dy);
            o.dataField = s.fieldName;
            if (pickKindOf(s.fieldName) == QLatin1String("P"))
                o.font.family = QStringLiteral("MS Sans Serif");
            // Carries the block and its boxes so ReportPage::textOf can build the printed address
            // from the block's fields.
            if (AddressRegion::isAddress(s)) {
                o.regionBlock = AddressRegion::blockOf(s);
                o.regionBoxes = AddressRegion::boxes(items, o.regionBlock);
                o.regionInBoxes = AddressRegion::inBoxes(s, o.regionBoxes);
            }
            page.objects.append(o);
        }
        // Set only when this item added an object, so a skipped item never overwrites the previous
        // object's index.
        if (page.objects.size() > before)
            page.objects.last().item = int(i);
    }
    return page;
}

QList<ItemSettings> itemsOf(const WaybillTemplate& model, const MemDataSet* records) {
    QList<ItemSettings> items;
    const int templateSize = model.fontSize > 0 ? model.fontSize : 12;
    for (ItemSettings s : model.readItemSettings()) {
        if (!s.isItem())
            continue; // the surface builds no control for it
        if (s.type == QLatin1String("C")) {
            // A tick box keeps the application's font: its section's font is not applied.
            const QFont font;
            s.fontName = font.family();
            s.fontSize = font.pointSize();
            s.fontColor = StoredColor::clBlack;
            s.bold = s.italic = s.underline = s.strikeOut = false;
            s.alignment = QStringLiteral("L");
        } else if (s.type == QLatin1String("E") || s.type == QLatin1String("L")) {
            s.fontName = s.fontName.value_or(QStringLiteral("Arial"));
            s.fontSize = s.fontSize.value_or(templateSize);
            s.fontColor = s.fontColor.value_or(StoredColor::clBlue);
            // Without records every E item is unbound, and compose then adds no object for it.
            if (s.type == QLatin1String("E") && !(records && records->hasField(s.fieldName)))
                s.fieldName.clear();
        }
        items.append(s);
    }
    return items;
}

ReportPage composeRecords(const WaybillTemplate& model, const MemDataSet* records,
                          const QStringList& numbers) {
    // The same records check the bindings and feed the page.
    ReportPage page = compose(model, itemsOf(model, records), records);
    page.numbers = numbers;
    return page;
}

} // namespace ReportComposer
