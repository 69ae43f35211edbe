#pragma once

#include "ReportPage.h"

class QWidget;
class TPFObj;

namespace SurfaceReport {
// The page to print from the entry surface as it stands: fonts, alignment, positions and
// sizes from the controls, values from the dataset record by record. The tick boxes'
// fields of the current record are set to "√" or "" and posted first.
ReportPage ComposeReport(TPFObj& model, QWidget* surface, const MemDataSet* reportData);
} // namespace SurfaceReport
