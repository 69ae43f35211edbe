/*
 * Draws composed pages at a chosen resolution, turning report pixels into device pixels by dpi
 * over ReportPage::PixelsPerInch, and records each value that does not fit its box as a Cut.
 * PaintPage draws one record's page; RenderImage, PaintAll and WritePdf wrap it for an image, a
 * paged device with copies, and a PDF file written through a save file. Text shrinks through
 * TextFit when autoShrink is set, barcodes are laid on a dot grid by Barcode, and CutWarning turns
 * the collected cuts into one message.
 */
#include "ReportRenderer.h"

#include "Barcode.h"
#include "FieldCatalog.h"
#include "FontMap.h"
#include "TextFit.h"

#include <QPageLayout>
#include <QPageSize>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QScopeGuard>
#include <QFileInfo>
#include <QPdfWriter>
#include <QSaveFile>
#include <QTextLayout>

namespace ReportRenderer {

namespace {

// The inner margins of a text object, in report pixels.
constexpr double GapX = 2;
constexpr double GapY = 1;

QFont FontOf(const ReportFont& f)
{
    QFont font(FontMap::Family(f.family));
    // A zero or negative size falls back to 12 points.
    font.setPointSizeF(f.pointSize > 0 ? f.pointSize : 12);
    font.setBold(f.bold);
    font.setItalic(f.italic);
    font.setUnderline(f.underline);
    font.setStrikeOut(f.strikeOut);
    font.setStyleStrategy(QFont::PreferAntialias);
    return font;
}

// The font a value is set in: the item's, or smaller where the value would not fit its
// box (report pixels, the item's bounds as its content is turned). False when even the
// smallest size leaves part of it outside.
bool FittedFont(const ReportObject& o, const QString& value, const QSizeF& box, QFont& font)
{
    font = FontOf(o.font);
    const QSizeF inner(box.width() - 2 * GapX, box.height() - 2 * GapY);
    // An item without room (no size stored) shows nothing whatever its value: not a cut.
    if (!o.autoShrink || inner.width() <= 0 || inner.height() <= 0)
        return true;
    // When nothing fits, the font still takes the size returned, and false marks the value as cut.
    const TextFit::Fit fit = TextFit::FitPointSize(value, font, inner, o.wordWrap, o.lineSpacing);
    font.setPointSizeF(fit.pointSize);
    return fit.fits;
}

// False when the value had to be cut.
bool PaintText(QPainter& p, const ReportObject& o, const QRectF& rect, double scale, const QString& value)
{
    QString text = value;
    // Both CR LF and bare LF become line separators so the layout breaks lines there; CR LF is
    // replaced first, or a stray CR would be left before each break.
    text.replace(QLatin1String("\r\n"), QString(QChar::LineSeparator)).replace(QLatin1Char('\n'), QChar::LineSeparator);
    if (text.isEmpty())
        return true;
    QFont fitted;
    // The rect is in device pixels; dividing by scale gives the report pixels the fit is measured
    // in.
    const bool fits = FittedFont(o, value, rect.size() / scale, fitted);
    // Rebinding the font to the device makes its point size map to the device's resolution.
    const QFont font(fitted, p.device());
    QTextLayout layout(text, font, p.device());
    QTextOption option(o.alignment);
    option.setWrapMode(o.wordWrap ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::NoWrap);
    layout.setTextOption(option);
    const QRectF inner = rect.adjusted(GapX * scale, GapY * scale, -GapX * scale, -GapY * scale);
    double y = 0;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        // At least one pixel wide, so a box narrower than its two gaps still lays out its lines.
        line.setLineWidth(std::max(1.0, inner.width()));
        line.setPosition(QPointF(0, y));
        // lineSpacing is in report pixels, so it is scaled like the bounds; it is added below
        // every line.
        y += line.height() + o.lineSpacing * scale;
    }
    layout.endLayout();
    p.save();
    // Text that does not fit is clipped at the box; the caller learns of it only through the
    // return value.
    p.setClipRect(rect);
    p.setPen(o.font.color);
    layout.draw(&p, inner.topLeft());
    p.restore();
    return fits;
}

// False when the value cannot be drawn as that code in the room it has.
bool PaintBarcode(QPainter& p, const ReportObject& o, const QRectF& rect, const QString& value, const Barcode::Grid& grid)
{
    if (value.isEmpty())
        return true;
    // An unknown barKind falls back to Code 128; a value that kind cannot encode counts as cut.
    const Barcode::Symbol symbol = Barcode::Encode(Barcode::KindOf(o.barKind).value_or(Barcode::Kind::Code128), value);
    if (!symbol.IsValid())
        return false;
    QRectF bars = rect;
    const QFont font(FontOf(o.font), p.device());
    // Only linear symbols with showText get the value written under them, and its line height is
    // taken off the bars' room.
    const double textHeight = o.showText && symbol.linear ? QFontMetricsF(font).height() : 0;
    bars.setBottom(rect.bottom() - textHeight);
    // False here means the bars do not fit the room on this grid, which also counts as a cut.
    if (!Barcode::Paint(p, bars, symbol, grid))
        return false;
    if (textHeight > 0) {
        p.save();
        p.setFont(font);
        p.setPen(o.font.color);
        p.drawText(QRectF(rect.left(), bars.bottom(), rect.width(), textHeight), Qt::AlignHCenter | Qt::AlignTop, value);
        p.restore();
    }
    return true;
}

// The room an object's content takes, turned by its rotation about the bounds' centre:
// the painter is left turned, and the room is in the turned coordinates.
QRectF Turn(QPainter& p, const QRectF& rect, int rotate)
{
    if (rotate == 0)
        return rect;
    p.translate(rect.center());
    p.rotate(rotate);
    // Example: a 200 by 50 rect turned 90 degrees gives a 50 by 200 room from (-25, -100) to (25,
    // 100) about the centre; angles other than 90 and 270 keep the size.
    const QSizeF size = rotate == 90 || rotate == 270 ? rect.size().transposed() : rect.size();
    return QRectF(QPointF(-size.width() / 2, -size.height() / 2), size);
}

} // namespace

