/*
 * Keeps, per template id, a printer name and a direct-print flag in config.ini's printer section,
 * under the keys Model<id> and Model<id>.Direct; the flag is stored as Y or N, and any other
 * stored value reads as false.
 */
#include "PrinterMemory.h"

#include "Settings.h"

namespace PrinterMemory {

namespace {
const QString Ini = QStringLiteral("config.ini");
const QString Section = QStringLiteral("printer");
QString key(int templateId) {
    return QStringLiteral("Model%1").arg(templateId);
}
} // namespace

QString printerFor(int templateId) {
    return readIniStr(Ini, Section, key(templateId), QString());
}

void remember(int templateId, const QString& printer) {
    // Skips the write when the stored name already matches.
    if (printerFor(templateId) != printer)
        writeIniStr(Ini, Section, key(templateId), printer);
}

bool direct(int templateId) {
    return readIniStr(Ini, Section, key(templateId) + QStringLiteral(".Direct"), QStringLiteral("N")) ==
           QLatin1String("Y");
}

void setDirect(int templateId, bool direct) {
    writeIniStr(Ini, Section, key(templateId) + QStringLiteral(".Direct"),
                direct ? QStringLiteral("Y") : QStringLiteral("N"));
}

} // namespace PrinterMemory
