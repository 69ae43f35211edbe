#pragma once

#include <QSqlQuery>
#include <QString>

class MemDataSet;

// The senders ("S") and receivers ("R") in table Links.
namespace Contacts {
// How many contacts of that type have these five columns (Man, Comp, A, Tel, Mobile)
// joined into this text: a contact split differently over the columns is the same one.
int countSame(const QString& type, const QString& joinedColumns);
// Whether a sender other than the row self (-1: a new row) is the default one.
bool otherDefaultSender(qint64 self);
// The senders of that name, oldest first.
void loadSendersNamed(MemDataSet& into, const QString& name);
// ID and the columns a search looks in (Man, Comp, A, Mobile, Tel), oldest first.
QSqlQuery searchedColumns(const QString& type);
// The default sender's row (the oldest marked default), every column; none: no row.
void loadDefaultSender(MemDataSet& into);
struct DefaultSender {
    QString man;
    QString mobile;
    QString tel;
    QString comp;
    QString address;
    QString province; // the region, written with the address so that none of another stays
    QString city;
    QString district;
};
// The default sender's columns written over its row, or a new default sender. Part of
// the caller's transaction.
void saveDefaultSender(const DefaultSender& sender);
int count(const QString& type);
// The fifteen address-book columns, no row.
void loadEmptyColumns(MemDataSet& into);
} // namespace Contacts
