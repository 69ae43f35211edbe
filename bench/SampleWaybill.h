#pragma once

#include "Database.h"
#include "EntryView.h"
#include "SampleTemplate.h"
#include "Waybill.h"
#include "WaybillTemplate.h"

#include <QWidget>

// The sample template loaded as the main window loads it (model, entry surface, one empty
// waybill), for the figures that fill and print batches of it. Needs an open data store.
class SampleWaybill {
public:
    SampleWaybill() {
        const int id = Database::instance()
                           ->scalar("select ID from Model where MDName=?", {SampleTemplate::Name})
                           .toInt();
        m_doc.prepareDataSet();
        m_view.follow(m_doc);
        auto model = std::make_unique<WaybillTemplate>(id, Database::instance()->connection());
        model->dataSet = &m_doc.record();
        m_doc.setTemplate(std::move(model), id, SampleTemplate::Name);
        m_doc.newEmpty();
    }
    SampleWaybill(const SampleWaybill&) = delete;
    SampleWaybill& operator=(const SampleWaybill&) = delete;

    Waybill& doc() { return m_doc; }
    WaybillTemplate& model() { return *m_doc.waybillTemplate(); }
    QWidget* panel() { return &m_panel; }

    // `count` copies of the open waybill's first record, each changed by `vary`.
    QList<QList<QVariant>> records(int count, const std::function<void(QList<QVariant>&, int)>& vary) const {
        QList<QVariant> first;
        for (int f = 0; f < m_doc.record().fieldCount(); ++f)
            first.append(m_doc.record().valueAt(0, f));
        QList<QList<QVariant>> records;
        records.reserve(count);
        for (int i = 0; i < count; ++i) {
            records.append(first);
            vary(records.last(), i);
        }
        return records;
    }

private:
    // Declared so that the waybill and its template go before the view they are shown in.
    QWidget m_panel;
    EntryView m_view{&m_panel, EntryView::Mode::Entry};
    Waybill m_doc;
};
