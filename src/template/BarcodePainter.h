#pragma once

#include <QRectF>
#include <QString>

class QPainter;

// Code 128 (set B) through zint, drawn as filled bars so it stays sharp on any device.
namespace BarcodePainter {
// Bars of moduleWidth device pixels from the rectangle's left edge, as high as the
// rectangle. False (nothing drawn) when the text cannot be encoded.
bool Paint(QPainter& painter, const QRectF& bars, double moduleWidth, const QString& text);
} // namespace BarcodePainter
