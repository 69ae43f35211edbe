#include "MemDataSet.h"

#include "AppError.h"
#include "Database.h"
#include "Schema.h"

#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <algorithm>

MemDataSet::MemDataSet(QObject* parent) : QObject(parent) {}

void MemDataSet::Require(bool condition, const char* what) const {
    if (!condition)
        throw AppError(QStringLiteral("数据集错误：%1").arg(QLatin1String(what)));
}

void MemDataSet::AddField(const QString& name, QMetaType::Type type, bool readOnly) {
    Require(m_state == State::Inactive, "cannot change the structure of an open dataset");
    m_index.insert(name.toLower(), int(m_fields.size()));
    m_exact.insert(name, int(m_fields.size()));
    m_fields.append(Field{name, type, readOnly});
    m_empty.append(QVariant(QMetaType(type)));
}

bool MemDataSet::IsEmptyValue(const QVariant& value, int field) const {
    // Only a null without a value: a value set to 0 or to a null text is written as set.
    return value.isNull() && (!value.isValid() || value.metaType() == m_empty.at(field).metaType());
}

QVariant MemDataSet::CellOf(const Row& row, int field) const {
    const auto at =
        std::lower_bound(row.cbegin(), row.cend(), field, [](const Cell& c, int f) { return c.field < f; });
    return at != row.cend() && at->field == field ? at->value : m_empty.at(field);
}

void MemDataSet::Put(Row& row, int field, QVariant value) const {
    const auto at =
        std::lower_bound(row.begin(), row.end(), field, [](const Cell& c, int f) { return c.field < f; });
    const bool present = at != row.end() && at->field == field;
    if (IsEmptyValue(value, field)) {
        if (present)
            row.erase(at);
    } else if (present) {
        at->value = std::move(value);
    } else {
        row.insert(at, Cell{field, std::move(value)});
    }
}

void MemDataSet::CopyStructure(const QSqlRecord& record) {
    ClearFields();
    for (int i = 0; i < record.count(); ++i) {
        const QMetaType::Type t = QMetaType::Type(record.field(i).metaType().id());
        AddField(Schema::CanonicalName(record.fieldName(i)),
                 t == QMetaType::UnknownType ? QMetaType::QString : t);
    }
}

void MemDataSet::CreateFromQuery(QSqlDatabase db, const QString& sql) {
    QSqlQuery q = Database::Run(db, sql);
    Close();
    CopyStructure(q.record());
    Open();
}

void MemDataSet::LoadFromQuery(QSqlDatabase db, const QString& sql, const QVariantList& binds) {
    QSqlQuery q = Database::Run(db, sql, binds);
    Close();
    CopyStructure(q.record());
    Open();
    while (q.next()) {
        Row row;
        for (int f = 0; f < m_fields.size(); ++f)
            Put(row, f, q.value(f));
        m_rows.append(row);
    }
    m_current = m_rows.isEmpty() ? -1 : 0;
    m_eof = m_rows.isEmpty();
    Q_EMIT RowsChanged();
    Q_EMIT CurrentChanged(m_current);
}

void MemDataSet::Assign(const MemDataSet& other) {
    ClearFields();
    for (const Field& f : other.m_fields)
        AddField(f.name, f.type, f.readOnly);
    Open();
    m_rows = other.m_rows;
    m_current = m_rows.isEmpty() ? -1 : 0;
    m_eof = m_rows.isEmpty();
    Q_EMIT RowsChanged();
    Q_EMIT CurrentChanged(m_current);
}

void MemDataSet::AppendRows(const QList<QList<QVariant>>& rows) {
    CheckBrowse();
    for (const QList<QVariant>& values : rows) {
        Row row;
        for (int f = 0; f < std::min(int(values.size()), FieldCount()); ++f) {
            QVariant v = values[f];
            if (!v.isNull() && v.metaType().id() != m_fields[f].type)
                v.convert(QMetaType(m_fields[f].type));
            Put(row, f, std::move(v));
        }
        m_rows.append(row);
    }
    m_current = m_rows.isEmpty() ? -1 : 0;
    m_eof = m_rows.isEmpty();
    Q_EMIT RowsChanged();
    Q_EMIT CurrentChanged(m_current);
}

void MemDataSet::ClearFields() {
    Close();
    m_fields.clear();
    m_empty.clear();
    m_index.clear();
    m_exact.clear();
    m_fieldHooks.clear();
}

void MemDataSet::Open() {
    if (Active())
        return;
    m_rows.clear();
    m_current = -1;
    m_eof = true;
    SetState(State::Browse);
    Q_EMIT RowsChanged();
}

void MemDataSet::Close() {
    if (!Active())
        return;
    m_rows.clear();
    m_current = -1;
    SetState(State::Inactive);
    Q_EMIT RowsChanged();
}

int MemDataSet::FieldIndex(const QString& name) const {
    // Most callers spell a field as it was added; only the others pay for folding case.
    if (const auto exact = m_exact.constFind(name); exact != m_exact.constEnd())
        return *exact;
    return m_index.value(name.toLower(), -1);
}

