#pragma once

#include <QSqlDatabase>
#include <QStringList>

#include <array>
#include <optional>

// The statements on table PrinterCalibrations: offset and scale per printer and template.
namespace CalibrationRows {

// DX, DY, SX, SY as stored; nothing when that printer has none for that template.
std::optional<std::array<double, 4>> read(QSqlDatabase db, const QString& printer, int templateId);
QStringList printers(QSqlDatabase db);
QList<int> templatesOf(QSqlDatabase db, const QString& printer);
// Replaces the row; part of the caller's transaction.
void write(QSqlDatabase db, const QString& printer, int templateId, const std::array<double, 4>& values);

} // namespace CalibrationRows
