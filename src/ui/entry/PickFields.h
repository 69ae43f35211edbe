#pragma once

class FieldEdit;
class MemDataSet;

// What a double click on a pick field and the ">>" buttons do in entry mode: open the
// sender or receiver picker, or the postcode spacing dialog, and fill the waybill.
namespace PickFields {
void pickIntoField(FieldEdit* edit);
void pickReceiver(MemDataSet* record);
void pickSender(MemDataSet* record);
} // namespace PickFields
