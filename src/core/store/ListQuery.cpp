/*
 * Builds a list window's statement from parts: statement() joins select, filters, extra filter and
 * order. binds() puts selectBinds before whereBinds, so the placeholders of `where` must stay in
 * the same order as whereBinds.
 */
#include "ListQuery.h"

#include "BillOrders.h"

#include "Database.h"
#include "SqlDialect.h"

void ListQuery::setSearch(const QStringList& columns, const QString& text) {
    where.clear();
    // Clearing drops any conditions added earlier, so requireEqual and requireRange must come
    // after this call.
    whereBinds.clear();
    if (text.isEmpty())
        return;
    // The backslash is escaped first, so the backslashes added for '%' and '_' are not doubled.
    // For example, "5%_" is bound as "%5\%\_%".
    QString escaped = text;
    escaped.replace(QLatin1Char('\\'), QLatin1String("\\\\"))
        .replace(QLatin1Char('%'), QLatin1String("\\%"))
        .replace(QLatin1Char('_'), QLatin1String("\\_"));
    QStringList parts;
    for (const QString& c : columns) {
        // The operator comes from SqlDialect for the current connection. There is one bind per
        // column.
        parts << QStringLiteral("(%1 %2 ? escape '\\')")
                     .arg(c, SqlDialect::like(Database::instance()->connection()));
        whereBinds << QVariant(QLatin1Char('%') + escaped + QLatin1Char('%'));
    }
    where = QStringLiteral(" and (") + parts.join(QStringLiteral(" or ")) + QStringLiteral(")");
}

ListQuery ListQuery::ofTable(const QString& table) {
    ListQuery def;
    def.tableName = table;
    // "where 1=1" lets conditions that begin with " and " be appended.
    def.selectSql = QStringLiteral("select * from %1 where 1=1").arg(table);
    def.orderBy = QStringLiteral(" order by ID");
    return def;
}

ListQuery ListQuery::ofHistory() {
    ListQuery def = ofTable(QStringLiteral("Bills"));
    def.extraColumns = BillOrders::orderExpression() + QStringLiteral(" as \"OrderNo\"");
    return def;
}

ListQuery ListQuery::ofContacts(const QString& type, const QString& orderBy) {
    ListQuery def;
    def.tableName = QStringLiteral("Links");
    def.selectSql = QStringLiteral("select * from Links where Type=?");
    def.selectBinds = {type};
    def.orderBy = orderBy;
    return def;
}

// Text and bind are both prepended, which keeps them aligned; the latest condition ends up first.
void ListQuery::requireEqual(const QString& column, const QVariant& value) {
    where.prepend(QStringLiteral(" and (%1=?)").arg(column));
    whereBinds.prepend(value);
}

void ListQuery::requireRange(const QString& column, const QVariant& from, const QVariant& to) {
    where.prepend(QStringLiteral(" and (%1 >= ? and %1 < ?)").arg(column));
    // `to` is prepended before `from`, so `from` comes first, matching ">= ? and < ?".
    whereBinds.prepend(to);
    whereBinds.prepend(from);
}
