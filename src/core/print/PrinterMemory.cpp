#include "PrinterMemory.h"

#include "Settings.h"

namespace PrinterMemory {

namespace {
const QString Ini = QStringLiteral("config.ini");
const QString Section = QStringLiteral("printer");
QString Key(int modelId) { return QStringLiteral("Model%1").arg(modelId); }
} // namespace

QString PrinterFor(int modelId) { return ReadIniStr(Ini, Section, Key(modelId), QString()); }

void Remember(int modelId, const QString& printer)
{
    if (PrinterFor(modelId) != printer)
        WriteIniStr(Ini, Section, Key(modelId), printer);
}

bool Direct(int modelId) { return ReadIniStr(Ini, Section, Key(modelId) + QStringLiteral(".Direct"), QStringLiteral("N")) == QLatin1String("Y"); }

void SetDirect(int modelId, bool direct)
{
    WriteIniStr(Ini, Section, Key(modelId) + QStringLiteral(".Direct"), direct ? QStringLiteral("Y") : QStringLiteral("N"));
}

} // namespace PrinterMemory
