#include "DbControls.h"

#include "Guarded.h"
#include "MemDataSet.h"

#include <QCheckBox>
#include <QLineEdit>

namespace DbControls {

namespace {
// Reloads the control whenever the field, the current record or the rows change. The
// field is looked up when it changes, not when bound: a dataset may get its columns later.
template <typename Load> void Follow(QObject* control, MemDataSet* ds, const QString& field, Load load) {
    QObject::connect(ds, &MemDataSet::FieldChanged, control, [ds, field, load](int, int f) {
        if (f == ds->FieldIndex(field))
            load();
    });
    QObject::connect(ds, &MemDataSet::CurrentChanged, control, load);
    QObject::connect(ds, &MemDataSet::RowsChanged, control, load);
    load();
}
} // namespace

void BindLineEdit(QLineEdit* edit, MemDataSet* ds, const QString& field) {
    Follow(edit, ds, field, [edit, ds, field] {
        const QString text = ds->RecordCount() > 0 && ds->HasField(field) ? ds->Text(field) : QString();
        if (edit->text() != text)
            edit->setText(text);
    });
    QObject::connect(edit, &QLineEdit::textEdited, edit, [ds, field](const QString& text) {
        Guarded::Run([&] {
            ds->Edit();
            ds->SetValue(field, text);
        });
    });
}

void BindCheckBox(QCheckBox* box, MemDataSet* ds, const QString& field) {
    Follow(box, ds, field, [box, ds, field] {
        const bool on = ds->RecordCount() > 0 && ds->HasField(field) && ds->Value(field).toInt() != 0;
        if (box->isChecked() != on)
            box->setChecked(on);
    });
    QObject::connect(box, &QCheckBox::clicked, box, [ds, field](bool checked) {
        Guarded::Run([&] {
            ds->Edit();
            ds->SetValue(field, checked ? 1 : 0);
        });
    });
}

void BindTick(QCheckBox* box, MemDataSet* ds, const QString& field) {
    static const QString tick = QStringLiteral("√");
    Follow(box, ds, field, [box, ds, field] {
        const bool on = ds->RecordCount() > 0 && ds->HasField(field) && ds->Text(field) == tick;
        if (box->isChecked() != on)
            box->setChecked(on);
    });
    QObject::connect(box, &QCheckBox::toggled, box, [ds, field](bool checked) {
        if (ds->RecordCount() == 0 || !ds->HasField(field) || (ds->Text(field) == tick) == checked)
            return;
        Guarded::Run([&] {
            ds->Edit();
            ds->SetValue(field, checked ? tick : QString());
        });
    });
}

} // namespace DbControls
