#pragma once

#include "ItemSettings.h"

#include <QList>

// The item-settings text of a template (INI form, CR LF, one section per item).
namespace ItemSettingsText {

// Sections of a type other than "E", "C", "L", "I" yield no item; junk lines are ignored.
QList<ItemSettings> parse(const QString& text);
QString write(const QList<ItemSettings>& items);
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
