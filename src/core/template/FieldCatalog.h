#pragma once

#include <QList>
#include <QString>

// The fixed vocabulary of waybill fields: key, caption, group, pick kind, system flag.
// All lookups ignore case.
namespace FieldCatalog {

struct Entry {
    QString key;
    QString caption;
    QString group;    // SEND, RCV, DOC, USER, CK, POST, SYS
    QString pickKind; // "S", "R", "P" or empty
    bool system = false;
    // "C" for tick-box keys (CK..), "E" for all others.
    QString ItemType() const;
};

// The 101 keys in catalogue order.
const QList<Entry>& Entries();
const Entry* Find(const QString& key);

} // namespace FieldCatalog

QString CaptionOf(const QString& key);
QString GroupOf(const QString& key);
QString PickKindOf(const QString& key);
bool IsSystemField(const QString& key);
QString KeyOfCaption(const QString& caption);
