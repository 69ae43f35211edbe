#include "Contacts.h"

#include "Database.h"
#include "MemDataSet.h"

namespace Contacts {

int CountSame(const QString& type, const QString& joinedColumns) {
    return Database::Instance()
        ->Scalar(
            QStringLiteral("select count(*) from Links where Type=? and coalesce(Man,'')||coalesce(Comp,'')||"
                           "coalesce(A,'')||coalesce(Tel,'')||coalesce(Mobile,'')=?"),
            {type, joinedColumns})
        .toInt();
}

bool OtherDefaultSender(qint64 self) {
    return Database::Instance()
               ->Scalar(
                   QStringLiteral("select count(*) from Links where Type='S' and IsDefault<>0 and ID<>?"),
                   {self})
               .toInt() > 0;
}

void LoadSendersNamed(MemDataSet& into, const QString& name) {
    into.LoadFromQuery(Database::Instance()->Connection(),
                       QStringLiteral("select * from Links where Type='S' and Man=? order by ID"), {name});
}

QSqlQuery SearchedColumns(const QString& type) {
    return Database::Instance()->Query(
        QStringLiteral("select ID, Man, Comp, A, Mobile, Tel from Links where Type=? order by ID"), {type});
}

} // namespace Contacts
