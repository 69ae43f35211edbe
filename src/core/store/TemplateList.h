#pragma once

#include <QList>
#include <QString>

// The stored templates by name (table Model).
namespace TemplateList {
struct Entry {
    int id;
    QString name;
};
// Every template, by name.
QList<Entry> all();
// The oldest template of that name, in any letter case; 0 when there is none.
int idOf(const QString& name);
} // namespace TemplateList
