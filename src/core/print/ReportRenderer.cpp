#include "ReportRenderer.h"

#include "AppError.h"
#include "AtomicFile.h"
#include "Barcode.h"
#include "FieldCatalog.h"
#include "FontMap.h"
#include "LiveFiles.h"
#include "MemDataSet.h"
#include "TextFit.h"

#include <QFileInfo>
#include <QPageLayout>
#include <QPageSize>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>
#include <QScopeGuard>
#include <QTextLayout>

namespace ReportRenderer {

namespace {

// The inner margins of a text object, in report pixels.
constexpr double GapX = 2;
constexpr double GapY = 1;

QFont fontOf(const ReportFont& f) {
    QFont font(FontMap::family(f.family));
    font.setPointSizeF(f.pointSize > 0 ? f.pointSize : 12);
    font.setBold(f.bold);
    font.setItalic(f.italic);
    font.setUnderline(f.underline);
    font.setStrikeOut(f.strikeOut);
    font.setStyleStrategy(QFont::PreferAntialias);
    return font;
}

// A value's lines laid out for the item's inner room (device pixels), as TextFit measures
// them; answers the height and the widest line.
QSizeF layOut(QTextLayout& layout, const ReportObject& o, double width, double scale) {
    QTextOption option(o.alignment);
    option.setWrapMode(o.wordWrap ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::NoWrap);
    option.setUseDesignMetrics(true);
    layout.setTextOption(option);
    double y = 0;
    double widest = 0;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(std::max(1.0, width));
        line.setPosition(QPointF(0, y));
        y += line.height() + o.lineSpacing * scale;
        widest = std::max(widest, line.naturalTextWidth());
    }
    layout.endLayout();
    return {widest, layout.lineCount() > 0 ? y - o.lineSpacing * scale : 0};
}

// Whether what the lines draw (their glyphs, not their line boxes) lies inside the item's
// bounds (device pixels, the text's inner corner at `origin`): a last line whose empty
// descent hangs below the box, or a line's trailing blank past its edge, is drawn whole.
bool inkInside(const QTextLayout& layout, const QSizeF& bounds, const QPointF& origin, double tolerance,
               QPaintDevice* device) {
    const QRectF room = QRectF(QPointF(0, 0), bounds).adjusted(-tolerance, -tolerance, tolerance, tolerance);
    const QFontMetricsF metrics(layout.font(), device);
    for (int i = 0; i < layout.lineCount(); ++i) {
        const QTextLine line = layout.lineAt(i);
        const QString text = layout.text().mid(line.textStart(), line.textLength());
        if (text.trimmed().isEmpty())
            continue;
        const QRectF ink = metrics.tightBoundingRect(text).translated(
            origin + QPointF(line.naturalTextRect().x(), line.y() + line.ascent()));
        if (!room.contains(ink))
            return false;
    }
    return true;
}

// A value set in its item and laid out: in its font, or smaller where it would not fit its
// box (report pixels, the item's bounds as its content is turned); whether it is whole, and
// whether it must be clipped to the item (not measured, or cut).
struct Setting {
    std::optional<QTextLayout> layout;
    bool whole = true;
    bool clip = false;
};

void setText(Setting& s, const ReportObject& o, const QFont& own, const QString& lines, const QSizeF& box,
             double scale, QPaintDevice* device) {
    s.whole = true;
    s.clip = false;
    const double width = (box.width() - 2 * GapX) * scale;
    s.layout.emplace(lines, own, device);
    const QSizeF used = layOut(*s.layout, o, width, scale) / scale;
    const QSizeF inner(box.width() - 2 * GapX, box.height() - 2 * GapY);
    // An item without room (no size stored) shows nothing whatever its value: not a cut.
    if (!o.autoShrink || inner.width() <= 0 || inner.height() <= 0) {
        s.clip = true;
        return;
    }
    // Clearly inside, or clearly not, at its own size whatever the rounding of the report's
    // resolution (up to a pixel a line): no need to measure that size there.
    const double margin = s.layout->lineCount();
    if (used.height() + margin <= inner.height() + TextFit::Tolerance &&
        used.width() + 1 <= inner.width() + TextFit::Tolerance)
        return;
    const bool tooBig = used.height() - margin > inner.height() + TextFit::Tolerance ||
                        used.width() - 1 > inner.width() + TextFit::Tolerance;
    const TextFit::Fit fit = TextFit::fitPointSize(lines, own, inner, o.wordWrap, o.lineSpacing, tooBig);
    s.whole = fit.fits;
    s.clip = !fit.fits;
    if (fit.pointSize != own.pointSizeF()) {
        QFont smaller(own, device);
        smaller.setPointSizeF(fit.pointSize);
        s.layout.emplace(lines, smaller, device);
        layOut(*s.layout, o, width, scale);
    }
    // Clipped to the item, but maybe nothing of it is lost: only text cut off is a cut.
    if (!s.whole)
        s.whole = inkInside(*s.layout, box * scale, QPointF(GapX, GapY) * scale, TextFit::Tolerance * scale,
                            device);
}

// Line breaks as the layout takes them.
QString linesOf(const QString& value) {
    if (!value.contains(QLatin1Char('\n')))
        return value;
    QString text = value;
    return text.replace(QLatin1String("\r\n"), QString(QChar::LineSeparator))
        .replace(QLatin1Char('\n'), QChar::LineSeparator);
}

// False when the value cannot be drawn as that code in the room it has.
bool paintBarcode(QPainter& p, const ReportObject& o, const QRectF& rect, const QString& value,
                  const Barcode::Grid& grid) {
    if (value.isEmpty())
        return true;
    const Barcode::Symbol symbol =
        Barcode::encode(Barcode::kindOf(o.barKind).value_or(Barcode::Kind::Code128), value);
    if (!symbol.isValid())
        return false;
    QRectF bars = rect;
    const QFont font(fontOf(o.font), p.device());
    const double textHeight = o.showText && symbol.linear ? QFontMetricsF(font).height() : 0;
    bars.setBottom(rect.bottom() - textHeight);
    if (!Barcode::paint(p, bars, symbol, grid))
        return false;
    if (textHeight > 0) {
        p.save();
        p.setFont(font);
        p.setPen(o.font.color);
        p.drawText(QRectF(rect.left(), bars.bottom(), rect.width(), textHeight),
                   Qt::AlignHCenter | Qt::AlignTop, value);
        p.restore();
    }
    return true;
}

// The room an object's content takes, turned by its rotation about the bounds' centre:
// the painter is left turned, and the room is in the turned coordinates.
QRectF turn(QPainter& p, const QRectF& rect, int rotate) {
    if (rotate == 0)
        return rect;
    p.translate(rect.center());
    p.rotate(rotate);
    const QSizeF size = rotate == 90 || rotate == 270 ? rect.size().transposed() : rect.size();
    return QRectF(QPointF(-size.width() / 2, -size.height() / 2), size);
}

// What an object keeps from one page to the next: its font and field found once, and its
// last value set and laid out, drawn again as it is while the value stays the same (a
// fixed text, the sender of a batch).
struct ObjectCache {
    bool ready = false;
    QFont font; // the item's own, for the device
    int field = -1;
    QString lines;
    Setting setting;
};

// Paints the records of one page onto one device, keeping what does not change between them.
class PagePainter {
public:
    enum class Mode { Paint, MarkCuts, MeasureOnly };
    // MarkCuts: values cut are outlined in red (on screen, never on paper). MeasureOnly:
    // values are set as on paper to find the cuts, and no text is drawn.
    PagePainter(const ReportPage& page, double dpi, std::optional<Barcode::Grid> bars,
                Mode mode = Mode::Paint)
        : m_page(page), m_scale(dpi / ReportPage::PixelsPerInch), m_grid(bars.value_or(thermalGrid(dpi))),
          m_mode(mode), m_pageSize(page.sizeInches().width() * dpi, page.sizeInches().height() * dpi),
          m_cache(page.objects.size()) {
        if (!page.calibration.isIdentity())
            m_calibration = page.calibration.transform(dpi);
    }

