#include "TemplateList.h"

#include "Database.h"

namespace TemplateList {

QList<Entry> All() {
    QList<Entry> list;
    QSqlQuery q = Database::Instance()->Query(QStringLiteral("select ID, MDName from Model order by MDName"));
    while (q.next())
        list.append({q.value(0).toInt(), q.value(1).toString()});
    return list;
}

int IdOf(const QString& name) {
    return Database::Instance()
        ->Scalar(QStringLiteral("select ID from Model where MDName=? order by ID"), {name})
        .toInt();
}

} // namespace TemplateList
