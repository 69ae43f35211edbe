#pragma once

#include <QHash>
#include <QList>
#include <QMetaType>
#include <QObject>
#include <QSqlDatabase>
#include <QSqlRecord>
#include <QVariant>
#include <functional>

// An in-memory table with a current record, as the windows use for the open waybill,
// the batch receivers and picked contacts. Field names are matched without case.
// Values are changed only in Edit or Insert state; moving to another record posts.
class MemDataSet : public QObject {
    Q_OBJECT
public:
    enum class State { Inactive, Browse, Edit, Insert };
    struct Field {
        QString name;
        QMetaType::Type type = QMetaType::QString;
        bool readOnly = false;
    };
    using Hook = std::function<void(MemDataSet&)>;
    using FieldHook = std::function<void(MemDataSet&, const QString& field)>;

    explicit MemDataSet(QObject* parent = nullptr);

    // Structure (before Open).
    void addField(const QString& name, QMetaType::Type type = QMetaType::QString, bool readOnly = false);
    void copyStructure(const QSqlRecord& record);
    // Structure from a statement such as "select * from Bills where 1=2"; opens the set.
    void createFromQuery(QSqlDatabase db, const QString& sql);
    // Structure and every row of a statement; stands on the first row.
    void loadFromQuery(QSqlDatabase db, const QString& sql, const QVariantList& binds);
    // The other set's structure and rows replace this one's.
    void assign(const MemDataSet& other);
    // Rows appended at once (values by column position), without the new-record hook;
    // stands on the first row.
    void appendRows(const QList<QList<QVariant>>& rows);
    void clearFields();
    void open();
    void close();
    bool active() const { return m_state != State::Inactive; }
    State getState() const { return m_state; }

    int fieldCount() const { return int(m_fields.size()); }
    const Field& fieldAt(int i) const { return m_fields.at(i); }
    int fieldIndex(const QString& name) const;
    bool hasField(const QString& name) const { return fieldIndex(name) >= 0; }
    void setReadOnly(const QString& name, bool readOnly);

    // Current record. Unknown field names throw AppError.
    QVariant value(const QString& name) const;
    QString text(const QString& name) const { return value(name).toString(); }
    bool isNull(const QString& name) const { return value(name).isNull(); }
    void setValue(const QString& name, const QVariant& value);
    // The same by column position (a batch filling every column of many records).
    void setFieldValue(int field, const QVariant& value);
    // Any record, without moving (for views).
    QVariant valueAt(int row, int field) const;

    int recordCount() const { return int(m_rows.size()); }
    int currentRow() const { return m_current; }
    void setCurrentRow(int row);
    void first();
    void next();
    bool eof() const { return m_eof; }

    void append();
    void edit();
    void post();
    void cancel();
    void deleteCurrent();
    void emptyDataSet();
    // Views and bound controls reload everything: after changes made with the set's
    // signals blocked (a batch filled at once).
    void refresh();

    Hook onNewRecord;
    Hook beforePost;
    Hook afterScroll;
    // An empty hook removes the field's hook.
    void setFieldChangeHook(const QString& name, FieldHook hook);

Q_SIGNALS:
    // A value of the current record changed (typed, set by code, or restored by Cancel).
    void fieldChanged(int row, int field);
    // Rows were added, removed or replaced; views reload.
    void rowsChanged();
    void currentChanged(int row);
    void stateChanged();

private:
    void require(bool condition, const char* what) const;
    int requireField(const QString& name) const;
    void checkBrowse();
    void setState(State s);
    void addRow(int at);
    void scrolled();

    // A record keeps only the values that differ from their column's empty value, by
    // column: a waybill fills a few dozen of its hundred and more columns, and a batch
    // holds thousands of them.
    struct Cell {
        int field;
        QVariant value;
    };
    using Row = QList<Cell>;
    QVariant cellOf(const Row& row, int field) const;
    void put(Row& row, int field, QVariant value) const;
    bool isEmptyValue(const QVariant& value, int field) const;

    QList<Field> m_fields;
    QList<QVariant> m_empty;     // each column's empty value
    QHash<QString, int> m_index; // lower-case name -> column
    QHash<QString, int> m_exact; // name as added -> column
    QHash<int, FieldHook> m_fieldHooks;
    QList<Row> m_rows;
    Row m_backup; // the record as it was before Edit
    int m_current = -1;
    bool m_eof = true;
    State m_state = State::Inactive;
};
