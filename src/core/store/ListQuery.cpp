#include "ListQuery.h"

#include "BillOrders.h"

#include "Database.h"
#include "SqlDialect.h"

void ListQuery::SetSearch(const QStringList& columns, const QString& text) {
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
                     .arg(c, SqlDialect::Like(Database::Instance()->Connection()));
        WhereBinds << QVariant(QLatin1Char('%') + escaped + QLatin1Char('%'));
    }
    Where = QStringLiteral(" and (") + parts.join(QStringLiteral(" or ")) + QStringLiteral(")");
}

ListQuery ListQuery::OfTable(const QString& table) {
    ListQuery def;
    def.TableName = table;
    def.SelectSql = QStringLiteral("select * from %1 where 1=1").arg(table);
    def.OrderBy = QStringLiteral(" order by ID");
    return def;
}

ListQuery ListQuery::OfHistory() {
    ListQuery def = OfTable(QStringLiteral("Bills"));
    def.ExtraColumns = BillOrders::OrderExpression() + QStringLiteral(" as \"OrderNo\"");
    return def;
}

ListQuery ListQuery::OfContacts(const QString& type, const QString& orderBy) {
    ListQuery def;
    def.TableName = QStringLiteral("Links");
    def.SelectSql = QStringLiteral("select * from Links where Type=?");
    def.SelectBinds = {type};
    def.OrderBy = orderBy;
    return def;
}

void ListQuery::RequireEqual(const QString& column, const QVariant& value) {
    Where.prepend(QStringLiteral(" and (%1=?)").arg(column));
    WhereBinds.prepend(value);
}

void ListQuery::RequireRange(const QString& column, const QVariant& from, const QVariant& to) {
    Where.prepend(QStringLiteral(" and (%1 >= ? and %1 < ?)").arg(column));
    WhereBinds.prepend(to);
    WhereBinds.prepend(from);
}
