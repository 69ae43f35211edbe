/*
 * Keeps an in-memory table as sparse rows plus a current-row index and a state machine of
 * Inactive, Browse, Edit and Insert. The structure is built while inactive, through addField,
 * copyStructure, a query or another set, and open() then switches to Browse. Each row stores only
 * the cells that differ from their column's typed null, sorted by field index, and cellOf and put
 * search them by binary search. Every move and every added row first goes through checkBrowse,
 * which posts any pending edit. Values change only through setFieldValue, which converts to the
 * column type and then fires fieldChanged and the field's hook, while rowsChanged, currentChanged
 * and stateChanged let views follow the set.
 */
#include "MemDataSet.h"

#include "AppError.h"
#include "Database.h"
#include "Schema.h"

#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <algorithm>

MemDataSet::MemDataSet(QObject* parent) : QObject(parent) {}

// Turns a failed precondition into an AppError whose text is the given words after a fixed prefix.
void MemDataSet::require(bool condition, const char* what) const {
    if (!condition)
        throw AppError(QStringLiteral("数据集错误：%1").arg(QLatin1String(what)));
}

// The new column's index is the field count before appending, recorded under both the lower-cased
// and the given name. A repeated name overwrites both map entries, so lookups find the newest
// column. m_empty receives a null of the column's type, which is what cellOf answers for an absent
// cell.
void MemDataSet::addField(const QString& name, QMetaType::Type type, bool readOnly) {
    require(m_state == State::Inactive, "cannot change the structure of an open dataset");
    m_index.insert(name.toLower(), int(m_fields.size()));
    m_exact.insert(name, int(m_fields.size()));
    m_fields.append(Field{name, type, readOnly});
    m_empty.append(QVariant(QMetaType(type)));
}

// A null of a type other than the column's is not empty, so it is kept as a cell and its type is
// not lost.
bool MemDataSet::isEmptyValue(const QVariant& value, int field) const {
    // Only a null without a value: a value set to 0 or to a null text is written as set.
    return value.isNull() && (!value.isValid() || value.metaType() == m_empty.at(field).metaType());
}

// Cells are sorted by field, so lower_bound lands on the cell or on where it would be. With cells
// for fields {1,4}, asking for 3 lands on 4, which does not match, so the column's empty value is
// answered.
QVariant MemDataSet::cellOf(const Row& row, int field) const {
    const auto at =
        std::lower_bound(row.cbegin(), row.cend(), field, [](const Cell& c, int f) { return c.field < f; });
    return at != row.cend() && at->field == field ? at->value : m_empty.at(field);
}

// Keeps cells sorted and sparse. An empty value erases an existing cell, so writing a null shrinks
// the row again. Any other value overwrites the cell or is inserted at the found place; for
// example, field 2 goes into {1,4} as {1,2,4}.
void MemDataSet::put(Row& row, int field, QVariant value) const {
    const auto at =
        std::lower_bound(row.begin(), row.end(), field, [](const Cell& c, int f) { return c.field < f; });
    const bool present = at != row.end() && at->field == field;
    if (isEmptyValue(value, field)) {
        if (present)
            row.erase(at);
    } else if (present) {
        at->value = std::move(value);
    } else {
        row.insert(at, Cell{field, std::move(value)});
    }
}

// Clearing first also closes the set. A field whose type the driver does not report becomes a
// string column.
void MemDataSet::copyStructure(const QSqlRecord& record) {
    clearFields();
    for (int i = 0; i < record.count(); ++i) {
        const QMetaType::Type t = QMetaType::Type(record.field(i).metaType().id());
        addField(Schema::canonicalName(record.fieldName(i)),
                 t == QMetaType::UnknownType ? QMetaType::QString : t);
    }
}

// The statement runs before close, so if Database::run throws, the set keeps its old structure and
// rows.
void MemDataSet::createFromQuery(QSqlDatabase db, const QString& sql) {
    QSqlQuery q = Database::run(db, sql);
    close();
    copyStructure(q.record());
    open();
}

// Same order as createFromQuery. Values are read by column position and put drops the empty ones.
// open() already announced the empty set, and the filled set is announced again at the end.
void MemDataSet::loadFromQuery(QSqlDatabase db, const QString& sql, const QVariantList& binds) {
    QSqlQuery q = Database::run(db, sql, binds);
    close();
    copyStructure(q.record());
    open();
    while (q.next()) {
        Row row;
        for (int f = 0; f < m_fields.size(); ++f)
            put(row, f, q.value(f));
        m_rows.append(row);
    }
    m_current = m_rows.isEmpty() ? -1 : 0;
    m_eof = m_rows.isEmpty();
    Q_EMIT rowsChanged();
    Q_EMIT currentChanged(m_current);
}

