#pragma once

#include <QString>

// Windows' Trim: blanks and control characters (everything up to U+0020) off both ends.
inline QString TrimBlanks(const QString& s)
{
    qsizetype begin = 0;
    qsizetype end = s.size();
    while (begin < end && s[begin].unicode() <= 0x20)
        ++begin;
    while (end > begin && s[end - 1].unicode() <= 0x20)
        --end;
    return s.mid(begin, end - begin);
}
