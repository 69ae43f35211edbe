/*
 * Keeps one running counter per name base, so that new item names stay above every name already
 * given or taken.
 */
#include "ItemNames.h"

#include <algorithm>

QString ItemNames::newName(const QString& base) {
    for (Count& c : m_counts) {
        if (c.base.compare(base, Qt::CaseInsensitive) == 0) {
            c.n += 1;
            // The second request for "R_Man" gives "S02_R_Man".
            return QStringLiteral("S%1_%2").arg(c.n, 2, 10, QLatin1Char('0')).arg(base);
        }
    }
    m_counts.append(Count{base, 1});
    return QStringLiteral("S01_") + base;
}

void ItemNames::take(const QString& name) {
    const QString base = stripItemPrefix(name);
    // The two characters after the S are the number: "S03_R_Man" gives 3, so a later
    // newName("R_Man") gives S04. An unprefixed name counts as 0.
    const int n = name == base ? 0 : QStringView(name).mid(1, 2).toInt();
    for (Count& c : m_counts)
        if (c.base.compare(base, Qt::CaseInsensitive) == 0) {
            // Taking a lower number never moves the counter back.
            c.n = std::max(c.n, n);
            return;
        }
    m_counts.append(Count{base, n});
}

QString stripItemPrefix(const QString& name) {
    if (name.size() > 4 && name[0] == QLatin1Char('S') && name[3] == QLatin1Char('_'))
        return name.mid(4);
    return name;
}
