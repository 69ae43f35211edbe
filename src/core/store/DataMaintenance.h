#pragma once

#include <QDate>
#include <QString>

// Clearing, backing up and restoring the database, free of widgets. Each clearing is one
// transaction. Errors raise AppError.
namespace DataMaintenance {
// The three complete months before the one of `today`.
std::pair<QDate, QDate> defaultRange(const QDate& today);
// History rows printed on the days from..to (both included).
void clearBills(const QDate& from, const QDate& to);
void clearAllBills();
// "S" senders or "R" receivers.
void clearLinks(const QString& type);
// History and address book emptied; templates and number pool kept.
void initialize();

// "数据备份" in the data directory; made by the first backup written there.
QString backupFolder();
// Makes it when missing; AppError when it cannot be made.
void makeBackupFolder();
QString proposedBackupName(const QDate& today); // "DB-YYYYMMDD.db"
// A consistent copy of the open database (even while another connection writes),
// replacing `path` only once the copy is complete.
void backup(const QString& path);
// History rows of the data in use printed after the newest of the backup's: a restore
// drops them.
int printedSince(const QString& path);
// Refuses (AppError, nothing changed) a file that is not a sound database of this
// program. Asks first (default 否) when waybills were printed since the backup, unless
// `dropNewerPrints`; false when the user declined. Otherwise keeps the current data as an
// automatic backup and replaces it with the file's in one transaction. A restore never
// makes a number free that the data it replaces had used, discarded or held by a program
// that still runs, nor one on paper waiting to be recorded.
bool restore(const QString& path, bool dropNewerPrints = false);
// Opens `path` read-only and checks it: SQLite, integrity "ok", the four tables.
void validate(const QString& path);
} // namespace DataMaintenance
