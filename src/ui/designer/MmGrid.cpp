/*
 * Draws a dot grid over the design surface, spaced by SurfaceUnits::PixelsPerMm, that lets every
 * mouse event through.
 */
#include "MmGrid.h"
#include "SurfaceUnits.h"

#include <QPainter>

MmGrid::MmGrid(QWidget* surface) : QWidget(surface) {
    setObjectName(QStringLiteral("mmGrid"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setProperty("tag", 99); // not an item: a band never takes it
    setGeometry(surface->rect());
}

void MmGrid::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QColor light(0, 0, 0, 60);
    const QColor strong(0, 0, 160, 140);
    for (int i = 0; i * SurfaceUnits::PixelsPerMm < width(); ++i)
        for (int j = 0; j * SurfaceUnits::PixelsPerMm < height(); ++j) {
            const bool centimetre = i % 10 == 0 && j % 10 == 0;
            // A point is skipped unless both indices are even or one of them lies on a centimetre
            // line: (3, 5) is skipped, (2, 4) and (10, 3) are light, and (20, 30) is strong.
            if (!centimetre && (i % 2 != 0 || j % 2 != 0) && (i % 10 != 0 && j % 10 != 0))
                continue;
            p.setPen(centimetre ? strong : light);
            p.drawPoint(qRound(i * SurfaceUnits::PixelsPerMm), qRound(j * SurfaceUnits::PixelsPerMm));
        }
}
