#include "Calibration.h"

#include "AppError.h"
#include "Database.h"
#include "DbTransaction.h"

#include <cmath>

QTransform Calibration::Transform(double dpi) const {
    QTransform t;
    t.translate(dxMm / 25.4 * dpi, dyMm / 25.4 * dpi);
    t.scale(sxPercent / 100.0, syPercent / 100.0);
    return t;
}

QString Calibration::Problem() const {
    auto inRange = [](double v, double lo, double hi) { return std::isfinite(v) && v >= lo && v <= hi; };
    if (!inRange(dxMm, -50, 50) || !inRange(dyMm, -50, 50))
        return QStringLiteral("偏移必须在 -50 到 50 毫米之间");
    if (!inRange(sxPercent, 90, 110) || !inRange(syPercent, 90, 110))
        return QStringLiteral("缩放必须在 90% 到 110% 之间");
    return {};
}

Calibration Calibration::Rounded() const {
    auto tenth = [](double v) { return std::round(v * 10) / 10; };
    return {tenth(dxMm), tenth(dyMm), tenth(sxPercent), tenth(syPercent)};
}

Calibration Calibration::Load(QSqlDatabase db, const QString& printer, int templateId) {
    QSqlQuery q = Database::Run(
        db, QStringLiteral("select DX, DY, SX, SY from PrinterCalibrations where Printer=? and ModelID=?"),
        {printer, templateId});
    if (!q.next())
        return {};
    return {q.value(0).toDouble(), q.value(1).toDouble(), q.value(2).toDouble(), q.value(3).toDouble()};
}

QStringList Calibration::KnownPrinters(QSqlDatabase db) {
    QStringList printers;
    QSqlQuery q = Database::Run(
        db, QStringLiteral("select distinct Printer from PrinterCalibrations order by Printer"));
    while (q.next())
        printers.append(q.value(0).toString());
    return printers;
}

void Calibration::Save(QSqlDatabase db, const QString& printer, int templateId,
                       const Calibration& calibration) {
    const Calibration c = calibration.Rounded();
    if (const QString problem = c.Problem(); !problem.isEmpty())
        throw AppError(problem);
    DbTransaction tx(db);
    Database::Run(db, QStringLiteral("delete from PrinterCalibrations where Printer=? and ModelID=?"),
                  {printer, templateId});
    Database::Run(
        db,
        QStringLiteral(
            "insert into PrinterCalibrations (Printer, ModelID, DX, DY, SX, SY) values (?, ?, ?, ?, ?, ?)"),
        {printer, templateId, c.dxMm, c.dyMm, c.sxPercent, c.syPercent});
    tx.Commit();
}

Calibration Calibration::FromMeasured(QPointF a, QPointF b, QPointF ma, QPointF mb) {
    Calibration c;
    if (b.x() != a.x())
        c.sxPercent = (mb.x() - ma.x()) / (b.x() - a.x()) * 100;
    if (b.y() != a.y())
        c.syPercent = (mb.y() - ma.y()) / (b.y() - a.y()) * 100;
    c.dxMm = ma.x() - a.x() * c.sxPercent / 100;
    c.dyMm = ma.y() - a.y() * c.syPercent / 100;
    return c.Rounded();
}
