#pragma once

#include "Database.h"
#include "EntrySurface.h"
#include "MemDataSet.h"
#include "Waybill.h"
#include "WaybillPrint.h"
#include "WaybillTemplate.h"

#include <QWidget>
#include <functional>
#include <memory>

// The open waybill on a template built in entry mode, as the main window holds them.
struct WaybillFixture {
    WaybillFixture() {
        doc.PrepareDataSet();
        QObject::connect(&doc, &Waybill::LabelsChanged, &panel, [this] {
            if (WaybillTemplate* model = doc.Template())
                EntrySurface::ShowLabelTexts(*model, doc.LabelTexts());
        });
    }
    void Load(int templateId, const QString& name) {
        doc.SetTemplate(nullptr, 0, {});
        auto model = std::make_unique<WaybillTemplate>(templateId, Database::Instance()->Connection());
        model->DataSet = &doc.record();
        EntrySurface::BuildEntrySurface(*model, &panel, &panel, EntrySurface::Entry);
        doc.SetTemplate(std::move(model), templateId, name);
        EntrySurface::MarkNumberFields(*doc.Template(), doc.NumberField());
    }
    WaybillTemplate& Model() const { return *doc.Template(); }
    // The page as the main window prints it: the tick boxes shown spread over a batch,
    // then composed.
    ReportPage Compose() {
        doc.SpreadTicks();
        return doc.Compose();
    }
    // Fills records with a batch shaped like the open waybill: count rows, each given its
    // values by fill(records, row).
    void Batch(MemDataSet& records, int count, const std::function<void(MemDataSet&, int)>& fill) const {
        records.Assign(doc.record());
        records.EmptyDataSet();
        for (int row = 0; row < count; ++row) {
            records.Append();
            fill(records, row);
        }
        records.Post();
    }
    // The records from the first as one print job the printer took, asked and recorded as
    // the window does; false when the print was refused or its record kept aside.
    bool Print(bool saveBill, int count = -1) {
        WaybillPrint print(doc, saveBill);
        if (!print.Prepare())
            return false;
        const int records = count < 0 ? doc.record().RecordCount() : count;
        return print.Starting(0, records) && (print.Handing(0, records), print.Handed(0, records));
    }
    template <typename T> T* Control(const QString& name) const { return panel.findChild<T*>(name); }

    QWidget panel;
    Waybill doc;
};