    void paint(QPainter& painter, int record, bool printing, QList<Cut>* cuts) {
        painter.save();
        const auto restore = qScopeGuard([&painter] { painter.restore(); });
        // The printer's calibration moves and scales everything on the sheet about its corner.
        if (m_calibration)
            painter.setTransform(*m_calibration, true);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::TextAntialiasing);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        for (size_t i = 0; i < m_cache.size(); ++i) {
            const ReportObject& o = m_page.objects[qsizetype(i)];
            if (printing && !o.printable)
                continue;
            const QRectF rect = o.alignClient
                                    ? QRectF(QPointF(0, 0), m_pageSize)
                                    : QRectF(o.bounds.x() * m_scale, o.bounds.y() * m_scale,
                                             o.bounds.width() * m_scale, o.bounds.height() * m_scale);
            // Only a turned object changes the painter's state for itself.
            const bool turned = !o.alignClient && o.rotate != 0;
            if (turned)
                painter.save();
            const QRectF room = turned ? turn(painter, rect, o.rotate) : rect;
            bool whole = true;
            switch (o.kind) {
            case ReportObject::Kind::Picture:
                if (!o.picture.isNull() && m_mode != Mode::MeasureOnly)
                    painter.drawImage(room, o.picture);
                break;
            case ReportObject::Kind::Text:
                whole = paintText(painter, o, cacheOf(i, painter.device()), room, record);
                break;
            case ReportObject::Kind::Barcode:
                whole = paintBarcode(painter, o, room, m_page.textOf(o, record), m_grid);
                break;
            }
            if (!whole && m_mode == Mode::MarkCuts) {
                painter.save();
                painter.setPen(QPen(Qt::red, std::max(2.0, m_scale * 1.5), Qt::DashLine));
                painter.setBrush(Qt::NoBrush);
                painter.drawRect(room);
                painter.restore();
            }
            if (turned)
                painter.restore();
            if (!whole && cuts)
                cuts->append({record, o.dataField.isEmpty() ? o.name : o.dataField});
        }
    }

private:
    ObjectCache& cacheOf(size_t i, QPaintDevice* device) {
        ObjectCache& c = m_cache[i];
        if (c.ready)
            return c;
        const ReportObject& o = m_page.objects[qsizetype(i)];
        c.ready = true;
        c.font = QFont(fontOf(o.font), device);
        if (!o.number && !o.dataField.isEmpty() && m_page.dataSet)
            c.field = m_page.dataSet->fieldIndex(o.dataField);
        return c;
    }

