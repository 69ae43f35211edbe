/*
 * Binds line edits and check boxes to one field of a MemDataSet in both directions. follow reloads
 * a widget from the current record whenever the field, the record or the rows change. The widget's
 * user signal writes back through edit() and setValue inside Guarded::run, so a rejected write is
 * reported rather than thrown into Qt. Each reload compares before it sets, which stops a write
 * from echoing back.
 */
#include "DbControls.h"

#include "Guarded.h"
#include "MemDataSet.h"

#include <QCheckBox>
#include <QLineEdit>

namespace DbControls {

namespace {
// Reloads the control whenever the field, the current record or the rows change. The
// field is looked up when it changes, not when bound: a dataset may get its columns later.
template <typename Load> void follow(QObject* control, MemDataSet* ds, const QString& field, Load load) {
    // Each connection uses the control as its context, so it ends when the control is destroyed.
    QObject::connect(ds, &MemDataSet::fieldChanged, control, [ds, field, load](int, int f) {
        if (f == ds->fieldIndex(field))
            load();
    });
    QObject::connect(ds, &MemDataSet::currentChanged, control, load);
    QObject::connect(ds, &MemDataSet::rowsChanged, control, load);
    load();
}
} // namespace

void bindLineEdit(QLineEdit* edit, MemDataSet* ds, const QString& field) {
    follow(edit, ds, field, [edit, ds, field] {
        // With no records, or without such a field, the edit shows empty text instead of reading
        // the dataset.
        const QString text = ds->recordCount() > 0 && ds->hasField(field) ? ds->text(field) : QString();
        // When the user's own write comes back through fieldChanged, the texts already match and
        // the edit is left untouched.
        if (edit->text() != text)
            edit->setText(text);
    });
    // textEdited fires only for the user's typing, not for setText, so a reload never writes the
    // field back.
    QObject::connect(edit, &QLineEdit::textEdited, edit, [ds, field](const QString& text) {
        Guarded::run([&] {
            ds->edit();
            ds->setValue(field, text);
        });
    });
}

void bindCheckBox(QCheckBox* box, MemDataSet* ds, const QString& field) {
    follow(box, ds, field, [box, ds, field] {
        const bool on = ds->recordCount() > 0 && ds->hasField(field) && ds->value(field).toInt() != 0;
        if (box->isChecked() != on)
            box->setChecked(on);
    });
    // clicked fires only on user action, not on setChecked, so reloads do not write back.
    QObject::connect(box, &QCheckBox::clicked, box, [ds, field](bool checked) {
        Guarded::run([&] {
            ds->edit();
            ds->setValue(field, checked ? 1 : 0);
        });
    });
}

void bindTick(QCheckBox* box, MemDataSet* ds, const QString& field) {
    static const QString tick = QStringLiteral("√");
    follow(box, ds, field, [box, ds, field] {
        const bool on = ds->recordCount() > 0 && ds->hasField(field) && ds->text(field) == tick;
        if (box->isChecked() != on)
            box->setChecked(on);
    });
    // toggled also fires on the load's setChecked, so the guard drops it: if the load ticks the
    // box because the field holds "√", toggled(true) finds the field already matching and returns.
    QObject::connect(box, &QCheckBox::toggled, box, [ds, field](bool checked) {
        if (ds->recordCount() == 0 || !ds->hasField(field) || (ds->text(field) == tick) == checked)
            return;
        Guarded::run([&] {
            ds->edit();
            ds->setValue(field, checked ? tick : QString());
        });
    });
}

} // namespace DbControls
