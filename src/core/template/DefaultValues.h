#pragma once

class MemDataSet;
class WaybillTemplate;

// The waybill values saved with 保存内容 ("DefaultValues.ini", section "Default"), one
// file for all templates: each key keeps the last value saved for that field key.
namespace DefaultValues {
// The record's values of the template's entry fields and tick boxes. Line breaks are
// stored as "[#13#10]", tick boxes as "Y"/"N".
void saveDefaultValues(const WaybillTemplate& model, const MemDataSet& record);
// A key missing from the file empties its field; system fields are never overwritten.
// The record is left in edit state.
void loadDefaultValues(const WaybillTemplate& model, MemDataSet& record);
} // namespace DefaultValues
