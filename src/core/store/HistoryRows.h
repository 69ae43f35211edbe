#pragma once

#include <QSet>
#include <QSqlDatabase>
#include <QStringList>

class MemDataSet;

// Rows of table Bills, the print history, as the reprint and the recovery of prints not
// yet recorded read them.
namespace HistoryRows {

// The rows with these IDs, every column.
void load(MemDataSet& into, const QList<qint64>& ids);
// The rows that printed this number (from the pool, or scanned in as the barcode), oldest first.
QList<qint64> ofNumber(const QString& number);
// PrintCount + 1 for each row. Part of the caller's transaction.
void countPrint(const QList<qint64>& ids);
// Whether the history holds a print of that number at that time; of that template to that
// receiver at that time, for a waybill without number.
bool hasNumberPrint(QSqlDatabase db, const QString& number, const QVariant& printTime);
bool hasPrint(QSqlDatabase db, const QVariant& printTime, const QVariant& templateId,
              const QString& receiver);
// The numbers among these already on a parcel: printed in the history (from the pool or
// scanned in), or marked used in the pool.
QSet<QString> onPaper(QSqlDatabase db, const QStringList& numbers);

} // namespace HistoryRows
