#include "PrinterMemory.h"

#include "Settings.h"

namespace PrinterMemory {

namespace {
const QString Ini = QStringLiteral("config.ini");
const QString Section = QStringLiteral("printer");
QString Key(int templateId) {
    return QStringLiteral("Model%1").arg(templateId);
}
} // namespace

QString PrinterFor(int templateId) {
    return ReadIniStr(Ini, Section, Key(templateId), QString());
}

void Remember(int templateId, const QString& printer) {
    if (PrinterFor(templateId) != printer)
        WriteIniStr(Ini, Section, Key(templateId), printer);
}

bool Direct(int templateId) {
    return ReadIniStr(Ini, Section, Key(templateId) + QStringLiteral(".Direct"), QStringLiteral("N")) ==
           QLatin1String("Y");
}

void SetDirect(int templateId, bool direct) {
    WriteIniStr(Ini, Section, Key(templateId) + QStringLiteral(".Direct"),
                direct ? QStringLiteral("Y") : QStringLiteral("N"));
}

} // namespace PrinterMemory
