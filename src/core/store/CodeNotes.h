#pragma once

#include <QSqlDatabase>
#include <QStringList>

// Why a used number has no history row (a waybill printed although its history check
// failed), kept in table CodeNotes for the pool window.
namespace CodeNotes {

// Part of the caller's transaction.
void note(QSqlDatabase db, const QStringList& codes, const QString& note);

} // namespace CodeNotes
