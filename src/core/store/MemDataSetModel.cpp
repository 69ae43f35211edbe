/*
 * Presents a MemDataSet as a flat table model. m_fields maps each view column to a dataset field
 * index, either all fields in order or the list given to setColumns. A rowsChanged from the
 * dataset resets the model, while fieldChanged refreshes one cell when that field is shown. Cell
 * edits go through the dataset's setCurrentRow, edit, setValue and post, so its checks, conversion
 * and hooks apply.
 */
#include "MemDataSetModel.h"

#include "MemDataSet.h"

MemDataSetModel::MemDataSetModel(MemDataSet* dataSet, QObject* parent)
    : QAbstractTableModel(parent), m_ds(dataSet) {
    connect(m_ds, &MemDataSet::rowsChanged, this, &MemDataSetModel::reload);
    // A field that is not shown gives column -1 and no signal.
    connect(m_ds, &MemDataSet::fieldChanged, this, [this](int row, int field) {
        const int col = int(m_fields.indexOf(field));
        if (col >= 0 && row >= 0 && row < rowCount())
            Q_EMIT dataChanged(index(row, col), index(row, col));
    });
    reload();
}

// With no titles set (the default layout), the column list is rebuilt from the current structure,
// so fields added since appear. A chosen column list is kept.
void MemDataSetModel::reload() {
    beginResetModel();
    if (m_titles.isEmpty()) {
        m_fields.clear();
        for (int f = 0; f < m_ds->fieldCount(); ++f)
            m_fields.append(f);
    }
    endResetModel();
}

// An unknown name maps to field -1, which data and flags treat as an empty, non-editable column. A
// missing title falls back to the field name.
void MemDataSetModel::setColumns(const QStringList& fields, const QStringList& titles) {
    beginResetModel();
    m_fields.clear();
    m_titles.clear();
    for (qsizetype i = 0; i < fields.size(); ++i) {
        m_fields.append(m_ds->fieldIndex(fields[i]));
        m_titles.append(i < titles.size() ? titles[i] : fields[i]);
    }
    endResetModel();
}

int MemDataSetModel::columnOf(const QString& field) const {
    return int(m_fields.indexOf(m_ds->fieldIndex(field)));
}

int MemDataSetModel::rowCount(const QModelIndex& parent) const {
    // The QPointer becomes null once the dataset is destroyed, and the model then shows no rows.
    return parent.isValid() || !m_ds ? 0 : m_ds->recordCount();
}

int MemDataSetModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_fields.size());
}

// Yes/no columns answer only the check state, so no "true" or "false" text is drawn beside the
// tick.
QVariant MemDataSetModel::data(const QModelIndex& index, int role) const {
    const int f = index.isValid() ? m_fields.value(index.column(), -1) : -1;
    if (f < 0)
        return {};
    // Yes/no columns show as a tick.
    if (m_ds->fieldAt(f).type == QMetaType::Bool) {
        if (role != Qt::CheckStateRole)
            return {};
        return m_ds->valueAt(index.row(), f).toBool() ? Qt::Checked : Qt::Unchecked;
    }
    if (role != Qt::DisplayRole && role != Qt::EditRole)
        return {};
    return m_ds->valueAt(index.row(), f);
}

// Moving the current row posts any edit pending on another row. An AppError from setCurrentRow,
// edit, setValue or post leaves setData by exception.
bool MemDataSetModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    const int f = m_fields.value(index.column(), -1);
    if (role != Qt::EditRole || f < 0 || m_ds->fieldAt(f).readOnly)
        return false;
    if (m_ds->currentRow() != index.row())
        m_ds->setCurrentRow(index.row());
    m_ds->edit();
    m_ds->setValue(m_ds->fieldAt(f).name, value);
    m_ds->post();
    return true;
}

Qt::ItemFlags MemDataSetModel::flags(const QModelIndex& index) const {
    Qt::ItemFlags fl = QAbstractTableModel::flags(index);
    const int f = m_fields.value(index.column(), -1);
    if (f >= 0 && !m_ds->fieldAt(f).readOnly)
        fl |= Qt::ItemIsEditable;
    return fl;
}

QVariant MemDataSetModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Vertical)
        return section + 1;
    // Titles apply by position; past them, the field name is shown.
    if (section < m_titles.size())
        return m_titles[section];
    const int f = m_fields.value(section, -1);
    return f < 0 ? QVariant() : m_ds->fieldAt(f).name;
}
