#pragma once

#include <QSqlDatabase>
#include <QStringList>

// The statements on table CODES, the waybill-number pool; what they mean is NumberPool's.
namespace CodesTable {

// Up to `count` free numbers taken ("A") in one statement, rows another station has
// locked passed over; lowest ID first.
QStringList takeFree(QSqlDatabase db, int count);
bool anyFree(QSqlDatabase db);
// Every row carrying one of these numbers (at most Database::ListSlice) gets that flag.
void setFlag(QSqlDatabase db, const QStringList& codes, const QString& flag);
// Those of these numbers still free become used.
void useFree(QSqlDatabase db, const QStringList& codes);
void removeAll();
void removeRow(qint64 id);

} // namespace CodesTable
