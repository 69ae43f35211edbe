#pragma once

#include <QSqlQuery>
#include <QString>

class MemDataSet;

// The senders ("S") and receivers ("R") in table Links.
namespace Contacts {
// How many contacts of that type have these five columns (Man, Comp, A, Tel, Mobile)
// joined into this text: a contact split differently over the columns is the same one.
int CountSame(const QString& type, const QString& joinedColumns);
// Whether a sender other than the row self (-1: a new row) is the default one.
bool OtherDefaultSender(qint64 self);
// The senders of that name, oldest first.
void LoadSendersNamed(MemDataSet& into, const QString& name);
// ID and the columns a search looks in (Man, Comp, A, Mobile, Tel), oldest first.
QSqlQuery SearchedColumns(const QString& type);
// The default sender's row (the oldest marked default), every column; none: no row.
void LoadDefaultSender(MemDataSet& into);
// The default sender's five columns written over its row, or a new default sender. Part
// of the caller's transaction.
void SaveDefaultSender(const QString& man, const QString& mobile, const QString& tel, const QString& comp,
                       const QString& address);
int Count(const QString& type);
// The fifteen address-book columns, no row.
void LoadEmptyColumns(MemDataSet& into);
} // namespace Contacts
