#include "TextFit.h"

#include <QImage>
#include <QTextLayout>
#include <QTextOption>

namespace TextFit {

namespace {

// The report's resolution as a paint device for measuring.
QPaintDevice* reportDevice() {
    static QImage device = [] {
        QImage image(1, 1, QImage::Format_RGB32);
        image.setDotsPerMeterX(qRound(96 / 0.0254));
        image.setDotsPerMeterY(qRound(96 / 0.0254));
        return image;
    }();
    return &device;
}

bool fits(const QString& text, QFont font, double pointSize, const QSizeF& box, bool wordWrap,
          double lineSpacing) {
    font.setPointSizeF(pointSize);
    QTextLayout layout(text, QFont(font, reportDevice()), reportDevice());
    QTextOption option;
    option.setWrapMode(wordWrap ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::NoWrap);
    // Unhinted advances: the same line breaks and widths at every resolution.
    option.setUseDesignMetrics(true);
    layout.setTextOption(option);
    double height = 0;
    double widest = 0;
    int lines = 0;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(std::max(1.0, box.width()));
        height += (lines++ > 0 ? lineSpacing : 0) + line.height();
        widest = std::max(widest, line.naturalTextWidth());
    }
    layout.endLayout();
    return height <= box.height() + Tolerance && widest <= box.width() + Tolerance;
}

} // namespace

Fit fitPointSize(const QString& text, const QFont& font, const QSizeF& box, bool wordWrap, double lineSpacing,
                 bool tooBigAtOwnSize) {
    QString lines = text;
    lines.replace(QLatin1String("\r\n"), QString(QChar::LineSeparator))
        .replace(QLatin1Char('\n'), QChar::LineSeparator);
    double size = font.pointSizeF() > 0 ? font.pointSizeF() : 12;
    if (lines.isEmpty() || (!tooBigAtOwnSize && fits(lines, font, size, box, wordWrap, lineSpacing)))
        return {size, true};
    // The half points below it, largest first; a smaller size never needs more room, so
    // the first that fits is found by halving.
    const double top = std::floor(size * 2) / 2 - 0.5;
    const int count = int((top - SmallestPointSize) * 2) + 1;
    auto sizeAt = [top](int k) { return top - 0.5 * k; };
    if (count <= 0)
        return {SmallestPointSize, false};
    int low = 0;
    int high = count - 1; // fits, unless the last is found not to
    while (low < high) {
        const int mid = (low + high) / 2;
        if (fits(lines, font, sizeAt(mid), box, wordWrap, lineSpacing))
            high = mid;
        else
            low = mid + 1;
    }
    if (high == count - 1 && !fits(lines, font, sizeAt(high), box, wordWrap, lineSpacing))
        return {SmallestPointSize, false};
    return {sizeAt(high), true};
}

} // namespace TextFit
