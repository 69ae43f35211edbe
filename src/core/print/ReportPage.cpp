#include "ReportPage.h"

#include "MemDataSet.h"

int ReportPage::pageCount() const {
    return dataSet ? dataSet->recordCount() : 1;
}

const ReportObject* ReportPage::find(const QString& objectName) const {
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
    const int field = dataSet->fieldIndex(object.dataField);
    return field < 0 ? QString() : dataSet->valueAt(record, field).toString();
}
