/*
 * Draws the calibration page as one 300-dpi picture of the template's paper size: a millimetre
 * grid with numbered 10 mm lines, the template's item rectangles at their surface-pixel positions
 * plus the template offset, crosshairs A and B, and a note naming the printer, the template and
 * the applied calibration. The picture becomes the single object of a ReportPage that carries the
 * given calibration, so the printed sheet shows where that calibration puts things. crossA and
 * crossB give the nominal crosshair positions that Calibration::fromMeasured and corrected take as
 * a and b.
 */
#include "CalibrationSheet.h"
#include "SurfaceUnits.h"

#include "FontMap.h"
#include "ItemSettingsText.h"
#include "WaybillTemplate.h"

#include <QPainter>

namespace CalibrationSheet {

namespace {
constexpr double Dpi = 300;
// Millimetres to sheet pixels at 300 dpi: 25.4 mm is 300 pixels.
double px(double mm) {
    return mm / 25.4 * Dpi;
}
} // namespace

QPointF crossA() {
    return {20, 20};
}

QPointF crossB(const WaybillTemplate& model) {
    // 20 mm in from the far corner, so the two crosses lie about as far apart as the paper allows.
    return {WaybillTemplate::paperMm(model.pageWidthCm) - 20.0,
            WaybillTemplate::paperMm(model.pageHeightCm) - 20.0};
}

ReportPage compose(const WaybillTemplate& model, const Calibration& applied, const QString& printer) {
    // Checked before an image is allocated from the size.
    WaybillTemplate::checkPaperSize(model.pageWidthCm, model.pageHeightCm);
    ReportPage page;
    page.templateId = model.templateId;
    // The calibration is the one given, not the stored one the print would look up.
    page.calibrated = false;
    page.calibration = applied;
    page.widthMm = WaybillTemplate::paperMm(model.pageWidthCm);
    page.heightMm = WaybillTemplate::paperMm(model.pageHeightCm);
    // An A4 width of 210 mm becomes int(2480.3) = 2480 pixels.
    QImage sheet(int(px(page.widthMm)), int(px(page.heightMm)), QImage::Format_RGB32);
    // 300 dpi is 11811 dots per metre; the image carries its resolution with it.
    sheet.setDotsPerMeterX(qRound(Dpi / 0.0254));
    sheet.setDotsPerMeterY(qRound(Dpi / 0.0254));
    sheet.fill(Qt::white);
    QPainter p(&sheet);
    p.setRenderHint(QPainter::Antialiasing);
    // Millimetre grid, stronger every 10 mm, numbered along the top and left edges.
    for (int mm = 0; mm <= std::max(page.widthMm, page.heightMm); ++mm) {
        p.setPen(QPen(mm % 10 == 0 ? QColor(120, 120, 120) : QColor(225, 225, 225), mm % 10 == 0 ? 2 : 1));
        if (mm <= page.widthMm)
            p.drawLine(QPointF(px(mm), 0), QPointF(px(mm), sheet.height()));
        if (mm <= page.heightMm)
            p.drawLine(QPointF(0, px(mm)), QPointF(sheet.width(), px(mm)));
    }
    QFont small(QStringLiteral("Liberation Sans"));
    small.setPixelSize(int(px(2.5)));
    p.setFont(small);
    p.setPen(Qt::black);
    // Labels start at 10 and stop before the edge, so no number sits on the paper's border.
    for (int mm = 10; mm < page.widthMm; mm += 10)
        p.drawText(QPointF(px(mm) + px(0.5), px(3)), QString::number(mm));
    for (int mm = 10; mm < page.heightMm; mm += 10)
        p.drawText(QPointF(px(0.5), px(mm) - px(0.5)), QString::number(mm));
    // The template's items as outlines, where they are meant to land.
    p.setPen(QPen(QColor(0, 90, 200), 2, Qt::DashLine));
    const double perPixel = SurfaceUnits::MmPerPixel;
    // The template offset is rounded up to whole surface pixels before it is turned back into
    // millimetres, so items shift by whole surface pixels.
    const double offsetX = std::ceil(model.offsetLeftMm * SurfaceUnits::PixelsPerMm) * perPixel;
    const double offsetY = std::ceil(model.offsetTopMm * SurfaceUnits::PixelsPerMm) * perPixel;
    for (const ItemSettings& s : model.readItemSettings())
        p.drawRect(QRectF(px(s.left * perPixel + offsetX), px(s.top * perPixel + offsetY),
                          px(s.width * perPixel), px(s.height * perPixel)));
    // Two crosshairs at known places: measure where they land.
    const QPointF crosses[] = {crossA(), crossB(model)};
    const char* names[] = {"A", "B"};
    p.setPen(QPen(Qt::red, 3));
    QFont big(QStringLiteral("Liberation Sans"));
    big.setPixelSize(int(px(3.5)));
    big.setBold(true);
    p.setFont(big);
    for (int i = 0; i < 2; ++i) {
        // Crosshair centre in sheet pixels; the arms reach 6 mm each way around a 2 mm circle.
        const QPointF c(px(crosses[i].x()), px(crosses[i].y()));
        p.drawLine(c - QPointF(px(6), 0), c + QPointF(px(6), 0));
        p.drawLine(c - QPointF(0, px(6)), c + QPointF(0, px(6)));
        p.drawEllipse(c, px(2), px(2));
        const QString label = QStringLiteral("%1 (%2, %3) mm")
                                  .arg(QLatin1String(names[i]))
                                  .arg(crosses[i].x())
                                  .arg(crosses[i].y());
        // Labels near the right edge go to the cross's left so they stay on the paper.
        const double width = p.fontMetrics().horizontalAdvance(label);
        // The label starts 2.5 mm right of the centre when it fits on the sheet, else it ends 2.5
        // mm left of the centre.
        const double x = c.x() + px(2.5) + width <= sheet.width() ? c.x() + px(2.5) : c.x() - px(2.5) - width;
        p.drawText(QPointF(x, c.y() - px(2.5)), label);
    }
    QFont note(FontMap::family(QStringLiteral("黑体")));
    note.setPixelSize(int(px(3)));
    p.setFont(note);
    p.setPen(Qt::black);
    // Without a printer name the note names the template alone.
    const QString who =
        printer.isEmpty() ? model.templateName : printer + QLatin1Char('/') + model.templateName;
    p.drawText(QPointF(px(12), px(page.heightMm / 2)),
               QStringLiteral("已按 %1 校准：%2").arg(who, applied.describe()));
    // The painter ends before the image is copied into the report object.
    p.end();
    ReportObject o;
    o.kind = ReportObject::Kind::Picture;
    o.name = QStringLiteral("CalibrationSheet");
    o.alignClient = true;
    o.picture = sheet;
    page.objects.append(o);
    return page;
}

} // namespace CalibrationSheet
