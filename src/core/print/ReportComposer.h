#pragma once

#include "ItemSettings.h"
#include "ReportPage.h"

#include <QSize>

class WaybillTemplate;

// Turns a template's items, as the surface shows them, into the page that is printed:
// the form picture as a background that is never printed, then one object per item.
namespace ReportComposer {

// items in the template's order; an "E" item without a fieldName (not bound) adds nothing.
// Tick boxes are bound to their field, which the caller has set to "√" or "".
// A fixed-text item copying a field of the records shows that field record by record; the
// template's number item, when it is a fixed-text item, shows page.numbers.
ReportPage compose(const WaybillTemplate& model, const QList<ItemSettings>& items, const MemDataSet* dataSet);

// The items of a template as the entry surface shows them, from the template alone: the
// defaults a control takes where its section stores none (the template's font size,
// "Arial", blue text; a tick box in the application's font), and an entry field whose key
// is no field of the records left unbound, as the surface leaves it.
QList<ItemSettings> itemsOf(const WaybillTemplate& model, const MemDataSet* records);

// Every record of `records` as the template prints it, without any control: the page of
// ItemsOf on the template's paper, `numbers` the number each record drew.
ReportPage composeRecords(const WaybillTemplate& model, const MemDataSet* records,
                          const QStringList& numbers = {});
// The print offset in report pixels: Ceil(mm x 3.8).
int offsetPixels(int mm);

} // namespace ReportComposer