// Only field definitions and rows are copied; the other set's field hooks, current row and state
// are not, and this set stands on its first row.
void MemDataSet::assign(const MemDataSet& other) {
    clearFields();
    for (const Field& f : other.m_fields)
        addField(f.name, f.type, f.readOnly);
    open();
    m_rows = other.m_rows;
    m_current = m_rows.isEmpty() ? -1 : 0;
    m_eof = m_rows.isEmpty();
    Q_EMIT rowsChanged();
    Q_EMIT currentChanged(m_current);
}

// checkBrowse throws on a closed set and posts any pending edit first. Values past the last column
// are ignored and missing trailing ones stay empty. A non-null value of another type is converted;
// if QVariant cannot convert it, it becomes a null of the column type and is stored as empty.
void MemDataSet::appendRows(const QList<QList<QVariant>>& rows) {
    checkBrowse();
    for (const QList<QVariant>& values : rows) {
        Row row;
        for (int f = 0; f < std::min(int(values.size()), fieldCount()); ++f) {
            QVariant v = values[f];
            if (!v.isNull() && v.metaType().id() != m_fields[f].type)
                v.convert(QMetaType(m_fields[f].type));
            put(row, f, std::move(v));
        }
        m_rows.append(row);
    }
    m_current = m_rows.isEmpty() ? -1 : 0;
    m_eof = m_rows.isEmpty();
    Q_EMIT rowsChanged();
    Q_EMIT currentChanged(m_current);
}

// Closing first drops the rows before the columns they index. The field hooks are keyed by column
// index, so they go too.
void MemDataSet::clearFields() {
    close();
    m_fields.clear();
    m_empty.clear();
    m_index.clear();
    m_exact.clear();
    m_fieldHooks.clear();
}

// Does nothing when the set is already active, so a second open keeps its rows.
void MemDataSet::open() {
    if (active())
        return;
    m_rows.clear();
    m_current = -1;
    m_eof = true;
    setState(State::Browse);
    Q_EMIT rowsChanged();
}

// Drops the rows without calling beforePost, so an edit in progress is discarded.
void MemDataSet::close() {
    if (!active())
        return;
    m_rows.clear();
    m_current = -1;
    setState(State::Inactive);
    Q_EMIT rowsChanged();
}

// Answers -1 when neither map knows the name; "NAME" for a field added as "Name" misses m_exact
// but is found by its lower-case form.
int MemDataSet::fieldIndex(const QString& name) const {
    // Most callers spell a field as it was added; only the others pay for folding case.
    if (const auto exact = m_exact.constFind(name); exact != m_exact.constEnd())
        return *exact;
    return m_index.value(name.toLower(), -1);
}

int MemDataSet::requireField(const QString& name) const {
    const int i = fieldIndex(name);
    if (i < 0)
        throw AppError(QStringLiteral("数据集中没有字段 %1").arg(name));
    return i;
}

void MemDataSet::setReadOnly(const QString& name, bool readOnly) {
    m_fields[requireField(name)].readOnly = readOnly;
}

// With no current record this answers an invalid QVariant, not the column's typed null.
QVariant MemDataSet::value(const QString& name) const {
    const int f = requireField(name);
    return m_current < 0 ? QVariant() : cellOf(m_rows.at(m_current), f);
}

// Reads any row without changing the current row or the state.
QVariant MemDataSet::valueAt(int row, int field) const {
    require(field >= 0 && field < fieldCount(), "no such field");
    return cellOf(m_rows.at(row), field);
}

void MemDataSet::setValue(const QString& name, const QVariant& value) {
    setFieldValue(requireField(name), value);
}

// The checks run in order: field index, state, then read-only. The hook runs after the value is
// stored and fieldChanged is sent, so it sees the new value and may set other fields of the same
// record.
void MemDataSet::setFieldValue(int f, const QVariant& value) {
    require(f >= 0 && f < m_fields.size(), "no such field");
    require(m_state == State::Edit || m_state == State::Insert, "dataset not in edit or insert mode");
    if (m_fields[f].readOnly)
        throw AppError(QStringLiteral("字段 %1 不能修改").arg(m_fields[f].name));
    QVariant v = value;
    if (!v.isNull() && v.metaType().id() != m_fields[f].type)
        v.convert(QMetaType(m_fields[f].type));
    put(m_rows[m_current], f, std::move(v));
    Q_EMIT fieldChanged(m_current, f);
    if (const auto hook = m_fieldHooks.constFind(f); hook != m_fieldHooks.constEnd())
        (*hook)(*this, m_fields[f].name);
}

