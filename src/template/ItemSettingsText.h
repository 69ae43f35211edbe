#pragma once

#include "ItemSettings.h"

#include <QList>

// The item-settings text of a template (INI form, CR LF, one section per item).
namespace ItemSettingsText {

// Sections of a type other than "E", "C", "L", "I" yield no item; junk lines are ignored.
QList<ItemSettings> Parse(const QString& text);
QString Write(const QList<ItemSettings>& items);
// What a section stores as DataType: labels keep a non-zero value else 3, pictures always 4.
int StoredDataType(const QString& type, int dataType);
// RGB as 0x00BBGGRR and back.
int ColorValue(int red, int green, int blue);

} // namespace ItemSettingsText
