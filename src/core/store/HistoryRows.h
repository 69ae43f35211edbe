#pragma once

#include <QSqlDatabase>
#include <QStringList>

class MemDataSet;

// Rows of table Bills, the print history, as the reprint and the recovery of prints not
// yet recorded read them.
namespace HistoryRows {

// The rows with these IDs, every column.
void Load(MemDataSet& into, const QList<qint64>& ids);
// The rows that printed this number (from the pool, or scanned in as the barcode), oldest first.
QList<qint64> OfNumber(const QString& number);
// PrintCount + 1 for each row. Part of the caller's transaction.
void CountPrint(const QList<qint64>& ids);
// Whether the history holds a print of that number at that time; of that template to that
// receiver at that time, for a waybill without number.
bool HasNumberPrint(QSqlDatabase db, const QString& number, const QVariant& printTime);
bool HasPrint(QSqlDatabase db, const QVariant& printTime, const QVariant& templateId,
              const QString& receiver);

} // namespace HistoryRows