QPageSize PageSizeOf(const ReportPage& page)
{
    // The size carries its own name and must match exactly, so a printer does not swap in a nearby
    // standard size.
    return QPageSize(QSizeF(page.widthMm, page.heightMm), QPageSize::Millimeter,
                     QStringLiteral("快递单 %1x%2mm").arg(page.widthMm).arg(page.heightMm), QPageSize::ExactMatch);
}

Barcode::Grid ThermalGrid(double dpi)
{
    // Each grid step is one 203 dpi dot in device pixels: about 2.96 at 600 dpi, and one pixel at
    // 203 dpi or less.
    const double dot = dpi > 203 ? dpi / 203 : 1;
    return {dot, dot};
}

// The second value is 0.125 mm in device pixels, rounded up and at least 1: 600 dpi gives 2.95, so
// 3; 300 dpi gives 1.48, so 2. The 1e-6 stops an exact whole number from rising by float error.
Barcode::Grid PrinterGrid(double dpi) { return {1, std::max(1.0, std::ceil(dpi * 0.125 / 25.4 - 1e-6))}; }

void PaintPage(QPainter& painter, const ReportPage& page, int record, double dpi, bool printing, QList<Cut>* cuts,
               std::optional<Barcode::Grid> bars)
{
    // Without a grid from the caller, the thermal grid for this dpi is used.
    const Barcode::Grid grid = bars.value_or(ThermalGrid(dpi));
    painter.save();
    // The guard undoes the save even if painting throws, so the caller's painter state is kept.
    const auto restore = qScopeGuard([&painter] { painter.restore(); });
    // The printer's calibration moves and scales everything on the sheet about its corner.
    if (!page.calibration.IsIdentity())
        painter.setTransform(page.calibration.Transform(dpi), true);
    const double scale = dpi / ReportPage::PixelsPerInch;
    const QSizeF pageSize(page.SizeInches().width() * dpi, page.SizeInches().height() * dpi);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    for (const ReportObject& o : page.objects) {
        // When printing, objects that are not printable, such as the background picture, are left
        // out.
        if (printing && !o.printable)
            continue;
        // A client-aligned object fills the whole page and is never turned.
        const QRectF rect = o.alignClient ? QRectF(QPointF(0, 0), pageSize)
                                          : QRectF(o.bounds.x() * scale, o.bounds.y() * scale,
                                                   o.bounds.width() * scale, o.bounds.height() * scale);
        painter.save();
        const QRectF room = o.alignClient ? rect : Turn(painter, rect, o.rotate);
        bool whole = true;
        switch (o.kind) {
        case ReportObject::Kind::Picture:
            if (!o.picture.isNull())
                painter.drawImage(room, o.picture);
            break;
        case ReportObject::Kind::Text:
            whole = PaintText(painter, o, room, scale, page.TextOf(o, record));
            break;
        case ReportObject::Kind::Barcode:
            whole = PaintBarcode(painter, o, room, page.TextOf(o, record), grid);
            break;
        }
        painter.restore();
        if (!whole && cuts)
            cuts->append({record, o.dataField.isEmpty() ? o.name : o.dataField});
    }
}

