/*
 * Collects the settings of each template item whose control is a widget with a zero tag, and
 * composes the printed page from them against the report data.
 */
#include "SurfaceReport.h"

#include "EntrySurface.h"
#include "FieldEdit.h"
#include "MemDataSet.h"
#include "ReportComposer.h"
#include "TItemObj.h"
#include "TPFObj.h"

#include <QCheckBox>

namespace SurfaceReport {

ReportPage ComposeReport(TPFObj& model, QWidget* surface, const MemDataSet* reportData)
{
    QList<ItemSettings> items;
    for (const TItemObj* item : model.Items) {
        auto* control = qobject_cast<QWidget*>(item->Control.data());
        if (!control || control->property("tag").toInt() != 0)
            continue;
        ItemSettings s = EntrySurface::SettingsOf(*item, control->objectName());
        // Tick boxes write their state into their field of the current record before composing.
        if (auto* box = qobject_cast<QCheckBox*>(control); box && model.DataSet && model.DataSet->HasField(s.fieldName)) {
            model.DataSet->Edit();
            model.DataSet->SetValue(s.fieldName, box->isChecked() ? QStringLiteral("√") : QString());
            model.DataSet->Post();
        } else if (auto* edit = qobject_cast<FieldEdit*>(control); edit && !edit->IsBound()) {
            // Clearing the field name makes the composer drop the unbound edit.
            s.fieldName.clear();
        }
        items.append(s);
    }
    return ReportComposer::Compose(model, surface->size(), items, reportData);
}

} // namespace SurfaceReport
