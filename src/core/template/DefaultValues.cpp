/*
 * Saves a waybill's entry and tick-box values into one shared INI file and loads them back into a
 * record, field key by field key. Both directions walk the template's items with the same filter,
 * so a field is loaded only if it would have been saved; loading also skips system fields.
 */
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
    return item->fillsField() && item->source == TemplateItem::Source::Entry && !item->fieldName.isEmpty() &&
           record.hasField(item->fieldName);
}
} // namespace

void saveDefaultValues(const WaybillTemplate& model, const MemDataSet& record) {
    // The whole file is read first, so keys saved from other templates survive the rewrite.
    IniDoc doc = readIniFile(FileName);
    for (const TemplateItem* item : model.items()) {
        if (!filled(item, record))
            continue;
        const QString value = record.text(item->fieldName);
        if (item->kind == TemplateItem::Kind::TickBox)
            doc.setValue(Section, item->fieldName, value == Tick ? QStringLiteral("Y") : QStringLiteral("N"));
        else
            doc.setValue(Section, item->fieldName,
                         QString(value).replace(QLatin1String("\r\n"), QLatin1String("[#13#10]")));
    }
    writeIniFile(FileName, doc);
}

void loadDefaultValues(const WaybillTemplate& model, MemDataSet& record) {
    static const QRegularExpression marker(QStringLiteral("\\[#13#10\\]"),
                                           QRegularExpression::CaseInsensitiveOption);
    const IniDoc doc = readIniFile(FileName);
    for (const TemplateItem* item : model.items()) {
        if (!filled(item, record) || isSystemField(item->fieldName))
            continue;
        QString value = doc.value(Section, item->fieldName);
        // Only an exact "Y" ticks the box; "y" or any other value leaves it empty.
        if (item->kind == TemplateItem::Kind::TickBox)
            value = value == QLatin1String("Y") ? Tick : QString();
        else
            value.replace(marker, QStringLiteral("\r\n"));
        // edit is called only when a field is loaded, so a template with no such items leaves the
        // record's state unchanged.
        record.edit();
        record.setValue(item->fieldName, value);
    }
}

} // namespace DefaultValues
