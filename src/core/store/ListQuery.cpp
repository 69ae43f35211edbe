#include "ListQuery.h"

#include "SqlDialect.h"
#include "Database.h"

void ListQuery::SetSearch(const QStringList& columns, const QString& text)
{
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
        parts << QStringLiteral("(%1 %2 ? escape '\\')").arg(c, SqlDialect::Like(Database::Instance()->Connection()));
        WhereBinds << QVariant(QLatin1Char('%') + escaped + QLatin1Char('%'));
    }
    Where = QStringLiteral(" and (") + parts.join(QStringLiteral(" or ")) + QStringLiteral(")");
}
