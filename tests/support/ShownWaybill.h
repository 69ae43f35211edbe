#pragma once

#include "EntryView.h"
#include "WaybillFixture.h"

#include <QWidget>

// The open waybill shown in an entry view, as the main window shows it.
struct ShownWaybill : WaybillFixture {
    ShownWaybill() { view.follow(doc); }
    template <typename T> T* control(const QString& name) const { return panel.findChild<T*>(name); }

    QWidget panel;
    EntryView view{&panel, EntryView::Mode::Entry};
};
