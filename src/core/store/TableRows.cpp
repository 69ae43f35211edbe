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

Columns WithoutId(const MemDataSet& row) {
    Columns c;
    for (int f = 0; f < row.FieldCount(); ++f) {
        const QString name = row.FieldAt(f).name;
        if (name.compare(QLatin1String("ID"), Qt::CaseInsensitive) == 0)
            continue;
        c.names << name;
        c.values << row.Value(name);
    }
    return c;
}

} // namespace

qint64 Insert(const QString& table, const MemDataSet& row) {
    const Columns c = WithoutId(row);
    DbTransaction tx(Database::Instance()->Connection());
    const qint64 id = TableInserter(Database::Instance()->Connection(), table, c.names).Insert(c.values);
    tx.Commit();
    return id;
}

void Update(const QString& table, const MemDataSet& row) {
    const Columns c = WithoutId(row);
    DbTransaction tx(Database::Instance()->Connection());
    TableInserter(Database::Instance()->Connection(), table, c.names)
        .Update(c.values, row.Value(QStringLiteral("ID")).toLongLong());
    tx.Commit();
}

void LoadEmpty(MemDataSet& into, const QString& table) {
    into.LoadFromQuery(Database::Instance()->Connection(),
                       QStringLiteral("select * from %1 where 1=2").arg(table), {});
}

void CreateEmpty(MemDataSet& into, const QString& table) {
    into.CreateFromQuery(Database::Instance()->Connection(),
                         QStringLiteral("select * from %1 where 1=2").arg(table));
}

void LoadRow(MemDataSet& into, const QString& table, qint64 id) {
    into.LoadFromQuery(Database::Instance()->Connection(),
                       QStringLiteral("select * from %1 where ID=?").arg(table), {id});
}

void Delete(const QString& table, const QString& keyField, const QVariant& key) {
    Database::Instance()->Exec(QStringLiteral("delete from %1 where %2=?").arg(table, keyField), {key});
}

void SetValue(const QString& table, const QString& field, const QVariant& value, const QVariant& id) {
    Database::Instance()->Exec(QStringLiteral("update %1 set %2=? where ID=?").arg(table, field),
                               {value, id});
}

} // namespace TableRows
