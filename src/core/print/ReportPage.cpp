#include "ReportPage.h"

#include "MemDataSet.h"

int ReportPage::PageCount() const {
    return dataSet ? dataSet->RecordCount() : 1;
}

const ReportObject* ReportPage::Find(const QString& objectName) const {
    for (const ReportObject& o : objects)
        if (o.name.compare(objectName, Qt::CaseInsensitive) == 0)
            return &o;
    return nullptr;
}

QString ReportPage::TextOf(const ReportObject& object, int record) const {
    if (object.number)
        return numbers.value(record);
    if (object.dataField.isEmpty())
        return object.text;
    if (!dataSet || record < 0 || record >= dataSet->RecordCount())
        return {};
    const int field = dataSet->FieldIndex(object.dataField);
    return field < 0 ? QString() : dataSet->ValueAt(record, field).toString();
}
