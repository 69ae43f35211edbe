#pragma once

#include <QSqlDatabase>
#include <QStringList>
#include <QVariantMap>

// Waybills that went to the printer while the database could not take their history (the
// connection to the shared server broke after the pages were sent). They wait in the data
// directory ("unrecorded/"), one file per print, and are recorded as soon as the same
// database can be written again: their numbers are used, never given back to the pool.
namespace UnrecordedPrints {

// Keeps one print: the numbers to mark used and the history rows (column -> value) to
// write, for the database in use. Throws AppError when the file cannot be written.
void Keep(const QStringList& codes, const QList<QVariantMap>& bills);
// Records every kept print of the database in use, each in one transaction, and removes
// its file; a print already recorded (its commit was cut off but went through) is not
// written twice. Prints of another database wait. Answers the waybills recorded; stops at
// the first failure, keeping what is left.
int RecordKept(QSqlDatabase db);
// Waybills kept for the database in use.
int Waiting();

} // namespace UnrecordedPrints
