#pragma once

#include <QString>

// Which printer each template goes to on this station, and whether it goes there without
// the print dialog; kept in "config.ini", section "printer" (printers are the station's own).
namespace PrinterMemory {
QString PrinterFor(int templateId);
void Remember(int templateId, const QString& printer);
bool Direct(int templateId);
void SetDirect(int templateId, bool direct);
} // namespace PrinterMemory
