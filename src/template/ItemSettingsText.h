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
// "L", "C", "R" as a horizontal alignment (anything else: left).
Qt::Alignment AlignmentOf(const QString& letter);

} // namespace ItemSettingsText
