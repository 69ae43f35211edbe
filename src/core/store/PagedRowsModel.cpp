/*
 * Holds the ordered key list of a query and fetches table rows in pages of PageSize keys with one
 * IN (...) statement per page. Up to KeptPages pages are cached, and the least recently used page
 * is evicted. View reads go through loaded, which never queries: a missing page is queued in
 * m_wanted and read later by readWanted, which then emits dataChanged, or sets m_broken and emits
 * failed. record, value, shown and rowChanged read pages synchronously and let AppError reach
 * their caller. Ticks are a set of keys and do not depend on which pages are cached.
 */
#include "PagedRowsModel.h"

#include "AppError.h"
#include "Database.h"
#include "Schema.h"

namespace {
// At most 24 pages of 100 rows, 2400 records, are cached.
constexpr int KeptPages = 24;
}

PagedRowsModel::PagedRowsModel(QSqlDatabase db, const QString& table, const QString& keyField,
                               QObject* parent)
    : QAbstractTableModel(parent), m_db(std::move(db)), m_table(table), m_keyField(keyField) {
    // The table and key names are pasted unquoted into SQL text, so they must match a known table
    // and column; anything else throws.
    if (!Schema::tableNames().contains(table, Qt::CaseInsensitive) ||
        !Schema::columnNames(table).contains(keyField, Qt::CaseInsensitive))
        throw AppError(QStringLiteral("未知的数据表 %1").arg(table));
}

void PagedRowsModel::setColumns(const QStringList& fields, const QStringList& titles) {
    beginResetModel();
    m_fields = fields;
    m_titles = titles;
    endResetModel();
}

int PagedRowsModel::columnOf(const QString& field) const {
    return int(m_fields.indexOf(field));
}

void PagedRowsModel::loadKeys(const QString& sql, const QVariantList& binds) {
    QVector<qint64> keys;
    // Only the keys are read: a list of all columns would be sorted whole first (PostgreSQL
    // sorts the rows of a derived table with every column in them).
    static const QString everything = QStringLiteral("select * from ");
    // With key field ID, "select * from T where x=?" becomes "select ID from T where x=?". Any
    // other statement is wrapped as "select ID from (<sql>) listed". Only an exact,
    // case-insensitive "select * from " prefix is rewritten.
    const QString keysSql =
        sql.startsWith(everything, Qt::CaseInsensitive)
            ? QStringLiteral("select %1 from ").arg(m_keyField) + sql.mid(everything.size())
            : QStringLiteral("select %1 from (%2) listed").arg(m_keyField, sql);
    QSqlQuery q = Database::run(m_db, keysSql, binds);
    while (q.next())
        keys.append(q.value(0).toLongLong());
    setKeys(std::move(keys));
}

// The reset clears the cache, ticks, pending requests and the broken flag, so a list whose reads
// failed works again once it is reloaded.
void PagedRowsModel::setKeys(QVector<qint64> keys) {
    beginResetModel();
    m_keys = std::move(keys);
    m_ticks.clear();
    m_pages.clear();
    m_recent.clear();
    m_wanted.clear();
    m_broken = false;
    endResetModel();
    // The first page is read now, where a failure reaches the caller that loads the list.
    if (!m_keys.isEmpty())
        page(0);
}

// A cache hit moves the page to the newest end of m_recent. On a miss, keys first..first+count are
// read, where the last page may be short: with 250 keys, page 2 has first 200 and count 50. Rows
// come back in any order and are put in key order through byKey. A key whose row no longer exists
// gives an empty QSqlRecord.
const QList<QSqlRecord>& PagedRowsModel::page(int page) const {
    if (auto it = m_pages.constFind(page); it != m_pages.constEnd()) {
        m_recent.removeOne(page);
        m_recent.append(page);
        return *it;
    }
    const int first = page * PageSize;
    const int count = std::min<int>(PageSize, int(m_keys.size()) - first);
    QVariantList binds;
    for (int i = 0; i < count; ++i)
        binds << m_keys[first + i];
    QHash<qint64, QSqlRecord> byKey;
    if (count > 0) {
        QSqlQuery q = Database::run(
            m_db,
            QStringLiteral("select *%1 from %2 where %3 in (%4)")
                .arg(m_extraColumns.isEmpty() ? QString() : QStringLiteral(", ") + m_extraColumns, m_table,
                     m_keyField, QStringList(count, QStringLiteral("?")).join(',')),
            binds);
        while (q.next())
            byKey.insert(q.value(m_keyField).toLongLong(), q.record());
    }
    QList<QSqlRecord> rows;
    rows.reserve(count);
    for (int i = 0; i < count; ++i)
        rows.append(byKey.value(m_keys[first + i]));
    // The oldest page is evicted before the new one is stored, so the cache never holds more than
    // KeptPages pages.
    if (m_recent.size() >= KeptPages)
        m_pages.remove(m_recent.takeFirst());
    m_recent.append(page);
    return *m_pages.insert(page, rows);
}

// Row 1234 is page 12, index 34. The queued call is posted only when nothing is pending, so all
// the pages asked for during one paint are read by one readWanted. The set also removes duplicate
// requests. Once broken, nothing is queued and the cells stay empty.
QVariant PagedRowsModel::loaded(int row, const QString& field) const {
    const int at = row / PageSize;
    if (auto it = m_pages.constFind(at); it != m_pages.constEnd())
        return it->value(row % PageSize).value(field);
    if (!m_broken && !m_wanted.contains(at)) {
        if (m_wanted.isEmpty())
            QMetaObject::invokeMethod(const_cast<PagedRowsModel*>(this), &PagedRowsModel::readWanted,
                                      Qt::QueuedConnection);
        m_wanted.insert(at);
    }
    return {};
}

