#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

// Which running program holds each waybill number drawn from the pool (flag 'A'), kept in
// table CodeHolds. On a shared (PostgreSQL) database the server's list of open
// connections tells which holders still run. Every program on a data directory holds a lock file there
// ("locks/<holder>.lock") for as long as it runs; others test it to tell whether the
// holder is still alive, so numbers of a program that was killed can be given back while
// those of a second window or a command-line run on the same data are never touched.
namespace CodeHolds {

// This program's holder name on the current data directory; takes its lock file on first
// use. Throws AppError when the lock file cannot be made.
QString Self();
// The name this program's connection to a shared database carries, so that the other
// stations see from the server whether it still runs.
QString SessionName();
// Whether that holder's program is still running (this program included): on a shared
// database, whether a connection of that name is open; else whether its lock file is held.
bool Alive(QSqlDatabase db, const QString& holder);

// Records that this program holds these numbers; part of the caller's transaction.
void Hold(QSqlDatabase db, const QStringList& codes);
// Forgets who holds these numbers; part of the caller's transaction.
void Forget(QSqlDatabase db, const QStringList& codes);

// Gives back ('A' to 'N') every number whose holder has ended, and numbers marked 'A' that
// no holder claims. With includeSelf, this program's own records count as ended too
// (after a restore, whose data may carry numbers held when the backup was taken).
// One transaction; answers how many numbers went back.
int ReleaseOrphans(QSqlDatabase db, bool includeSelf);

} // namespace CodeHolds
