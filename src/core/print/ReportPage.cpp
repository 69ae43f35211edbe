/*
 * Answers how many pages a report prints and what each text object shows on a record's page: the
 * drawn number, fixed text, a field value, or an address built by AddressFields from the block's
 * S, X and Z fields.
 */
#include "ReportPage.h"

#include "AddressFields.h"
#include "MemDataSet.h"

int ReportPage::pageCount() const {
    // Without a dataset one page prints; an empty dataset gives zero.
    return dataSet ? dataSet->recordCount() : 1;
}

const ReportObject* ReportPage::find(const QString& objectName) const {
    // The first match wins, ignoring case.
    for (const ReportObject& o : objects)
        if (o.name.compare(objectName, Qt::CaseInsensitive) == 0)
            return &o;
    return nullptr;
}

QString ReportPage::textOf(const ReportObject& object, int record) const {
    if (object.number)
        return numbers.value(record);
    if (object.dataField.isEmpty())
        return object.text;
    if (!dataSet || record < 0 || record >= dataSet->recordCount())
        return {};
    auto value = [this, record](const QString& name) {
        const int field = dataSet->fieldIndex(name);
        return field < 0 ? QString() : dataSet->valueAt(record, field).toString();
    };
    if (object.regionBlock.isEmpty())
        return value(object.dataField);
    const QString& block = object.regionBlock;
    return AddressFields::printed(value(object.dataField), value(block + QLatin1Char('S')),
                                  value(block + QLatin1Char('X')), value(block + QLatin1Char('Z')),
                                  object.regionInBoxes, object.regionBoxes);
}