    QString textOf(const ReportObject& o, const ObjectCache& c, int record) const {
        if (o.number || o.dataField.isEmpty() || !o.regionBlock.isEmpty())
            return m_page.textOf(o, record);
        if (c.field < 0 || record < 0 || record >= m_page.dataSet->recordCount())
            return {};
        return m_page.dataSet->valueAt(record, c.field).toString();
    }

    // False when the value had to be cut.
    bool paintText(QPainter& p, const ReportObject& o, ObjectCache& c, const QRectF& rect, int record) {
        const QString lines = linesOf(textOf(o, c, record));
        if (lines.isEmpty())
            return true;
        const QRectF inner = rect.adjusted(GapX * m_scale, GapY * m_scale, -GapX * m_scale, -GapY * m_scale);
        if (!c.setting.layout || lines != c.lines) {
            c.lines = lines;
            setText(c.setting, o, c.font, lines, rect.size() / m_scale, m_scale, p.device());
        }
        if (m_mode == Mode::MeasureOnly)
            return c.setting.whole;
        if (c.setting.clip) {
            p.save();
            p.setClipRect(rect);
        }
        if (p.pen().color() != o.font.color)
            p.setPen(o.font.color);
        c.setting.layout->draw(&p, inner.topLeft());
        if (c.setting.clip)
            p.restore();
        return c.setting.whole;
    }

    const ReportPage& m_page;
    double m_scale;
    Barcode::Grid m_grid;
    Mode m_mode;
    QSizeF m_pageSize;
    std::optional<QTransform> m_calibration;
    std::vector<ObjectCache> m_cache;
};

} // namespace

QPageSize pageSizeOf(const ReportPage& page) {
    return QPageSize(QSizeF(page.widthMm, page.heightMm), QPageSize::Millimeter,
                     QStringLiteral("快递单 %1x%2mm").arg(page.widthMm).arg(page.heightMm),
                     QPageSize::ExactMatch);
}

Barcode::Grid thermalGrid(double dpi) {
    const double dot = dpi > 203 ? dpi / 203 : 1;
    return {dot, dot};
}

Barcode::Grid printerGrid(double dpi) {
    return {1, std::max(1.0, std::ceil(dpi * 0.125 / 25.4 - 1e-6))};
}

void paintPage(QPainter& painter, const ReportPage& page, int record, double dpi, bool printing,
               QList<Cut>* cuts, std::optional<Barcode::Grid> bars) {
    PagePainter(page, dpi, bars).paint(painter, record, printing, cuts);
}

