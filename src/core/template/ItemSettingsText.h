#pragma once

#include "ItemSettings.h"

#include <QList>

#include <utility>

// The item-settings text of a template (INI form, CR LF, one section per item).
namespace ItemSettingsText {

// The template's own values, kept in the settings text in a section "[Template]" of type
// "T", which yields no item here and none in programs that know only items: the carrier
// ("Carrier"). Empty when not stored.
QString templateValue(const QString& text, const QString& key);
// The text with that value set (or taken out when empty), everything else as it was.
QString withTemplateValue(const QString& text, const QString& key, const QString& value);

// Sections of a type other than "E", "C", "L", "I" yield no item; junk lines are ignored.
QList<ItemSettings> parse(const QString& text);
QString write(const QList<ItemSettings>& items);
// The items written over the stored text they were read from: each item paired with the
// name of the stored section it was read from (empty: a new item). A section whose item did
// not change is written as it stands, byte for byte; a changed one keeps its lines but for
// the keys whose written value changed (set in place, or added) and those no longer written
// (taken out), so keys a section never had are not added. New items are written whole.
// Stored sections that are no items (of another type) stay after the items; those of items
// the user deleted go.
QString merge(const QString& stored, const QList<std::pair<QString, ItemSettings>>& items);
// What a section stores as DataType: labels keep a non-zero value else 3, pictures always 4.
int storedDataType(const QString& type, int dataType);
// Item positions and sizes lie within this many surface pixels of the origin.
constexpr int MaxCoordinate = 10000;
// The first item whose stored position or size is not a number in range, as a message;
// empty when all are sound.
QString geometryProblem(const QString& text);
// "L", "C", "R" as a horizontal alignment (anything else: left).
Qt::Alignment alignmentOf(const QString& letter);
// The letter of a horizontal alignment.
QString letterOf(Qt::Alignment alignment);

} // namespace ItemSettingsText
