#pragma once

class FieldEdit;
class WaybillTemplate;

// What a double click on a pick field and the ">>" buttons do in entry mode: open the
// sender or receiver picker, or the postcode spacing dialog, and fill the waybill.
namespace PickFields {
void pickIntoField(WaybillTemplate& model, FieldEdit* edit);
void pickReceiver(WaybillTemplate& model);
void pickSender(WaybillTemplate& model);
} // namespace PickFields
