#pragma once

#include "Database.h"
#include "MemDataSet.h"
#include "Waybill.h"
#include "WaybillPrint.h"
#include "WaybillTemplate.h"

#include <functional>
#include <memory>

// The open waybill on a template, as the main window holds them, without a window.
struct WaybillFixture {
    WaybillFixture() { doc.prepareDataSet(); }
    void load(int templateId, const QString& name) {
        doc.setTemplate(nullptr, 0, {});
        auto model = std::make_unique<WaybillTemplate>(templateId, Database::instance()->connection());
        model->dataSet = &doc.record();
        doc.setTemplate(std::move(model), templateId, name);
    }
    WaybillTemplate& model() const { return *doc.waybillTemplate(); }
    // The page as the main window prints it: the tick boxes shown spread over a batch,
    // then composed.
    ReportPage compose() {
        doc.spreadTicks();
        return doc.compose();
    }
    // Fills records with a batch shaped like the open waybill: count rows, each given its
    // values by fill(records, row).
    void batch(MemDataSet& records, int count, const std::function<void(MemDataSet&, int)>& fill) const {
        records.assign(doc.record());
        records.emptyDataSet();
        for (int row = 0; row < count; ++row) {
            records.append();
            fill(records, row);
        }
        records.post();
    }
    // The records from the first as one print job the printer took, asked and recorded as
    // the window does; false when the print was refused or its record kept aside.
    bool print(bool saveBill, int count = -1) {
        WaybillPrint print(doc, saveBill);
        if (!print.prepare())
            return false;
        const int records = count < 0 ? doc.record().recordCount() : count;
        return print.starting(0, records, {}) && (print.handing(0, records), print.handed(0, records));
    }
    // The waybill's fixed-text item at that index shows this.
    QString labelText(int item) const {
        for (const auto& [index, text] : doc.labelTexts())
            if (index == item)
                return text;
        return {};
    }

    Waybill doc;
};
