#pragma once

#include <QSqlDatabase>
#include <QStringList>

// The statements on table CODES, the waybill-number pool; what they mean is NumberPool's.
namespace CodesTable {

// Up to `count` free numbers taken ("A") in one statement, rows another station has
// locked passed over; lowest ID first.
QStringList TakeFree(QSqlDatabase db, int count);
bool AnyFree(QSqlDatabase db);
// Every row carrying one of these numbers (at most Database::ListSlice) gets that flag.
void SetFlag(QSqlDatabase db, const QStringList& codes, const QString& flag);
// Those of these numbers still free become used.
void UseFree(QSqlDatabase db, const QStringList& codes);
void RemoveAll();
void RemoveRow(qint64 id);

} // namespace CodesTable
