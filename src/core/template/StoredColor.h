#pragma once

#include <QColor>

// Colours as the settings text stores them: 0x00BBGGRR, system colours negative.
namespace StoredColor {
constexpr int clWindow = -16777211;
constexpr int clBtnFace = -16777201;
constexpr int clBlue = 0xFF0000;
constexpr int clBlack = 0;

inline QColor toQColor(int value) {
    if (value == clBtnFace)
        return QColor(0xF0, 0xF0, 0xF0);
    if (value < 0)
        return QColor(Qt::white);
    return QColor(value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF);
}

inline int fromQColor(const QColor& c) {
    return (c.blue() << 16) | (c.green() << 8) | c.red();
}

// "#RRGGBB" as the catalogue gives pick colours.
inline int fromHtml(const char* rgb) {
    return fromQColor(QColor(QLatin1String(rgb)));
}
} // namespace StoredColor