// Each field holds at most one hook; a new one replaces the old.
void MemDataSet::setFieldChangeHook(const QString& name, FieldHook hook) {
    const int f = requireField(name);
    if (hook)
        m_fieldHooks.insert(f, std::move(hook));
    else
        m_fieldHooks.remove(f);
}

// stateChanged is sent only on a real change.
void MemDataSet::setState(State s) {
    if (m_state == s)
        return;
    m_state = s;
    Q_EMIT stateChanged();
}

// Every move and every added row passes here, so an open edit is posted first. If beforePost
// throws, the move does not happen.
void MemDataSet::checkBrowse() {
    require(active(), "dataset is closed");
    if (m_state == State::Edit || m_state == State::Insert)
        post();
}

// The signal goes out before afterScroll, so views are already on the new row when the hook runs.
void MemDataSet::scrolled() {
    Q_EMIT currentChanged(m_current);
    if (afterScroll)
        afterScroll(*this);
}

// The pending edit is posted before the range check against the current count.
void MemDataSet::setCurrentRow(int row) {
    checkBrowse();
    require(row >= 0 && row < recordCount(), "record out of range");
    m_current = row;
    m_eof = false;
    scrolled();
}

void MemDataSet::first() {
    checkBrowse();
    m_current = m_rows.isEmpty() ? -1 : 0;
    m_eof = m_rows.isEmpty();
    scrolled();
}

// On the last row, current stays where it is and eof becomes true without a scroll notification;
// with 3 rows and current 2, next only sets eof.
void MemDataSet::next() {
    checkBrowse();
    if (m_current + 1 < recordCount()) {
        ++m_current;
        scrolled();
    } else {
        m_eof = true;
    }
}

// The blank row becomes current in Insert state before onNewRecord runs, so the hook can fill
// defaults through setValue.
void MemDataSet::addRow(int at) {
    checkBrowse();
    m_rows.insert(at, Row());
    m_current = at;
    m_eof = false;
    setState(State::Insert);
    Q_EMIT rowsChanged();
    Q_EMIT currentChanged(m_current);
    if (onNewRecord)
        onNewRecord(*this);
}

void MemDataSet::append() {
    addRow(recordCount());
}

// A second call while editing is a no-op. With no current record, edit inserts a new one instead.
// The backup copy is what cancel restores.
void MemDataSet::edit() {
    require(active(), "dataset is closed");
    if (m_state == State::Edit || m_state == State::Insert)
        return;
    if (m_current < 0) {
        append();
        return;
    }
    m_backup = m_rows.at(m_current);
    setState(State::Edit);
}

// beforePost runs while still in Edit or Insert. If it throws, the state and backup stay, and the
// record can still be cancelled.
void MemDataSet::post() {
    if (m_state != State::Edit && m_state != State::Insert)
        return;
    if (beforePost)
        beforePost(*this);
    m_backup.clear();
    setState(State::Browse);
}

// Cancelling an insert removes the new row and clamps current to the last row: inserted at the end
// of 3 rows (current 3), current becomes min(3, 2) = 2. An empty set gives -1. Cancelling an edit
// restores the backup and signals every column, since any of them may have changed. In Browse,
// cancel does nothing.
void MemDataSet::cancel() {
    if (m_state == State::Insert) {
        m_rows.removeAt(m_current);
        m_current = std::min(m_current, int(m_rows.size()) - 1);
        setState(State::Browse);
        Q_EMIT rowsChanged();
        scrolled();
    } else if (m_state == State::Edit) {
        m_rows[m_current] = m_backup;
        m_backup.clear();
        setState(State::Browse);
        for (int f = 0; f < fieldCount(); ++f)
            Q_EMIT fieldChanged(m_current, f);
    }
}

// A record being inserted is dropped through cancel. An edit is abandoned without posting and its
// row removed; current then clamps as in cancel.
void MemDataSet::deleteCurrent() {
    require(active() && m_current >= 0, "no record to delete");
    if (m_state == State::Insert) {
        cancel();
        return;
    }
    setState(State::Browse);
    m_rows.removeAt(m_current);
    m_current = std::min(m_current, int(m_rows.size()) - 1);
    m_eof = m_rows.isEmpty();
    Q_EMIT rowsChanged();
    scrolled();
}

// Drops every row and any pending edit without calling beforePost.
void MemDataSet::emptyDataSet() {
    require(active(), "dataset is closed");
    m_rows.clear();
    m_backup.clear();
    m_current = -1;
    m_eof = true;
    setState(State::Browse);
    Q_EMIT rowsChanged();
    scrolled();
}

// Re-announces the unchanged data, for views that missed signals while they were blocked.
void MemDataSet::refresh() {
    Q_EMIT rowsChanged();
    Q_EMIT currentChanged(m_current);
}
