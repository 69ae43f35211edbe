/*
 * Reads and writes whole rows of a table through the shared connection of Database::instance().
 * insert and update take the dataset's current record without its ID field and hand the rest to a
 * TableInserter inside a DbTransaction; commit is reached only when the statement did not throw.
 * remove and setValue each run one statement, and the load functions fill a dataset with the
 * table's columns and zero or one row.
 */
#include "TableRows.h"

#include "Database.h"
#include "DbTransaction.h"
#include "MemDataSet.h"
#include "TableInserter.h"

namespace TableRows {

namespace {

struct Columns {
    QStringList names;
    QVariantList values;
};

// Skips the ID field whatever its letter case, and reads each value by name from the current
// record.
Columns withoutId(const MemDataSet& row) {
    Columns c;
    for (int f = 0; f < row.fieldCount(); ++f) {
        const QString name = row.fieldAt(f).name;
        if (name.compare(QLatin1String("ID"), Qt::CaseInsensitive) == 0)
            continue;
        c.names << name;
        c.values << row.value(name);
    }
    return c;
}

} // namespace

qint64 insert(const QString& table, const MemDataSet& row) {
    const Columns c = withoutId(row);
    // The transaction starts before the TableInserter exists, so its prepare runs inside it too.
    DbTransaction tx(Database::instance()->connection());
    const qint64 id = TableInserter(Database::instance()->connection(), table, c.names).insert(c.values);
    tx.commit();
    return id;
}

void update(const QString& table, const MemDataSet& row) {
    const Columns c = withoutId(row);
    DbTransaction tx(Database::instance()->connection());
    TableInserter(Database::instance()->connection(), table, c.names)
        .update(c.values, row.value(QStringLiteral("ID")).toLongLong());
    tx.commit();
}

void loadEmpty(MemDataSet& into, const QString& table) {
    // "1=2" never matches, so only the column layout comes back.
    into.loadFromQuery(Database::instance()->connection(),
                       QStringLiteral("select * from %1 where 1=2").arg(table), {});
}

void createEmpty(MemDataSet& into, const QString& table) {
    into.createFromQuery(Database::instance()->connection(),
                         QStringLiteral("select * from %1 where 1=2").arg(table));
}

void loadRow(MemDataSet& into, const QString& table, qint64 id) {
    into.loadFromQuery(Database::instance()->connection(),
                       QStringLiteral("select * from %1 where ID=?").arg(table), {id});
}

void remove(const QString& table, const QString& keyField, const QVariant& key) {
    // Only the key's value is bound; the table and key field names go into the SQL text as given.
    Database::instance()->exec(QStringLiteral("delete from %1 where %2=?").arg(table, keyField), {key});
}

void setValue(const QString& table, const QString& field, const QVariant& value, const QVariant& id) {
    Database::instance()->exec(QStringLiteral("update %1 set %2=? where ID=?").arg(table, field),
                               {value, id});
}

} // namespace TableRows
