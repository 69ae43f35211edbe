#pragma once

#include "ColumnMapping.h"
#include "SheetData.h"

#include <QTableWidget>

class QComboBox;

// The column mapping as the import windows show it: one row per workbook column with
// its title, its first values and a box choosing the field it fills ("（不导入）" leaves
// it out).
class ColumnMapView : public QTableWidget {
    Q_OBJECT
public:
    ColumnMapView(QList<ColumnMapping::Target> targets, QWidget* parent = nullptr);

    // The columns and a few of their values; the boxes start at the given keys.
    void setColumns(const QStringList& titles, const QList<SheetRow>& rows, const QStringList& keys);
    QStringList titles() const { return m_titles; }
    QStringList keys() const;
    QComboBox* fieldBox(int column) const;

Q_SIGNALS:
    void keysChanged();

private:
    QList<ColumnMapping::Target> m_targets;
    QStringList m_titles;
};
