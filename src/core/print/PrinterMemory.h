#pragma once

#include <QString>

// Which printer each template goes to on this station, and whether it goes there without
// the print dialog; kept in "config.ini", section "printer" (printers are the station's own).
namespace PrinterMemory {
QString printerFor(int templateId);
void remember(int templateId, const QString& printer);
bool direct(int templateId);
void setDirect(int templateId, bool direct);
} // namespace PrinterMemory
