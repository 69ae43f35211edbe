/*
 * Stores and computes a printer's per-template placement correction: an offset in millimetres and
 * a scale in percent. fromMeasured derives the error a printed sheet shows from two crosshairs;
 * corrected takes off the calibration that sheet was printed with; save rounds to tenths, checks
 * the range and writes through CalibrationRows in one transaction; load reads it back. transform
 * turns the values into device pixels for painting.
 */
#include "Calibration.h"

#include "AppError.h"
#include "CalibrationRows.h"
#include "Database.h"
#include "DbTransaction.h"

#include <QStringList>
#include <cmath>

QTransform Calibration::transform(double dpi) const {
    QTransform t;
    // Points are scaled about the page's corner first, then shifted: at 300 dpi an offset of 2.54
    // mm moves 30 device pixels.
    t.translate(dxMm / 25.4 * dpi, dyMm / 25.4 * dpi);
    t.scale(sxPercent / 100.0, syPercent / 100.0);
    return t;
}

Calibration Calibration::corrected(const Calibration& printedWith, QPointF a, QPointF b, QPointF ma,
                                   QPointF mb) {
    const Calibration landed = fromMeasured(a, b, ma, mb);
    if (const QString problem = landed.problem(); !problem.isEmpty())
        throw AppError(QStringLiteral("量出的位置算出的校准值不合理（%1），请重新量一遍。").arg(problem));
    // On paper m = S·(s1·q + d1) + D for the printer's S, D; the new calibration s2, d2
    // makes S·(s2·q + d2) + D = q.
    auto scale = [](double s1, double landedScale) { return s1 * 100.0 / landedScale; };
    auto offset = [](double d1, double s1, double landedOffset, double landedScale) {
        return d1 - landedOffset * s1 / landedScale;
    };
    // Example: printed with dx 0.5 mm and sx 100 %, the sheet landed at dx 0.8 and sx 101, so the
    // new sx = 100·100/101 ≈ 99.01 % and dx = 0.5 − 0.8·100/101 ≈ −0.29 mm. The result is not
    // rounded here; save rounds it.
    return {offset(printedWith.dxMm, printedWith.sxPercent, landed.dxMm, landed.sxPercent),
            offset(printedWith.dyMm, printedWith.syPercent, landed.dyMm, landed.syPercent),
            scale(printedWith.sxPercent, landed.sxPercent), scale(printedWith.syPercent, landed.syPercent)};
}

QString Calibration::describe() const {
    // Rounded first so a residue such as 0.04 mm reads as no movement; the direction word carries
    // the sign, hence abs on the number.
    const Calibration c = rounded();
    QStringList parts;
    auto mm = [](double v) { return QString::number(std::abs(v), 'f', 1); };
    if (c.dxMm != 0)
        parts << QStringLiteral("%1 %2 毫米")
                     .arg(c.dxMm > 0 ? QStringLiteral("右") : QStringLiteral("左"), mm(c.dxMm));
    if (c.dyMm != 0)
        parts << QStringLiteral("%1 %2 毫米")
                     .arg(c.dyMm > 0 ? QStringLiteral("下") : QStringLiteral("上"), mm(c.dyMm));
    if (c.sxPercent != 100)
        parts << QStringLiteral("横向 %1%").arg(QString::number(c.sxPercent, 'f', 1));
    if (c.syPercent != 100)
        parts << QStringLiteral("纵向 %1%").arg(QString::number(c.syPercent, 'f', 1));
    return parts.isEmpty() ? QStringLiteral("不移动，不缩放") : parts.join(QStringLiteral("，"));
}

QString Calibration::problem() const {
    // NaN or infinity fails every range.
    auto inRange = [](double v, double lo, double hi) { return std::isfinite(v) && v >= lo && v <= hi; };
    if (!inRange(dxMm, -50, 50) || !inRange(dyMm, -50, 50))
        return QStringLiteral("偏移必须在 -50 到 50 毫米之间");
    if (!inRange(sxPercent, 90, 110) || !inRange(syPercent, 90, 110))
        return QStringLiteral("缩放必须在 90% 到 110% 之间");
    return {};
}

Calibration Calibration::rounded() const {
    auto tenth = [](double v) { return std::round(v * 10) / 10; };
    return {tenth(dxMm), tenth(dyMm), tenth(sxPercent), tenth(syPercent)};
}

Calibration Calibration::load(QSqlDatabase db, const QString& printer, int templateId) {
    const auto stored = CalibrationRows::read(db, printer, templateId);
    // No stored row gives the identity calibration.
    if (!stored)
        return {};
    // Values in the order save writes them: dx, dy, sx, sy.
    return {(*stored)[0], (*stored)[1], (*stored)[2], (*stored)[3]};
}

QStringList Calibration::knownPrinters(QSqlDatabase db) {
    return CalibrationRows::printers(db);
}

QList<int> Calibration::templatesOf(QSqlDatabase db, const QString& printer) {
    return CalibrationRows::templatesOf(db, printer);
}

void Calibration::save(QSqlDatabase db, const QString& printer, int templateId,
                       const Calibration& calibration) {
    // Rounding happens before the range check, so 110.04 % is kept as 110.0.
    const Calibration c = calibration.rounded();
    if (const QString problem = c.problem(); !problem.isEmpty())
        throw AppError(problem);
    DbTransaction tx(db);
    CalibrationRows::write(db, printer, templateId, {c.dxMm, c.dyMm, c.sxPercent, c.syPercent});
    tx.commit();
}

Calibration Calibration::fromMeasured(QPointF a, QPointF b, QPointF ma, QPointF mb) {
    Calibration c;
    // Crosshairs on one vertical line give no horizontal scale, which then stays 100 %. Example:
    // a.x 20 and b.x 120 measured at 21 and 122 give sx 101 % and dx = 21 − 20·1.01 = 0.8 mm.
    if (b.x() != a.x())
        c.sxPercent = (mb.x() - ma.x()) / (b.x() - a.x()) * 100;
    if (b.y() != a.y())
        c.syPercent = (mb.y() - ma.y()) / (b.y() - a.y()) * 100;
    c.dxMm = ma.x() - a.x() * c.sxPercent / 100;
    c.dyMm = ma.y() - a.y() * c.syPercent / 100;
    return c.rounded();
}
