#pragma once

class FieldEdit;
class WaybillTemplate;

// What a double click on a pick field and the ">>" buttons do in entry mode: open the
// sender or receiver picker, or the postcode spacing dialog, and fill the waybill.
namespace PickFields {
void ItemDblClick(WaybillTemplate& model, FieldEdit* edit);
void RcvButtonClick(WaybillTemplate& model);
void SendButtonClick(WaybillTemplate& model);
} // namespace PickFields
