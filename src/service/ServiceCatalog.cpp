/*
 * Builds the JSON lists a page may print with: the installed printers, each with the names of the
 * templates calibrated for it, and the templates with their page size, whether they take a pool
 * number, their typed fields and the printer remembered for them. Template names come from
 * TemplateList, so a calibration whose template is not listed is left out. The printer list is
 * cached in a function-local static and shared by every call.
 */
#include "ServiceCatalog.h"

#include "Calibration.h"
#include "Database.h"
#include "FieldCatalog.h"
#include "PrinterMemory.h"
#include "TemplateItem.h"
#include "TemplateList.h"
#include "WaybillTemplate.h"

#include <QElapsedTimer>
#include <QJsonObject>
#include <QPrinterInfo>

namespace ServiceCatalog {

namespace {

// The print system takes milliseconds to list its printers, and a page may ask on every
// order it opens: the list is asked for again once it is a few seconds old.
const QList<QPrinterInfo>& installedPrinters() {
    // The list and its age live for the whole run of the program and are shared by every caller of
    // printers().
    static QList<QPrinterInfo> printers;
    static QElapsedTimer age;
    // The timer is invalid on the first call, which forces a fetch; after that the list is fetched
    // again only once it is more than 5000 ms old.
    if (!age.isValid() || age.hasExpired(5000)) {
        printers = QPrinterInfo::availablePrinters();
        age.start();
    }
    return printers;
}

} // namespace

QJsonArray printers(QString* defaultPrinter) {
    // Maps template id to name, so calibrations can be reported by name and ids of templates not
    // in the list are dropped at the check below.
    QHash<int, QString> names;
    for (const TemplateList::Entry& t : TemplateList::all())
        names.insert(t.id, t.name);
    const QList<QPrinterInfo>& installed = installedPrinters();
    QString fallback;
    // If several printers report themselves default, the last one wins; when none does, fallback
    // stays empty.
    for (const QPrinterInfo& p : installed)
        if (p.isDefault())
            fallback = p.printerName();
    if (defaultPrinter)
        *defaultPrinter = fallback;
    QJsonArray printers;
    for (const QPrinterInfo& printer : installed) {
        const QString name = printer.printerName();
        QJsonArray templates;
        // Each printer's calibrations are read from the database on every call; only the printer
        // list itself is cached.
        for (int id : Calibration::templatesOf(Database::instance()->connection(), name))
            if (names.contains(id))
                templates.append(names.value(id));
        printers.append(QJsonObject{{QStringLiteral("name"), name},
                                    {QStringLiteral("isDefault"), name == fallback},
                                    {QStringLiteral("calibratedTemplates"), templates}});
    }
    return printers;
}

QJsonArray templates() {
    QJsonArray templates;
    for (const TemplateList::Entry& t : TemplateList::all()) {
        // Every template is loaded from the database each time the list is asked for.
        WaybillTemplate model(t.id, Database::instance()->connection());
        QJsonArray fields;
        QStringList seen;
        bool takesNumber = false;
        for (const TemplateItem* item : model.items()) {
            // A template takes a pool number as soon as any one of its items has the Number
            // source.
            takesNumber = takesNumber || item->source == TemplateItem::Source::Number;
            // Only typed entry items that fill a field are listed, once per field name compared
            // without case, so two items filling "Man" and "man" give one field.
            const bool typed = item->source == TemplateItem::Source::Entry && item->fillsField();
            if (!typed || item->fieldName.isEmpty() || seen.contains(item->fieldName, Qt::CaseInsensitive))
                continue;
            seen << item->fieldName;
            fields.append(QJsonObject{{QStringLiteral("key"), item->fieldName},
                                      {QStringLiteral("caption"), captionOf(item->fieldName)}});
        }
        // Tenths of a millimetre, as the page is laid out.
        auto mm = [](double cm) { return std::round(cm * 100) / 10; };
        // For example 10.16 cm gives round(1016) / 10 = 101.6 mm.
        templates.append(QJsonObject{{QStringLiteral("name"), t.name},
                                     {QStringLiteral("widthMm"), mm(model.pageWidthCm)},
                                     {QStringLiteral("heightMm"), mm(model.pageHeightCm)},
                                     {QStringLiteral("takesNumber"), takesNumber},
                                     // The printer the shop set up for it ("" none).
                                     {QStringLiteral("printer"), PrinterMemory::printerFor(t.id)},
                                     {QStringLiteral("fields"), fields}});
    }
    return templates;
}

} // namespace ServiceCatalog
