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
    void AddField(const QString& name, QMetaType::Type type = QMetaType::QString, bool readOnly = false);
    void CopyStructure(const QSqlRecord& record);
    // Structure from a statement such as "select * from Bills where 1=2"; opens the set.
    void CreateFromQuery(QSqlDatabase db, const QString& sql);
    // Structure and every row of a statement; stands on the first row.
    void LoadFromQuery(QSqlDatabase db, const QString& sql, const QVariantList& binds);
    // The other set's structure and rows replace this one's.
    void Assign(const MemDataSet& other);
    // Rows appended at once (values by column position), without the new-record hook;
    // stands on the first row.
    void AppendRows(const QList<QList<QVariant>>& rows);
    void ClearFields();
    void Open();
    void Close();
    bool Active() const { return m_state != State::Inactive; }
    State GetState() const { return m_state; }

    int FieldCount() const { return int(m_fields.size()); }
    const Field& FieldAt(int i) const { return m_fields.at(i); }
    int FieldIndex(const QString& name) const;
    bool HasField(const QString& name) const { return FieldIndex(name) >= 0; }
    void SetReadOnly(const QString& name, bool readOnly);

    // Current record. Unknown field names throw AppError.
    QVariant Value(const QString& name) const;
    QString Text(const QString& name) const { return Value(name).toString(); }
    bool IsNull(const QString& name) const { return Value(name).isNull(); }
    void SetValue(const QString& name, const QVariant& value);
    // The same by column position (a batch filling every column of many records).
    void SetFieldValue(int field, const QVariant& value);
    // Any record, without moving (for views).
    QVariant ValueAt(int row, int field) const;

    int RecordCount() const { return int(m_rows.size()); }
    int CurrentRow() const { return m_current; }
    void SetCurrentRow(int row);
    void First();
    void Next();
    bool Eof() const { return m_eof; }

    void Append();
    void Edit();
    void Post();
    void Cancel();
    void Delete();
    void EmptyDataSet();
    // Views and bound controls reload everything: after changes made with the set's
    // signals blocked (a batch filled at once).
    void Refresh();

    Hook OnNewRecord;
    Hook BeforePost;
    Hook AfterScroll;
    // An empty hook removes the field's hook.
    void SetFieldChangeHook(const QString& name, FieldHook hook);

Q_SIGNALS:
    // A value of the current record changed (typed, set by code, or restored by Cancel).
    void FieldChanged(int row, int field);
    // Rows were added, removed or replaced; views reload.
    void RowsChanged();
    void CurrentChanged(int row);
    void StateChanged();

private:
    void Require(bool condition, const char* what) const;
    int RequireField(const QString& name) const;
    void CheckBrowse();
    void SetState(State s);
    void AddRow(int at);
    void Scrolled();

    // A record keeps only the values that differ from their column's empty value, by
    // column: a waybill fills a few dozen of its hundred and more columns, and a batch
    // holds thousands of them.
    struct Cell {
        int field;
        QVariant value;
    };
    using Row = QList<Cell>;
    QVariant CellOf(const Row& row, int field) const;
    void Put(Row& row, int field, QVariant value) const;
    bool IsEmptyValue(const QVariant& value, int field) const;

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