void PagedRowsModel::readWanted() {
    // The set is emptied before reading, so requests made while the dataChanged signals are
    // handled start a new batch.
    const QSet<int> wanted = std::exchange(m_wanted, {});
    for (int at : wanted) {
        // The list may have been replaced since the request was queued, so pages past its end are
        // skipped.
        if (m_broken || at * PageSize >= count())
            continue;
        try {
            page(at);
        } catch (const AppError& e) {
            m_broken = true;
            Q_EMIT failed(e.text());
            return;
        }
        // The whole width of the page's rows is refreshed, clamped to the last row of a short
        // final page.
        const int last = std::min(count(), (at + 1) * PageSize) - 1;
        Q_EMIT dataChanged(index(at * PageSize, 0), index(last, columnCount() - 1));
    }
}

// Out-of-range rows answer an empty record without a query; otherwise the page is read now and an
// AppError reaches the caller.
QSqlRecord PagedRowsModel::record(int row) const {
    if (row < 0 || row >= count())
        return {};
    return page(row / PageSize).value(row % PageSize);
}

QVariant PagedRowsModel::value(int row, const QString& field) const {
    return record(row).value(field);
}

void PagedRowsModel::setTicked(int row, bool ticked) {
    const qint64 key = keyAt(row);
    if (ticked)
        m_ticks.insert(key);
    else
        m_ticks.remove(key);
    const int col = columnOf(TickColumn);
    if (col >= 0)
        Q_EMIT dataChanged(index(row, col), index(row, col));
}

// Ticks every key, including those whose pages were never loaded.
void PagedRowsModel::setAllTicked(bool ticked) {
    m_ticks.clear();
    if (ticked)
        for (qint64 k : std::as_const(m_keys))
            m_ticks.insert(k);
    const int col = columnOf(TickColumn);
    if (col >= 0 && count() > 0)
        Q_EMIT dataChanged(index(0, col), index(count() - 1, col));
}

void PagedRowsModel::setRangeTicked(int first, int last, bool ticked) {
    // Both ends are clamped into the list; with count 4, first 5 and last 2 give rows 2 to 3. On
    // an empty list, the loop condition stops at once.
    const int from = std::clamp(std::min(first, last), 0, std::max(count() - 1, 0));
    const int to = std::clamp(std::max(first, last), 0, std::max(count() - 1, 0));
    for (int row = from; row <= to && row < count(); ++row) {
        if (ticked)
            m_ticks.insert(keyAt(row));
        else
            m_ticks.remove(keyAt(row));
    }
    const int col = columnOf(TickColumn);
    if (col >= 0 && count() > 0)
        Q_EMIT dataChanged(index(from, col), index(to, col));
}

// Walks m_keys rather than the set, so the answer follows list order.
QVector<qint64> PagedRowsModel::tickedKeys() const {
    QVector<qint64> keys;
    for (qint64 k : m_keys)
        if (m_ticks.contains(k))
            keys.append(k);
    return keys;
}

int PagedRowsModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : count();
}

int PagedRowsModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_fields.size());
}

// The tick column comes from the key set and never reads a page. A yes/no value is checked when it
// is any non-zero integer. The display mapping receives an invalid value while its page is still
// pending.
QVariant PagedRowsModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid())
        return {};
    const QString& field = m_fields.at(index.column());
    if (field == TickColumn)
        return role == Qt::CheckStateRole ? QVariant(ticked(index.row()) ? Qt::Checked : Qt::Unchecked)
                                          : QVariant();
    if (m_boolFields.contains(field)) {
        if (role != Qt::CheckStateRole)
            return {};
        return loaded(index.row(), field).toInt() != 0 ? Qt::Checked : Qt::Unchecked;
    }
    if (role != Qt::DisplayRole && role != Qt::EditRole)
        return {};
    if (auto show = m_display.constFind(field); show != m_display.constEnd())
        return (*show)(loaded(index.row(), field));
    return loaded(index.row(), field);
}

// Unlike data, this reads the page synchronously, so an AppError can reach the caller.
QVariant PagedRowsModel::shown(int row, const QString& field) const {
    if (m_boolFields.contains(field))
        return value(row, field).toInt() != 0 ? QStringLiteral("√") : QString();
    if (auto show = m_display.constFind(field); show != m_display.constEnd())
        return (*show)(value(row, field));
    return value(row, field);
}

bool PagedRowsModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!index.isValid() || role != Qt::CheckStateRole || m_fields.at(index.column()) != TickColumn)
        return false;
    setTicked(index.row(), value.toInt() == Qt::Checked);
    return true;
}

Qt::ItemFlags PagedRowsModel::flags(const QModelIndex& index) const {
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    if (index.isValid() && m_fields.at(index.column()) == TickColumn)
        f |= Qt::ItemIsUserCheckable;
    return f;
}

// The page is dropped from both the cache and the recency list before being read again, so the
// fresh page becomes the newest.
void PagedRowsModel::rowChanged(int row) {
    const int page = row / PageSize;
    m_pages.remove(page);
    m_recent.removeOne(page);
    // Read again here, where a failure reaches the command that changed the row.
    this->page(page);
    Q_EMIT dataChanged(index(row, 0), index(row, columnCount() - 1));
}

// Title colours and titles are looked up through the column's field name; a missing title shows
// the field name.
QVariant PagedRowsModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role == Qt::BackgroundRole && orientation == Qt::Horizontal &&
        m_titleColors.contains(m_fields.value(section)))
        return m_titleColors.value(m_fields.value(section));
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Vertical)
        return section + 1;
    return m_titles.value(section, m_fields.value(section));
}
