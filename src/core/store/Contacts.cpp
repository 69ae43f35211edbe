/*
 * Reads and writes the senders and receivers in table Links through the shared Database instance,
 * one statement per function, with every value bound as a parameter. Loaders fill a MemDataSet
 * from a query, and the others return a count, a flag or a live query. saveDefaultSender first
 * finds the oldest row marked default, then updates that row or inserts a new one.
 */
#include "Contacts.h"

#include "Database.h"
#include "MemDataSet.h"
#include "Seam.h"

namespace Contacts {

// coalesce turns a null column into empty text before joining, so Man "LiCo" with the other four
// columns null joins to "LiCo", the same text as Man "Li" with Comp "Co".
int countSame(const QString& type, const QString& joinedColumns) {
    return Database::instance()
        ->scalar(
            QStringLiteral("select count(*) from Links where Type=? and coalesce(Man,'')||coalesce(Comp,'')||"
                           "coalesce(A,'')||coalesce(Tel,'')||coalesce(Mobile,'')=?"),
            {type, joinedColumns})
        .toInt();
}

// Any nonzero IsDefault counts as default; leaving out the row self keeps a sender that is already
// the default from counting against itself.
bool otherDefaultSender(qint64 self) {
    return Database::instance()
               ->scalar(
                   QStringLiteral("select count(*) from Links where Type='S' and IsDefault<>0 and ID<>?"),
                   {self})
               .toInt() > 0;
}

void loadSendersNamed(MemDataSet& into, const QString& name) {
    into.loadFromQuery(Database::instance()->connection(),
                       QStringLiteral("select * from Links where Type='S' and Man=? order by ID"), {name});
}

QSqlQuery searchedColumns(const QString& type) {
    return Database::instance()->query(
        QStringLiteral("select ID, Man, Comp, A, Mobile, Tel from Links where Type=? order by ID"), {type});
}

void loadDefaultSender(MemDataSet& into) {
    into.loadFromQuery(Database::instance()->connection(),
                       QStringLiteral("select * from Links where Type='S' and IsDefault<>0 order by ID"), {});
}

void saveDefaultSender(const DefaultSender& s) {
    const QVariant id = Database::instance()->scalar(
        QStringLiteral("select ID from Links where Type='S' and IsDefault<>0 order by ID"));
    // The order matches both statements' placeholders: the update appends the row's ID as its last
    // bind, the insert appends the creation time.
    const QVariantList values{s.man, s.mobile, s.tel, s.comp, s.address, s.province, s.city, s.district};
    // scalar returns an invalid QVariant when no default row exists, and that case inserts.
    if (id.isValid())
        Database::instance()->exec(
            QStringLiteral("update Links set Man=?, Mobile=?, Tel=?, Comp=?, A=?, S=?, X=?, Z=? where ID=?"),
            values + QVariantList{id});
    else
        Database::instance()->exec(
            QStringLiteral("insert into Links (Type, Man, Mobile, Tel, Comp, A, S, X, Z, IsDefault, "
                           "CrtTime) values ('S', ?, ?, ?, ?, ?, ?, ?, ?, 1, ?)"),
            values + QVariantList{Database::dateTimeText(Seam::current().now())});
}

int count(const QString& type) {
    return Database::instance()
        ->scalar(QStringLiteral("select count(*) from Links where Type=?"), {type})
        .toInt();
}

// The condition 1=2 matches no row, so only the columns reach into.
void loadEmptyColumns(MemDataSet& into) {
    into.loadFromQuery(
        Database::instance()->connection(),
        QStringLiteral("select man,comp,city, s, x, z, a, tel, mobile, postcode,Oth01,Oth02,Oth03,Oth04,"
                       "Oth05 from links where 1=2"),
        {});
}

} // namespace Contacts
