#pragma once

#include "ReportPage.h"

#include <QPointF>

class WaybillTemplate;

// The page a printer is calibrated with: the template's paper with a millimetre grid, 10 mm
// marks along the edges, two labelled crosshairs at known places, and the template's items
// as outlines. Printed without the printer's calibration, so what the ruler shows is the
// printer's own error.
namespace CalibrationSheet {
// The crosshairs, in millimetres from the paper's top left corner.
QPointF CrossA();
QPointF CrossB(const WaybillTemplate& model);
ReportPage Compose(const WaybillTemplate& model);
} // namespace CalibrationSheet
