/*
 * Builds the page a template prints from: first a background object that fills the page, carries
 * the form picture and is marked not printable, then one object per item in the order given. The
 * page size in millimetres comes from the surface's pixel size, and every item is moved by the
 * template's left and top offsets turned into report pixels. Text, tick and barcode objects start
 * from the same font, alignment, bounds and barcode settings, then each item type overrides what
 * it needs; items of other types add nothing.
 */
#include "ReportComposer.h"

#include "FieldCatalog.h"
#include "ItemSettingsText.h"
#include "TColor.h"
#include "TPFObj.h"

#include <QFileInfo>
#include <cmath>

namespace ReportComposer {

namespace {

// Missing font settings fall back to Arial at 12 points in black.
ReportFont FontOf(const ItemSettings& s)
{
    ReportFont f;
    f.family = s.fontName.value_or(QStringLiteral("Arial"));
    f.pointSize = s.fontSize.value_or(12);
    f.color = TColor::ToQColor(s.fontColor.value_or(TColor::clBlack));
    f.bold = s.bold;
    f.italic = s.italic;
    f.underline = s.underline;
    f.strikeOut = s.strikeOut;
    return f;
}

ReportObject TextObject(const ItemSettings& s, int dx, int dy)
{
    ReportObject o;
    o.name = QStringLiteral("memo_") + s.section;
    o.font = FontOf(s);
    o.alignment = ItemSettingsText::AlignmentOf(s.alignment);
    o.bounds = QRect(dx + s.left, dy + s.top, s.width, s.height);
    o.autoShrink = s.autoShrink;
    o.rotate = s.rotate;
    // A non-empty barKind makes the item a barcode; showText is set only when barShowText is
    // exactly "Y".
    if (!s.barKind.isEmpty()) {
        o.kind = ReportObject::Kind::Barcode;
        o.barKind = s.barKind;
        o.showText = s.barShowText == QLatin1String("Y");
    }
    return o;
}

} // namespace

// Example: 3 mm gives 11.4, rounded up to 12 pixels.
int OffsetPixels(int mm) { return int(std::ceil(mm * 3.8)); }

ReportPage Compose(const TPFObj& model, QSize surfacePixels, const QList<ItemSettings>& items,
                   const MemDataSet* dataSet)
{
    TPFObj::CheckPaperSize(model.PageWidthCm, model.PageHeightCm);
    ReportPage page;
    page.dataSet = dataSet;
    page.modelId = model.ModelID;
    ReportObject back;
    back.kind = ReportObject::Kind::Picture;
    back.name = QStringLiteral("BackPicture");
    back.alignClient = true;
    back.picture = model.Picture;
    back.printable = false;
    page.objects.append(back);
    page.widthMm = TPFObj::PixelsToMm(surfacePixels.width());
    page.heightMm = TPFObj::PixelsToMm(surfacePixels.height());

    const int dy = OffsetPixels(model.OffsetTopMm);
    const int dx = OffsetPixels(model.OffsetLeftMm);
    for (const ItemSettings& s : items) {
        if (s.type == QLatin1String("C")) {
            ReportObject o = TextObject(s, dx, dy);
            o.kind = ReportObject::Kind::Text; // a tick, never a barcode
            o.dataField = s.fieldName;
            o.font.pointSize = 16;
            o.alignment = Qt::AlignLeft;
            // The tick ignores the item's stored size: it is a fixed 24-pixel square starting 12
            // left of and 10 above the stored point, so left 100, top 50 gives x 88+dx, y 40+dy.
            o.bounds = QRect(dx + s.left - 12, dy + s.top - 10, 24, 24);
            page.objects.append(o);
        } else if (s.type == QLatin1String("L")) {
            ReportObject o = TextObject(s, dx, dy);
            o.text = s.caption;
            page.objects.append(o);
        } else if (s.type == QLatin1String("I")) {
            ReportObject o;
            o.kind = ReportObject::Kind::Picture;
            o.name = QStringLiteral("Img_") + s.section;
            o.bounds = QRect(dx + s.left, dy + s.top, s.width, s.height);
            o.rotate = s.rotate;
            // An empty path or a missing file leaves the picture null, which the renderer skips.
            if (!s.text.isEmpty() && QFileInfo::exists(s.text))
                o.picture = QImage(s.text);
            page.objects.append(o);
        } else if (s.type == QLatin1String("E") && !s.fieldName.isEmpty()) {
            ReportObject o = TextObject(s, dx, dy);
            o.dataField = s.fieldName;
            if (PickKindOf(s.fieldName) == QLatin1String("P"))
                o.font.family = QStringLiteral("MS Sans Serif");
            page.objects.append(o);
        }
    }
    return page;
}

} // namespace ReportComposer
