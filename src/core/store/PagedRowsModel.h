#pragma once

#include <QAbstractTableModel>
#include <QColor>
#include <QHash>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlRecord>
#include <QStringList>
#include <QVector>
#include <functional>

// A list of table rows known by their keys, loaded from the table a page at a time as
// the view needs them: the count is exact at once, memory does not grow with the list.
// The column "slt" is a tick column whose ticks are kept by key while the list stands
// (scrolling and paging keep them; a new list starts unticked). A view asking for a row
// whose page is not loaded gets it once the page was read, after the view's paint: a
// statement that fails (a lost shared connection) is told through `failed`, never thrown
// at the view.
class PagedRowsModel : public QAbstractTableModel {
    Q_OBJECT
public:
    static inline const QString TickColumn = QStringLiteral("slt");

    PagedRowsModel(QSqlDatabase db, const QString& table, const QString& keyField, QObject* parent = nullptr);

    void setColumns(const QStringList& fields, const QStringList& titles);
    // Columns computed for each row beside the table's own (ListQuery::ExtraColumns).
    void setExtraColumns(const QString& columns) { m_extraColumns = columns; }
    int columnOf(const QString& field) const;
    // Yes/no columns shown as a read-only tick.
    void setBooleanColumns(const QStringList& fields) { m_boolFields = fields; }
    // A column shown through a mapping of its stored value.
    void setDisplay(const QString& field, std::function<QString(const QVariant&)> show) {
        m_display.insert(field, show);
    }
    // A value as the list shows it: the display text where one is set, "√" or nothing for
    // a ticked or unticked yes/no column, else the stored value.
    QVariant shown(int row, const QString& field) const;
    // A column title with its own background (the columns the tool windows write).
    void setTitleColor(const QString& field, const QColor& color) { m_titleColors.insert(field, color); }
    // The row was changed in the table: its page is read again at once (AppError when it
    // cannot be).
    void rowChanged(int row);
    const QStringList& fields() const { return m_fields; }

    // The rows are the keys the statement answers (its first column), in its order.
    void loadKeys(const QString& sql, const QVariantList& binds);
    void setKeys(QVector<qint64> keys);
    void clear() { setKeys({}); }
    int count() const { return int(m_keys.size()); }
    qint64 keyAt(int row) const { return m_keys.value(row, -1); }
    const QVector<qint64>& keys() const { return m_keys; }
    QSqlRecord record(int row) const;
    QVariant value(int row, const QString& field) const;

    bool ticked(int row) const { return m_ticks.contains(keyAt(row)); }
    void setTicked(int row, bool ticked);
    // Every row of the list ticked, or none.
    void setAllTicked(bool ticked);
    // Rows first..last (either order) take the tick state.
    void setRangeTicked(int first, int last, bool ticked);
    // Ticked keys in list order.
    QVector<qint64> tickedKeys() const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    static constexpr int PageSize = 100;

Q_SIGNALS:
    // Rows could not be read; the list shows them empty until it is loaded again.
    void failed(const QString& message);

private:
    const QList<QSqlRecord>& page(int page) const;
    // The value if its page is loaded; otherwise the page is read soon and nothing is shown.
    QVariant loaded(int row, const QString& field) const;
    void readWanted();

    QSqlDatabase m_db;
    QString m_table;
    QString m_keyField;
    QString m_extraColumns;
    QStringList m_fields;
    QStringList m_titles;
    QStringList m_boolFields;
    QHash<QString, std::function<QString(const QVariant&)>> m_display;
    QHash<QString, QColor> m_titleColors;
    QVector<qint64> m_keys;
    QSet<qint64> m_ticks;
    mutable QHash<int, QList<QSqlRecord>> m_pages;
    mutable QList<int> m_recent; // pages by last use, newest last
    mutable QSet<int> m_wanted;  // pages a view asked for, read after its paint
    bool m_broken = false;       // a read failed: nothing more is read until the list is loaded again
};
