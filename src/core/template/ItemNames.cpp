#include "ItemNames.h"

QString ItemNames::newName(const QString& base) {
    for (Count& c : m_counts) {
        if (c.base.compare(base, Qt::CaseInsensitive) == 0) {
            c.n += 1;
            return QStringLiteral("S%1_%2").arg(c.n, 2, 10, QLatin1Char('0')).arg(base);
        }
    }
    m_counts.append(Count{base, 1});
    return QStringLiteral("S01_") + base;
}

QString stripItemPrefix(const QString& name) {
    if (name.size() > 4 && name[0] == QLatin1Char('S') && name[3] == QLatin1Char('_'))
        return name.mid(4);
    return name;
}
