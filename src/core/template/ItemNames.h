#pragma once

#include <QList>
#include <QString>

// Hands out unique item names "S01_R_Man", "S02_R_Man", "S01_Label", ... per base
// (a field key, "Label" or "Image"), bases matched without case.
class ItemNames {
public:
    QString newName(const QString& base);
    // A name already given ("S03_R_Man"): later names of its base come after it.
    void take(const QString& name);
    void clear() { m_counts.clear(); }

private:
    struct Count {
        QString base;
        int n = 0;
    };
    QList<Count> m_counts;
};

// The base of an item name: "S01_R_Man" -> "R_Man"; anything not of the form
// upper-case S, two characters, "_" and more is answered unchanged.
QString stripItemPrefix(const QString& name);
