#include "ListQuery.h"

#include "BillOrders.h"

#include "Database.h"
#include "SqlDialect.h"

void ListQuery::setSearch(const QStringList& columns, const QString& text) {
    Where.clear();
    WhereBinds.clear();
    if (text.isEmpty())
        return;
    QString escaped = text;
    escaped.replace(QLatin1Char('\\'), QLatin1String("\\\\"))
        .replace(QLatin1Char('%'), QLatin1String("\\%"))
        .replace(QLatin1Char('_'), QLatin1String("\\_"));
    QStringList parts;
    for (const QString& c : columns) {
        parts << QStringLiteral("(%1 %2 ? escape '\\')")
                     .arg(c, SqlDialect::like(Database::instance()->connection()));
        WhereBinds << QVariant(QLatin1Char('%') + escaped + QLatin1Char('%'));
    }
    Where = QStringLiteral(" and (") + parts.join(QStringLiteral(" or ")) + QStringLiteral(")");
}

ListQuery ListQuery::ofTable(const QString& table) {
    ListQuery def;
    def.TableName = table;
    def.SelectSql = QStringLiteral("select * from %1 where 1=1").arg(table);
    def.OrderBy = QStringLiteral(" order by ID");
    return def;
}

ListQuery ListQuery::ofHistory() {
    ListQuery def = ofTable(QStringLiteral("Bills"));
    def.ExtraColumns = BillOrders::orderExpression() + QStringLiteral(" as \"OrderNo\"");
    return def;
}

ListQuery ListQuery::ofContacts(const QString& type, const QString& orderBy) {
    ListQuery def;
    def.TableName = QStringLiteral("Links");
    def.SelectSql = QStringLiteral("select * from Links where Type=?");
    def.SelectBinds = {type};
    def.OrderBy = orderBy;
    return def;
}

void ListQuery::requireEqual(const QString& column, const QVariant& value) {
    Where.prepend(QStringLiteral(" and (%1=?)").arg(column));
    WhereBinds.prepend(value);
}

void ListQuery::requireRange(const QString& column, const QVariant& from, const QVariant& to) {
    Where.prepend(QStringLiteral(" and (%1 >= ? and %1 < ?)").arg(column));
    WhereBinds.prepend(to);
    WhereBinds.prepend(from);
}
