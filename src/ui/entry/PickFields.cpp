/*
 * Sends pick requests to the installed PickService: a postcode field is respaced through the
 * service's dialog, and sender or receiver fields and buttons fill the record from one picked
 * contact. With no service installed, nothing happens.
 */
#include "PickFields.h"

#include "ContactFill.h"
#include "FieldCatalog.h"
#include "FieldEdit.h"
#include "MemDataSet.h"
#include "PickService.h"

namespace PickFields {

namespace {

void pickContact(MemDataSet* target, bool receiver) {
    PickService* service = PickService::current();
    if (!service || !target)
        return;
    MemDataSet picked;
    // A cancelled or empty pick leaves the target untouched; otherwise only the first picked row
    // is copied, into the fields with the R_ or S_ prefix.
    if (!(receiver ? service->pickRcvMan(picked) : service->pickSendMan(picked)) || picked.recordCount() == 0)
        return;
    picked.first();
    ContactFill::fillFromContact(picked, *target, receiver ? QStringLiteral("R_") : QStringLiteral("S_"));
}

} // namespace

void pickIntoField(FieldEdit* edit) {
    MemDataSet* ds = edit->dataSet();
    const QString key = edit->dataField();
    // Kinds other than P, R and S do nothing.
    const QString kind = pickKindOf(key);
    if (kind == QLatin1String("P")) {
        PickService* service = PickService::current();
        if (!service || !ds)
            return;
        // Spaces are stripped before the dialog; an empty answer, which a cancel gives, leaves the
        // field as it was.
        const QString spaced = service->spacePostCode(edit->value().remove(QLatin1Char(' ')));
        if (!spaced.isEmpty()) {
            ds->edit();
            ds->setValue(key, spaced);
        }
    } else if (kind == QLatin1String("R") || kind == QLatin1String("S")) {
        pickContact(ds, kind == QLatin1String("R"));
    }
}

void pickReceiver(MemDataSet* record) {
    pickContact(record, true);
}

void pickSender(MemDataSet* record) {
    pickContact(record, false);
}

} // namespace PickFields
