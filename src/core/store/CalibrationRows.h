#pragma once

#include <QSqlDatabase>
#include <QStringList>

#include <array>
#include <optional>

// The statements on table PrinterCalibrations: offset and scale per printer and template.
namespace CalibrationRows {

// DX, DY, SX, SY as stored; nothing when that printer has none for that template.
std::optional<std::array<double, 4>> Read(QSqlDatabase db, const QString& printer, int templateId);
QStringList Printers(QSqlDatabase db);
QList<int> TemplatesOf(QSqlDatabase db, const QString& printer);
// Replaces the row; part of the caller's transaction.
void Write(QSqlDatabase db, const QString& printer, int templateId, const std::array<double, 4>& values);

} // namespace CalibrationRows
