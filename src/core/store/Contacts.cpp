#include "Contacts.h"

#include "Database.h"
#include "MemDataSet.h"
#include "Seam.h"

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

void LoadDefaultSender(MemDataSet& into) {
    into.LoadFromQuery(Database::Instance()->Connection(),
                       QStringLiteral("select * from Links where Type='S' and IsDefault<>0 order by ID"), {});
}

void SaveDefaultSender(const QString& man, const QString& mobile, const QString& tel, const QString& comp,
                       const QString& address) {
    const QVariant id = Database::Instance()->Scalar(
        QStringLiteral("select ID from Links where Type='S' and IsDefault<>0 order by ID"));
    if (id.isValid())
        Database::Instance()->Exec(
            QStringLiteral("update Links set Man=?, Mobile=?, Tel=?, Comp=?, A=? where ID=?"),
            {man, mobile, tel, comp, address, id});
    else
        Database::Instance()->Exec(
            QStringLiteral("insert into Links (Type, Man, Mobile, Tel, Comp, A, IsDefault, "
                           "CrtTime) values ('S', ?, ?, ?, ?, ?, 1, ?)"),
            {man, mobile, tel, comp, address, Database::DateTimeText(Seam::Current().Now())});
}

int Count(const QString& type) {
    return Database::Instance()
        ->Scalar(QStringLiteral("select count(*) from Links where Type=?"), {type})
        .toInt();
}

void LoadEmptyColumns(MemDataSet& into) {
    into.LoadFromQuery(
        Database::Instance()->Connection(),
        QStringLiteral("select man,comp,city, s, x, z, a, tel, mobile, postcode,Oth01,Oth02,Oth03,Oth04,"
                       "Oth05 from links where 1=2"),
        {});
}

} // namespace Contacts
