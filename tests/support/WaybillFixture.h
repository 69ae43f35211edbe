#pragma once

#include "EntrySurface.h"
#include "TDM.h"
#include "TPFObj.h"
#include "WaybillDoc.h"

#include <QWidget>
#include <memory>

// The open waybill on a template built in entry mode, as the main window holds them.
struct WaybillFixture {
    WaybillFixture() { doc.PrepareDataSet(); }
    void Load(int modelId, const QString& name)
    {
        model.reset();
        model = std::make_unique<TPFObj>(modelId, DM->ADOCon());
        model->DataSet = &doc.CDS;
        EntrySurface::BuildEntrySurface(*model, &panel, &panel, EntrySurface::Entry);
        doc.TemplateLoaded(model.get(), modelId, name);
    }
    // The page as the main window prints it: the tick boxes posted, then composed.
    ReportPage Compose()
    {
        EntrySurface::PostTicks(*model);
        return doc.Compose();
    }
    template <typename T>
    T* Control(const QString& name) const
    {
        return panel.findChild<T*>(name);
    }

    QWidget panel;
    WaybillDoc doc;
    std::unique_ptr<TPFObj> model;
};
