#pragma once

#include "PdfProbe.h"

#include <QPoint>
#include <QTest>

inline constexpr double PtPerPx = 72.0 / 96.0;

// Each word of a value must start at its object's left edge (plus the text gap) and lie
// within its object vertically (where a value is on the page more than once, one of them).
inline void expectAt(const QList<PdfWord>& words, const QString& text, QPoint reportPx, int page = 0) {
    const double left = reportPx.x() * PtPerPx;
    const double top = reportPx.y() * PtPerPx;
    QStringList seen;
    for (const PdfWord& w : words) {
        if (w.page != page || w.text != text)
            continue;
        if (w.box.left() >= left && w.box.left() <= left + 3 && w.box.top() >= top && w.box.top() <= top + 8)
            return;
        seen << QString("(%1, %2)").arg(w.box.left()).arg(w.box.top());
    }
    QFAIL(qPrintable(QString("%1 not at (%2, %3) pt on page %4; seen at %5")
                         .arg(text)
                         .arg(left)
                         .arg(top)
                         .arg(page)
                         .arg(seen.join(' '))));
}
