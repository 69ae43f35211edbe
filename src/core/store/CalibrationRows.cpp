/*
 * Reads and writes per-printer, per-template calibration in table PrinterCalibrations: four
 * doubles DX, DY, SX, SY keyed by Printer and ModelID. read returns the first matching row, and
 * printers and templatesOf list what is stored, sorted. write replaces a row by a delete and then
 * an insert, so it relies on the caller's transaction to make those two steps one change.
 */
#include "CalibrationRows.h"

#include "Database.h"

#include <QSqlQuery>

namespace CalibrationRows {

std::optional<std::array<double, 4>> read(QSqlDatabase db, const QString& printer, int templateId) {
    QSqlQuery q = Database::run(
        db, QStringLiteral("select DX, DY, SX, SY from PrinterCalibrations where Printer=? and ModelID=?"),
        {printer, templateId});
    // No row gives nullopt rather than zeros, so an uncalibrated pair stays distinct from a stored
    // zero offset.
    if (!q.next())
        return std::nullopt;
    return std::array<double, 4>{q.value(0).toDouble(), q.value(1).toDouble(), q.value(2).toDouble(),
                                 q.value(3).toDouble()};
}

QStringList printers(QSqlDatabase db) {
    QStringList printers;
    QSqlQuery q = Database::run(
        db, QStringLiteral("select distinct Printer from PrinterCalibrations order by Printer"));
    while (q.next())
        printers.append(q.value(0).toString());
    return printers;
}

QList<int> templatesOf(QSqlDatabase db, const QString& printer) {
    QList<int> ids;
    QSqlQuery q = Database::run(
        db, QStringLiteral("select ModelID from PrinterCalibrations where Printer=? order by ModelID"),
        {printer});
    while (q.next())
        ids.append(q.value(0).toInt());
    return ids;
}

void write(QSqlDatabase db, const QString& printer, int templateId, const std::array<double, 4>& values) {
    // Deleting first keeps at most one row per printer and template without relying on a unique
    // key; values go in array order DX, DY, SX, SY, the same order read returns.
    Database::run(db, QStringLiteral("delete from PrinterCalibrations where Printer=? and ModelID=?"),
                  {printer, templateId});
    Database::run(
        db,
        QStringLiteral(
            "insert into PrinterCalibrations (Printer, ModelID, DX, DY, SX, SY) values (?, ?, ?, ?, ?, ?)"),
        {printer, templateId, values[0], values[1], values[2], values[3]});
}

} // namespace CalibrationRows
