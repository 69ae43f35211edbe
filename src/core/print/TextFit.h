#pragma once

#include <QFont>
#include <QSizeF>
#include <QString>

// A value that does not fit its item is set smaller, down to a smallest size; only below
// that it is cut. The decision is taken in report pixels at the report's resolution, the
// same for the entry field on screen, the preview and the printout.
namespace TextFit {

constexpr double SmallestPointSize = 6.0;
// What a text may stand out of its box and still fit (report pixels).
constexpr double Tolerance = 0.5;

struct Fit {
    double pointSize = 0;
    bool fits = true; // false: even the smallest size leaves part of the value outside
};

// The largest size from the font's own down to the smallest, in half points, at which the
// text lies inside the box (report pixels: the item's bounds less the text's inner gap),
// lines laid out as the renderer lays them (wrapped or not, lineSpacing report pixels
// between lines, advances by the font's design metrics, so that line breaks and widths
// scale with the resolution).
// tooBigAtOwnSize: the caller has already seen that the font's own size does not fit.
Fit fitPointSize(const QString& text, const QFont& font, const QSizeF& box, bool wordWrap, double lineSpacing,
                 bool tooBigAtOwnSize = false);

} // namespace TextFit
