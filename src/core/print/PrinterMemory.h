#pragma once

#include <QString>

// Which printer each template goes to on this station, and whether it goes there without
// the print dialog; kept in "config.ini", section "printer" (printers are the station's own).
namespace PrinterMemory {
QString PrinterFor(int modelId);
void Remember(int modelId, const QString& printer);
bool Direct(int modelId);
void SetDirect(int modelId, bool direct);
} // namespace PrinterMemory
