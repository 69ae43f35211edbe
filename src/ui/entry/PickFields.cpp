#include "PickFields.h"

#include "ContactFill.h"
#include "FieldCatalog.h"
#include "FieldEdit.h"
#include "MemDataSet.h"
#include "PickService.h"
#include "WaybillTemplate.h"

namespace PickFields {

namespace {

void PickContact(MemDataSet* target, bool receiver) {
    PickService* service = PickService::Current();
    if (!service || !target)
        return;
    MemDataSet picked;
    if (!(receiver ? service->pickRcvMan(picked) : service->pickSendMan(picked)) || picked.RecordCount() == 0)
        return;
    picked.First();
    ContactFill::FillFromContact(picked, *target, receiver ? QStringLiteral("R_") : QStringLiteral("S_"));
}

} // namespace

void pickIntoField(WaybillTemplate&, FieldEdit* edit) {
    MemDataSet* ds = edit->DataSet();
    const QString key = edit->DataField();
    const QString kind = PickKindOf(key);
    if (kind == QLatin1String("P")) {
        PickService* service = PickService::Current();
        if (!service || !ds)
            return;
        const QString spaced = service->spacePostCode(edit->Value().remove(QLatin1Char(' ')));
        if (!spaced.isEmpty()) {
            ds->Edit();
            ds->SetValue(key, spaced);
        }
    } else if (kind == QLatin1String("R") || kind == QLatin1String("S")) {
        PickContact(ds, kind == QLatin1String("R"));
    }
}

void pickReceiver(WaybillTemplate& model) {
    PickContact(model.DataSet, true);
}

void pickSender(WaybillTemplate& model) {
    PickContact(model.DataSet, false);
}

} // namespace PickFields
