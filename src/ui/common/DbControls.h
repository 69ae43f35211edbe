#pragma once

class MemDataSet;
class QCheckBox;
class QLineEdit;
class QString;

// Data-aware controls: an edit or a check box showing one field of a dataset's current
// record; a change by the user puts the dataset into edit state and writes the field.
namespace DbControls {
void bindLineEdit(QLineEdit* edit, MemDataSet* dataSet, const QString& field);
// The field holds 1 (ticked) or 0.
void bindCheckBox(QCheckBox* box, MemDataSet* dataSet, const QString& field);
// A waybill's tick box: the field holds "√" (ticked) or nothing.
void bindTick(QCheckBox* box, MemDataSet* dataSet, const QString& field);
} // namespace DbControls
