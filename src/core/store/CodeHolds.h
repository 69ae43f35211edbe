#pragma once

#include <QSet>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

// Which running program holds each waybill number drawn from the pool (flag 'A'), kept in
// table CodeHolds. Every program holds a lock file in its data directory
// ("locks/<holder>.lock") for as long as it runs; others on that directory test it to
// tell whether the holder is still alive, so numbers of a program that was killed are
// given back at the next start there, while those of a second window or a command-line
// run on the same data are never touched. On a shared database another station's
// numbers are never given back by this one: a connection lost for a moment would look
// like an ended station, and its numbers could be handed out twice.
namespace CodeHolds {

// This program's holder name on the current data directory.
QString self();
// Takes this program's lock file, before it holds anything (a number, a print under way).
// Throws AppError when the lock file cannot be made.
void claim();
// This program is done with the data directory: its lock file goes when it holds nothing
// any more (a later use starts a new holder).
void end(QSqlDatabase db);
// Lock files of programs that ended and held nothing (older than a minute: a program
// starting now may not have locked its file yet).
void removeStaleLocks();
// The name this program's connection to a shared database carries (application_name),
// so that the server's list of connections tells which station holds what.
QString sessionName();
// Whether that holder's program is still running (this program included): whether its lock
// file in this data directory is held; another station's holder on a shared database
// counts as running.
bool alive(QSqlDatabase db, const QString& holder);

// Records that this program holds these numbers; part of the caller's transaction.
void hold(QSqlDatabase db, const QStringList& codes);
// Forgets who holds these numbers; part of the caller's transaction.
void forget(QSqlDatabase db, const QStringList& codes);

// Who holds a number, as recorded.
struct HeldNumber {
    QString code;
    QString holder;
    QString heldAt;
};
// The holds of other programs that still run (on a shared database: stations connected
// now): what a restore must keep.
QList<HeldNumber> runningHolds(QSqlDatabase db);
// Those holds again, over restored data: their numbers held ('A') unless used there.
// Part of the caller's transaction.
void keep(QSqlDatabase db, const QList<HeldNumber>& holds);

// Gives back ('A' to 'N') every number whose holder has ended, and numbers marked 'A' that
// no holder claims, except those on paper that wait to be recorded (`onPaper`). After a
// restore (`restored`) this program's own records count as ended too, and so do those of
// stations not connected to a shared database now. One transaction; answers how many
// numbers went back.
int releaseOrphans(QSqlDatabase db, bool restored, const QSet<QString>& onPaper = {});

} // namespace CodeHolds
