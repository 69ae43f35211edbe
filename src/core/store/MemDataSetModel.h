#pragma once

#include <QAbstractTableModel>
#include <QPointer>

class MemDataSet;

// Shows a MemDataSet in a view. Columns are a chosen list of fields (all by default),
// each with its title; editing a cell edits and posts that record.
class MemDataSetModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit MemDataSetModel(MemDataSet* dataSet, QObject* parent = nullptr);

    // Field names shown, in order, with their titles.
    void setColumns(const QStringList& fields, const QStringList& titles);
    // Column of a field name in the view, -1 when not shown.
    int columnOf(const QString& field) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    void reload();

    QPointer<MemDataSet> m_ds;
    QList<int> m_fields; // dataset field index per view column
    QStringList m_titles;
};
