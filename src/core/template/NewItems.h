#pragma once

#include "TemplateItem.h"

class WaybillTemplate;

// Items as the designer adds them, at the origin: the caller places them.
namespace NewItems {
// An entry field ("E") or a tick box ("C") for the field with that key; none for another
// type. Fields of the sender, receiver and postcode groups take their group's colour.
std::optional<TemplateItem> field(const QString& type, const QString& key, const WaybillTemplate& model);
TemplateItem text(const WaybillTemplate& model);
TemplateItem picture();
} // namespace NewItems
