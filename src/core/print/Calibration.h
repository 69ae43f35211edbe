#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QTransform>

// How one printer puts one template on paper: an offset in tenths of a millimetre (on top
// of the template's own offset) and a scale in tenths of a percent, about the page's top
// left corner. Kept per printer name and template in table PrinterCalibrations, so a
// station can calibrate a printer that is offline or installed elsewhere.
struct Calibration {
    double dxMm = 0;
    double dyMm = 0;
    double sxPercent = 100;
    double syPercent = 100;

    bool isIdentity() const { return dxMm == 0 && dyMm == 0 && sxPercent == 100 && syPercent == 100; }
    // Report pixels to device pixels of a device at that resolution.
    QTransform transform(double dpi) const;
    // Values outside what a printer can be off (offsets beyond ±50 mm, scales beyond
    // 90-110 %): the message; else empty.
    QString problem() const;
    // Rounded to the steps the program keeps (0.1 mm, 0.1 %).
    Calibration rounded() const;

    static Calibration load(QSqlDatabase db, const QString& printer, int templateId);
    // The printers calibrated so far, by name.
    static QStringList knownPrinters(QSqlDatabase db);
    // The templates (IDs) calibrated for that printer, lowest first.
    static QList<int> templatesOf(QSqlDatabase db, const QString& printer);
    // One transaction; throws AppError with Problem() when out of range.
    static void save(QSqlDatabase db, const QString& printer, int templateId, const Calibration& calibration);
    // From two crosshairs printed at nominal positions a and b (mm from the page's corner)
    // and measured on paper at ma and mb.
    static Calibration fromMeasured(QPointF a, QPointF b, QPointF ma, QPointF mb);
    // The calibration that puts the sheet where it is drawn, from the crosshairs measured on
    // a sheet printed with printedWith: the printer's own error is what is left once the
    // calibration it went out with is taken off. AppError when the measures make no sense.
    static Calibration corrected(const Calibration& printedWith, QPointF a, QPointF b, QPointF ma,
                                 QPointF mb);
    // "右 1.5 毫米，上 0.5 毫米，横向 99.0%", or "不移动，不缩放".
    QString describe() const;
};
