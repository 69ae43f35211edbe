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
} // namespace Contacts