QImage RenderImage(const ReportPage& page, int record, double dpi, bool printing)
{
    const QSize size(qRound(page.SizeInches().width() * dpi), qRound(page.SizeInches().height() * dpi));
    // A zero-size page still gets a 1 by 1 image; the dots per metre let the image carry the dpi.
    QImage image(size.expandedTo(QSize(1, 1)), QImage::Format_RGB32);
    image.setDotsPerMeterX(qRound(dpi / 0.0254));
    image.setDotsPerMeterY(qRound(dpi / 0.0254));
    image.fill(Qt::white);
    QPainter painter(&image);
    PaintPage(painter, page, record, dpi, printing);
    return image;
}

bool PaintAll(QPagedPaintDevice& device, const ReportPage& page, bool printing, const Progress& progress, QList<Cut>* cuts,
              std::optional<Barcode::Grid> bars)
{
    // Example: 3 pages of 2 copies give 6 sheets; sheet 3 is record 1's second copy, so its cuts
    // are not gathered again.
    const int copies = std::max(1, page.copies);
    const int total = page.PageCount() * copies;
    QPainter painter;
    if (!painter.begin(&device))
        return false;
    const double dpi = device.logicalDpiX();
    for (int sheet = 0; sheet < total; ++sheet) {
        // A false from progress stops the run and the whole call fails.
        if (progress && !progress(sheet, total))
            return false;
        // Every sheet but the first needs a new page.
        if (sheet > 0 && !device.newPage())
            return false;
        // Each record's copies together; a value cut is told once per record.
        PaintPage(painter, page, sheet / copies, dpi, printing, sheet % copies == 0 ? cuts : nullptr, bars);
    }
    // A last call at total tells the caller the run finished.
    if (progress)
        progress(total, total);
    return painter.end();
}

bool WritePdf(const ReportPage& page, const QString& fileName, const Progress& progress, QList<Cut>* cuts)
{
    // The file takes its name only when every page was written (a full disk leaves nothing).
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    bool painted = false;
    {
        QPdfWriter pdf(&file);
        // This sets the device's logical dpi, which PaintAll draws at, to 600.
        pdf.setResolution(600);
        pdf.setCreator(QStringLiteral("Corvane"));
        pdf.setPageLayout(QPageLayout(PageSizeOf(page), QPageLayout::Portrait, QMarginsF()));
        painted = PaintAll(pdf, page, true, progress, cuts);
    }
    if (!painted) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

bool WriteImage(const QImage& image, const QString& fileName)
{
    QSaveFile file(fileName);
    const QByteArray format = QFileInfo(fileName).suffix().toLower().toLatin1();
    // The suffix picks the format, PNG when there is none; failing to open or save discards the
    // temporary file.
    if (!file.open(QIODevice::WriteOnly) || !image.save(&file, format.isEmpty() ? "PNG" : format.constData())) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

QString CutWarning(const QList<Cut>& cuts)
{
    if (cuts.isEmpty())
        return {};
    QStringList lines;
    // At most 20 cuts are listed, with records counted from 1 and the field's caption shown when
    // it has one.
    for (const Cut& c : cuts.mid(0, 20)) {
        const QString caption = CaptionOf(c.field);
        lines << QStringLiteral("第 %1 张：%2").arg(c.record + 1).arg(caption.isEmpty() ? c.field : caption);
    }
    // Example: 25 cuts give 20 lines and a closing line counting all 25.
    if (cuts.size() > 20)
        lines << QStringLiteral("……共 %1 处").arg(cuts.size());
    return QStringLiteral("以下内容放不下所在的框（文字缩小到 6 磅仍放不下，或条码的线条不能再窄），"
                          "打印出来不完整：\n%1\n请在模板设计中加大这些框，或缩短内容。")
        .arg(lines.join(QLatin1Char('\n')));
}

} // namespace ReportRenderer
