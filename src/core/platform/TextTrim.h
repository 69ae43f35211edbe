#pragma once

#include <QString>

// Windows' Trim: blanks and control characters (everything up to U+0020) off both ends.
inline QString trimBlanks(const QString& s) {
    qsizetype begin = 0;
    qsizetype end = s.size();
    while (begin < end && s[begin].unicode() <= 0x20)
        ++begin;
    while (end > begin && s[end - 1].unicode() <= 0x20)
        --end;
    return s.mid(begin, end - begin);
}

// Text from elsewhere as it may reach a terminal or a field: line breaks as "\n", tabs
// kept, every other control character (escape sequences' ESC, BEL, ...) dropped.
inline QString withoutControls(QString s) {
    s.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    s.removeIf([](QChar c) {
        const char16_t u = c.unicode();
        return (u < 0x20 && u != u'\t' && u != u'\n') || (u >= 0x7F && u <= 0x9F);
    });
    return s;
}
