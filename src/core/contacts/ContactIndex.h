#pragma once

#include <QString>
#include <QVector>

// The searched columns (name, company, address, phones) of every contact of one list, held
// once so that a search as you type filters in memory instead of scanning the table at every
// keystroke. Matches as the list's "like '%text%'" does, ignoring case.
class ContactIndex {
public:
    // The contacts of that type ("S" or "R").
    void load(const QString& type);
    // The IDs of the contacts one of whose searched columns contains the text, in order.
    QVector<qint64> filter(const QString& text);
    int size() const { return int(m_ids.size()); }

private:
    QVector<qint64> m_ids;
    QVector<QString> m_texts; // the three columns folded, separated by a character never typed
    QString m_lastText;
    QVector<int> m_lastHits; // positions matched by m_lastText
    bool m_hasLast = false;
};
