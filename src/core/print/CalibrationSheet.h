#pragma once

#include "Calibration.h"
#include "ReportPage.h"

#include <QPointF>

class WaybillTemplate;

// The page a printer is calibrated with: the template's paper with a millimetre grid, 10 mm
// marks along the edges, two labelled crosshairs at known places, and the template's items
// as outlines. Printed with the calibration it checks, which it names, so a sheet that lands
// right shows the calibration is right.
namespace CalibrationSheet {
// The crosshairs, in millimetres from the paper's top left corner.
QPointF crossA();
QPointF crossB(const WaybillTemplate& model);
// printer: the name the calibration is kept for, shown on the sheet with it.
ReportPage compose(const WaybillTemplate& model, const Calibration& applied = {},
                   const QString& printer = {});
} // namespace CalibrationSheet
