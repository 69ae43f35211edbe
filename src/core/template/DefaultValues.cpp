#include "DefaultValues.h"

#include "FieldCatalog.h"
#include "MemDataSet.h"
#include "Settings.h"
#include "TemplateItem.h"
#include "WaybillTemplate.h"

#include <QRegularExpression>

namespace DefaultValues {

namespace {
const QString FileName = QStringLiteral("DefaultValues.ini");
const QString Section = QStringLiteral("Default");
} // namespace

namespace {
const QString Tick = QStringLiteral("√");

// The fields a template's entry fields and tick boxes fill in that record, by item.
bool filled(const TemplateItem* item, const MemDataSet& record) {
    return (item->Type == QLatin1String("E") || item->Type == QLatin1String("C")) && item->DataType == 0 &&
           !item->FieldName.isEmpty() && record.hasField(item->FieldName);
}
} // namespace

void saveDefaultValues(const WaybillTemplate& model, const MemDataSet& record) {
    IniDoc doc = readIniFile(FileName);
    for (const TemplateItem* item : model.Items) {
        if (!filled(item, record))
            continue;
        const QString value = record.text(item->FieldName);
        if (item->Type == QLatin1String("C"))
            doc.setValue(Section, item->FieldName, value == Tick ? QStringLiteral("Y") : QStringLiteral("N"));
        else
            doc.setValue(Section, item->FieldName,
                         QString(value).replace(QLatin1String("\r\n"), QLatin1String("[#13#10]")));
    }
    writeIniFile(FileName, doc);
}

void loadDefaultValues(const WaybillTemplate& model, MemDataSet& record) {
    static const QRegularExpression marker(QStringLiteral("\\[#13#10\\]"),
                                           QRegularExpression::CaseInsensitiveOption);
    const IniDoc doc = readIniFile(FileName);
    for (const TemplateItem* item : model.Items) {
        if (!filled(item, record) || isSystemField(item->FieldName))
            continue;
        QString value = doc.value(Section, item->FieldName);
        if (item->Type == QLatin1String("C"))
            value = value == QLatin1String("Y") ? Tick : QString();
        else
            value.replace(marker, QStringLiteral("\r\n"));
        record.edit();
        record.setValue(item->FieldName, value);
    }
}

} // namespace DefaultValues