QImage renderImage(const ReportPage& page, int record, double dpi, bool printing, QList<Cut>* cuts) {
    const QSize size(qRound(page.sizeInches().width() * dpi), qRound(page.sizeInches().height() * dpi));
    QImage image(size.expandedTo(QSize(1, 1)), QImage::Format_RGB32);
    image.setDotsPerMeterX(qRound(dpi / 0.0254));
    image.setDotsPerMeterY(qRound(dpi / 0.0254));
    image.fill(Qt::white);
    QPainter painter(&image);
    PagePainter(page, dpi, {}, cuts ? PagePainter::Mode::MarkCuts : PagePainter::Mode::Paint)
        .paint(painter, record, printing, cuts);
    return image;
}

// A one-pixel device at the report's own resolution: cuts are decided in report pixels.
struct Measurer::State {
    explicit State(const ReportPage& page)
        : device(1, 1, QImage::Format_RGB32),
          painter(page, ReportPage::PixelsPerInch, std::nullopt, PagePainter::Mode::MeasureOnly) {
        device.setDotsPerMeterX(qRound(ReportPage::PixelsPerInch / 0.0254));
        device.setDotsPerMeterY(qRound(ReportPage::PixelsPerInch / 0.0254));
    }
    QImage device;
    PagePainter painter;
};

Measurer::Measurer(const ReportPage& page) : m_state(std::make_unique<State>(page)) {}

Measurer::~Measurer() = default;

QList<Cut> Measurer::cuts(int record) {
    QList<Cut> cuts;
    QPainter painter(&m_state->device);
    m_state->painter.paint(painter, record, true, &cuts);
    return cuts;
}

bool paintAll(QPagedPaintDevice& device, const ReportPage& page, bool printing, const Progress& progress,
              QList<Cut>* cuts, std::optional<Barcode::Grid> bars) {
    const int copies = std::max(1, page.copies);
    const int total = page.pageCount() * copies;
    QPainter painter;
    if (!painter.begin(&device))
        return false;
    PagePainter pages(page, device.logicalDpiX(), bars);
    for (int sheet = 0; sheet < total; ++sheet) {
        if (progress && !progress(sheet, total))
            return false;
        if (sheet > 0 && !device.newPage())
            return false;
        // Each record's copies together; a value cut is told once per record.
        pages.paint(painter, sheet / copies, printing, sheet % copies == 0 ? cuts : nullptr);
    }
    if (progress)
        progress(total, total);
    return painter.end();
}

bool writePdf(const ReportPage& page, const QString& fileName, const Progress& progress, QList<Cut>* cuts) {
    LiveFiles::refuse(fileName);
    // The file takes its name only when every page was written (a full disk leaves nothing).
    try {
        AtomicFile::write(fileName, [&](QIODevice& out) {
            QPdfWriter pdf(&out);
            pdf.setResolution(600);
            pdf.setCreator(QStringLiteral("Corvane"));
            pdf.setPageLayout(QPageLayout(pageSizeOf(page), QPageLayout::Portrait, QMarginsF()));
            return paintAll(pdf, page, true, progress, cuts);
        });
    } catch (const AppError&) {
        return false;
    }
    return true;
}

bool writeImage(const QImage& image, const QString& fileName) {
    LiveFiles::refuse(fileName);
    const QByteArray format = QFileInfo(fileName).suffix().toLower().toLatin1();
    try {
        AtomicFile::write(fileName, [&](QIODevice& out) {
            return image.save(&out, format.isEmpty() ? "PNG" : format.constData());
        });
    } catch (const AppError&) {
        return false;
    }
    return true;
}

QString cutWarning(const QList<Cut>& cuts) {
    if (cuts.isEmpty())
        return {};
    QStringList lines;
    for (const Cut& c : cuts.mid(0, 20)) {
        const QString caption = captionOf(c.field);
        lines << QStringLiteral("第 %1 张：%2").arg(c.record + 1).arg(caption.isEmpty() ? c.field : caption);
    }
    if (cuts.size() > 20)
        lines << QStringLiteral("……共 %1 处").arg(cuts.size());
    return QStringLiteral("以下内容放不下所在的框（文字缩小到 6 磅仍放不下，或条码的线条不能再窄），"
                          "打印出来不完整：\n%1\n请在模板设计中加大这些框，或缩短内容。")
        .arg(lines.join(QLatin1Char('\n')));
}

} // namespace ReportRenderer