int MemDataSet::RequireField(const QString& name) const {
    const int i = FieldIndex(name);
    if (i < 0)
        throw AppError(QStringLiteral("数据集中没有字段 %1").arg(name));
    return i;
}

void MemDataSet::SetReadOnly(const QString& name, bool readOnly) {
    m_fields[RequireField(name)].readOnly = readOnly;
}

QVariant MemDataSet::Value(const QString& name) const {
    const int f = RequireField(name);
    return m_current < 0 ? QVariant() : CellOf(m_rows.at(m_current), f);
}

QVariant MemDataSet::ValueAt(int row, int field) const {
    Require(field >= 0 && field < FieldCount(), "no such field");
    return CellOf(m_rows.at(row), field);
}

void MemDataSet::SetValue(const QString& name, const QVariant& value) {
    SetFieldValue(RequireField(name), value);
}

void MemDataSet::SetFieldValue(int f, const QVariant& value) {
    Require(f >= 0 && f < m_fields.size(), "no such field");
    Require(m_state == State::Edit || m_state == State::Insert, "dataset not in edit or insert mode");
    if (m_fields[f].readOnly)
        throw AppError(QStringLiteral("字段 %1 不能修改").arg(m_fields[f].name));
    QVariant v = value;
    if (!v.isNull() && v.metaType().id() != m_fields[f].type)
        v.convert(QMetaType(m_fields[f].type));
    Put(m_rows[m_current], f, std::move(v));
    Q_EMIT FieldChanged(m_current, f);
    if (const auto hook = m_fieldHooks.constFind(f); hook != m_fieldHooks.constEnd())
        (*hook)(*this, m_fields[f].name);
}

void MemDataSet::SetFieldChangeHook(const QString& name, FieldHook hook) {
    const int f = RequireField(name);
    if (hook)
        m_fieldHooks.insert(f, std::move(hook));
    else
        m_fieldHooks.remove(f);
}

void MemDataSet::SetState(State s) {
    if (m_state == s)
        return;
    m_state = s;
    Q_EMIT StateChanged();
}

void MemDataSet::CheckBrowse() {
    Require(Active(), "dataset is closed");
    if (m_state == State::Edit || m_state == State::Insert)
        Post();
}

void MemDataSet::Scrolled() {
    Q_EMIT CurrentChanged(m_current);
    if (AfterScroll)
        AfterScroll(*this);
}

void MemDataSet::SetCurrentRow(int row) {
    CheckBrowse();
    Require(row >= 0 && row < RecordCount(), "record out of range");
    m_current = row;
    m_eof = false;
    Scrolled();
}

void MemDataSet::First() {
    CheckBrowse();
    m_current = m_rows.isEmpty() ? -1 : 0;
    m_eof = m_rows.isEmpty();
    Scrolled();
}

void MemDataSet::Next() {
    CheckBrowse();
    if (m_current + 1 < RecordCount()) {
        ++m_current;
        Scrolled();
    } else {
        m_eof = true;
    }
}

void MemDataSet::AddRow(int at) {
    CheckBrowse();
    m_rows.insert(at, Row());
    m_current = at;
    m_eof = false;
    SetState(State::Insert);
    Q_EMIT RowsChanged();
    Q_EMIT CurrentChanged(m_current);
    if (OnNewRecord)
        OnNewRecord(*this);
}

void MemDataSet::Append() {
    AddRow(RecordCount());
}

void MemDataSet::Edit() {
    Require(Active(), "dataset is closed");
    if (m_state == State::Edit || m_state == State::Insert)
        return;
    if (m_current < 0) {
        Append();
        return;
    }
    m_backup = m_rows.at(m_current);
    SetState(State::Edit);
}

void MemDataSet::Post() {
    if (m_state != State::Edit && m_state != State::Insert)
        return;
    if (BeforePost)
        BeforePost(*this);
    m_backup.clear();
    SetState(State::Browse);
}

void MemDataSet::Cancel() {
    if (m_state == State::Insert) {
        m_rows.removeAt(m_current);
        m_current = std::min(m_current, int(m_rows.size()) - 1);
        SetState(State::Browse);
        Q_EMIT RowsChanged();
        Scrolled();
    } else if (m_state == State::Edit) {
        m_rows[m_current] = m_backup;
        m_backup.clear();
        SetState(State::Browse);
        for (int f = 0; f < FieldCount(); ++f)
            Q_EMIT FieldChanged(m_current, f);
    }
}

void MemDataSet::Delete() {
    Require(Active() && m_current >= 0, "no record to delete");
    if (m_state == State::Insert) {
        Cancel();
        return;
    }
    SetState(State::Browse);
    m_rows.removeAt(m_current);
    m_current = std::min(m_current, int(m_rows.size()) - 1);
    m_eof = m_rows.isEmpty();
    Q_EMIT RowsChanged();
    Scrolled();
}

void MemDataSet::EmptyDataSet() {
    Require(Active(), "dataset is closed");
    m_rows.clear();
    m_backup.clear();
    m_current = -1;
    m_eof = true;
    SetState(State::Browse);
    Q_EMIT RowsChanged();
    Scrolled();
}

void MemDataSet::Refresh() {
    Q_EMIT RowsChanged();
    Q_EMIT CurrentChanged(m_current);
}
