#pragma once

class FieldEdit;
class TPFObj;

// What a double click on a pick field and the ">>" buttons do in entry mode: open the
// sender or receiver picker, or the postcode spacing dialog, and fill the waybill.
namespace PickFields {
void ItemDblClick(TPFObj& model, FieldEdit* edit);
void RcvButtonClick(TPFObj& model);
void SendButtonClick(TPFObj& model);
} // namespace PickFields
