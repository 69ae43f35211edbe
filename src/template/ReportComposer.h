#pragma once

#include "ItemSettings.h"
#include "ReportPage.h"

#include <QSize>

class TPFObj;

// Turns a template's items, as the surface shows them, into the page that is printed:
// the form picture as a background that is never printed, then one object per item.
namespace ReportComposer {

// items in surface order; an "E" item without a fieldName (not bound) adds nothing.
// Tick boxes are bound to their field, which the caller has set to "√" or "".
ReportPage Compose(const TPFObj& model, QSize surfacePixels, const QList<ItemSettings>& items,
                   const MemDataSet* dataSet);
// The print offset in report pixels: Ceil(mm x 3.8).
int OffsetPixels(int mm);

} // namespace ReportComposer
