#include "ReportRenderer.h"

#include "BarcodePainter.h"

#include <QPageLayout>
#include <QPageSize>
#include <QPagedPaintDevice>
#include <QPainter>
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
    QFont font(f.family);
    font.setPointSizeF(f.pointSize > 0 ? f.pointSize : 12);
    font.setBold(f.bold);
    font.setItalic(f.italic);
    font.setUnderline(f.underline);
    font.setStrikeOut(f.strikeOut);
    font.setStyleStrategy(QFont::PreferAntialias);
    return font;
}

void PaintText(QPainter& p, const ReportObject& o, const QRectF& rect, double scale, const QString& value)
{
    QString text = value;
    text.replace(QLatin1String("\r\n"), QString(QChar::LineSeparator)).replace(QLatin1Char('\n'), QChar::LineSeparator);
    if (text.isEmpty())
        return;
    const QFont font(FontOf(o.font), p.device());
    QTextLayout layout(text, font, p.device());
    QTextOption option(o.alignment);
    option.setWrapMode(o.wordWrap ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::NoWrap);
    layout.setTextOption(option);
    const QRectF inner = rect.adjusted(GapX * scale, GapY * scale, -GapX * scale, -GapY * scale);
    double y = 0;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(std::max(1.0, inner.width()));
        line.setPosition(QPointF(0, y));
        y += line.height() + o.lineSpacing * scale;
    }
    layout.endLayout();
    p.save();
    p.setClipRect(rect);
    p.setPen(o.font.color);
    layout.draw(&p, inner.topLeft());
    p.restore();
}

void PaintBarcode(QPainter& p, const ReportObject& o, const QRectF& rect, double scale, const QString& value)
{
    QRectF bars = rect;
    if (o.showText) {
        const QFont font(FontOf(o.font), p.device());
        const double textHeight = QFontMetricsF(font).height();
        bars.setBottom(rect.bottom() - textHeight);
        if (!BarcodePainter::Paint(p, bars, o.zoom * scale, value))
            return;
        p.save();
        p.setFont(font);
        p.setPen(o.font.color);
        p.drawText(QRectF(rect.left(), bars.bottom(), std::max(rect.width(), bars.width()), textHeight),
                   Qt::AlignLeft | Qt::AlignTop, value);
        p.restore();
        return;
    }
    BarcodePainter::Paint(p, bars, o.zoom * scale, value);
}

} // namespace

QPageSize PageSizeOf(const ReportPage& page)
{
    return QPageSize(QSizeF(page.widthMm, page.heightMm), QPageSize::Millimeter,
                     QStringLiteral("快递单 %1x%2mm").arg(page.widthMm).arg(page.heightMm), QPageSize::ExactMatch);
}

void PaintPage(QPainter& painter, const ReportPage& page, int record, double dpi, bool printing)
{
    const double scale = dpi / ReportPage::PixelsPerInch;
    const QSizeF pageSize(page.SizeInches().width() * dpi, page.SizeInches().height() * dpi);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    for (const ReportObject& o : page.objects) {
        if (printing && !o.printable)
            continue;
        const QRectF rect = o.alignClient ? QRectF(QPointF(0, 0), pageSize)
                                          : QRectF(o.bounds.x() * scale, o.bounds.y() * scale,
                                                   o.bounds.width() * scale, o.bounds.height() * scale);
        switch (o.kind) {
        case ReportObject::Kind::Picture:
            if (!o.picture.isNull())
                painter.drawImage(rect, o.picture);
            break;
        case ReportObject::Kind::Text:
            PaintText(painter, o, rect, scale, page.TextOf(o, record));
            break;
        case ReportObject::Kind::Barcode:
            PaintBarcode(painter, o, rect, scale, page.TextOf(o, record));
            break;
        }
    }
}

QImage RenderImage(const ReportPage& page, int record, double dpi, bool printing)
{
    const QSize size(qRound(page.SizeInches().width() * dpi), qRound(page.SizeInches().height() * dpi));
    QImage image(size.expandedTo(QSize(1, 1)), QImage::Format_RGB32);
    image.setDotsPerMeterX(qRound(dpi / 0.0254));
    image.setDotsPerMeterY(qRound(dpi / 0.0254));
    image.fill(Qt::white);
    QPainter painter(&image);
    PaintPage(painter, page, record, dpi, printing);
    return image;
}

bool PaintAll(QPagedPaintDevice& device, const ReportPage& page, bool printing, const Progress& progress)
{
    const int total = page.PageCount();
    QPainter painter;
    if (!painter.begin(&device))
        return false;
    const double dpi = device.logicalDpiX();
    for (int record = 0; record < total; ++record) {
        if (progress && !progress(record, total))
            return false;
        if (record > 0 && !device.newPage())
            return false;
        PaintPage(painter, page, record, dpi, printing);
    }
    if (progress)
        progress(total, total);
    return painter.end();
}

bool WritePdf(const ReportPage& page, const QString& fileName, const Progress& progress)
{
    // The file takes its name only when every page was written (a full disk leaves nothing).
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    bool painted = false;
    {
        QPdfWriter pdf(&file);
        pdf.setResolution(600);
        pdf.setCreator(QStringLiteral("Corvane"));
        pdf.setPageLayout(QPageLayout(PageSizeOf(page), QPageLayout::Portrait, QMarginsF()));
        painted = PaintAll(pdf, page, true, progress);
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
    if (!file.open(QIODevice::WriteOnly) || !image.save(&file, format.isEmpty() ? "PNG" : format.constData())) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

} // namespace ReportRenderer
