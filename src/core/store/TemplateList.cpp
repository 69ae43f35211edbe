#include "TemplateList.h"

#include "Database.h"

namespace TemplateList {

QList<Entry> all() {
    QList<Entry> list;
    QSqlQuery q = Database::instance()->query(QStringLiteral("select ID, MDName from Model order by MDName"));
    while (q.next())
        list.append({q.value(0).toInt(), q.value(1).toString()});
    return list;
}

int idOf(const QString& name) {
    // Names compare without case, as a new name is checked against the others; the name
    // as typed wins over another spelling of it.
    return Database::instance()
        ->scalar(QStringLiteral("select ID from Model where lower(MDName)=lower(?) "
                                "order by case when MDName=? then 0 else 1 end, ID"),
                 {name, name})
        .toInt();
}

} // namespace TemplateList
