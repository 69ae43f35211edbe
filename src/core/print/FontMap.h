#pragma once

#include <QFont>
#include <QString>

// Templates name the fonts of Windows ("Arial", "宋体", "黑体", "MS Sans Serif"). Here they
// are set in metric-compatible free fonts, mapped in this one place, so a value takes the
// room (and the line pitch) its template was laid out for.
namespace FontMap {
// The family to use for a font name a template stores; the name itself when there is no
// mapping or the mapped family is not installed.
QString family(const QString& storedName);
// A font of that stored name, mapped.
QFont font(const QString& storedName);
} // namespace FontMap
