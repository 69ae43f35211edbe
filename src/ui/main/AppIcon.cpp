/*
 * Paints the program icon with QPainter into transparent premultiplied ARGB images, drawn on a 64
 * by 64 grid that is scaled to the requested size, and collects one pixmap per listed size into a
 * QIcon. Each size is drawn separately, so all of them show the same picture except for how dense
 * the barcode is.
 */
#include "AppIcon.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <cmath>

namespace AppIcon {

const QList<int>& sizes() {
    static const QList<int> sizes{16, 22, 24, 32, 48, 64, 128, 256, 512};
    return sizes;
}

QImage draw(int size) {
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // For example, size 16 scales by 0.25, so the 60-unit tile comes out 15 pixels wide.
    p.scale(size / 64.0, size / 64.0); // drawn on a 64 x 64 grid
    // The tile.
    QLinearGradient blue(0, 0, 0, 64);
    blue.setColorAt(0, QColor(0x1e, 0x88, 0xe5));
    blue.setColorAt(1, QColor(0x0d, 0x47, 0xa1));
    p.setPen(Qt::NoPen);
    p.setBrush(blue);
    p.drawRoundedRect(QRectF(2, 2, 60, 60), 12, 12);
    // The waybill, a little turned, with a shadow and a folded corner.
    p.translate(32, 33);
    p.rotate(-8);
    const QRectF sheet(-17, -22, 34, 44);
    p.setBrush(QColor(0, 0, 0, 60));
    // The shadow is the sheet shifted 1.5 right and 2 down in translucent black, drawn first so
    // the paper covers most of it.
    p.drawRoundedRect(sheet.translated(1.5, 2), 2, 2);
    QPainterPath paper;
    // The outline cuts 8 units off the top-right corner; the polygon below fills that cut as the
    // folded flap.
    paper.moveTo(sheet.topLeft());
    paper.lineTo(sheet.right() - 8, sheet.top());
    paper.lineTo(sheet.right(), sheet.top() + 8);
    paper.lineTo(sheet.bottomRight());
    paper.lineTo(sheet.bottomLeft());
    paper.closeSubpath();
    p.setBrush(QColor(0xfd, 0xfd, 0xf8));
    p.drawPath(paper);
    p.setBrush(QColor(0xd0, 0xd4, 0xdc));
    p.drawPolygon(QPolygonF{QPointF(sheet.right() - 8, sheet.top()),
                            QPointF(sheet.right() - 8, sheet.top() + 8),
                            QPointF(sheet.right(), sheet.top() + 8)});
    // The carrier's band.
    p.setBrush(QColor(0xff, 0x8f, 0x00));
    p.drawRect(QRectF(sheet.left(), sheet.top() + 3, 25, 6));
    // Address lines.
    p.setBrush(QColor(0x5f, 0x6b, 0x7a));
    for (int i = 0; i < 3; ++i)
        p.drawRect(QRectF(sheet.left() + 4, sheet.top() + 14 + i * 5.5, i == 2 ? 16 : 26, 2.4));
    // The barcode: wide and narrow bars, fewer at small sizes so they stay apart.
    p.setBrush(QColor(0x10, 0x10, 0x10));
    // Below 32 pixels the bar pitch doubles from 2 to 4 units.
    const double step = size < 32 ? 4.0 : 2.0;
    double x = sheet.left() + 4;
    // Bars run from x = -13 until x reaches 13: 13 bars at pitch 2, or 7 at pitch 4 (-13, -9, ...,
    // 11). Every third bar, starting with the first, is wide (0.9 of the pitch); the rest are
    // 0.45.
    for (int i = 0; x < sheet.right() - 4; ++i) {
        const double width = (i % 3 == 0) ? step * 0.9 : step * 0.45;
        // Bars are 9 units tall and end 4 units above the sheet's bottom edge.
        p.drawRect(QRectF(x, sheet.bottom() - 13, width, 9));
        x += step;
    }
    return image;
}

QIcon icon() {
    QIcon icon;
    for (int size : sizes())
        icon.addPixmap(QPixmap::fromImage(draw(size)));
    return icon;
}

} // namespace AppIcon
