/*
 * Encodes text as Code 128 set B with zint's vector output, then paints each bar as a filled black
 * rectangle spanning the given rectangle's full height. Only the horizontal positions and widths
 * come from zint.
 */
#include "BarcodePainter.h"

#include <QPainter>
#include <memory>
#include <zint.h>

namespace BarcodePainter {

bool Paint(QPainter& painter, const QRectF& bars, double moduleWidth, const QString& text)
{
    // The symbol is deleted on every return path, including the early failures.
    std::unique_ptr<zint_symbol, decltype(&ZBarcode_Delete)> symbol(ZBarcode_Create(), &ZBarcode_Delete);
    if (!symbol || text.isEmpty())
        return false;
    symbol->symbology = BARCODE_CODE128B;
    symbol->show_hrt = 0;
    const QByteArray data = text.toUtf8();
    if (ZBarcode_Encode_and_Buffer_Vector(symbol.get(), reinterpret_cast<const unsigned char*>(data.constData()),
                                          int(data.size()), 0) >= ZINT_ERROR)
        return false;
    const zint_vector* vector = symbol->vector;
    if (!vector || vector->width <= 0)
        return false;
    // zint's vector measures a module as two units times its scale; only the horizontal
    // placement of the bars is taken from it.
    const double scale = moduleWidth / (2.0 * symbol->scale);
    // save and restore give the caller's pen and brush back unchanged.
    painter.save();
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::black);
    for (const zint_vector_rect* r = vector->rectangles; r; r = r->next)
        if (r->colour <= 0 || r->colour == 7)
            painter.drawRect(QRectF(bars.left() + r->x * scale, bars.top(), r->width * scale, bars.height()));
    painter.restore();
    return true;
}

} // namespace BarcodePainter
