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
    QString itemType() const;
};

// The 101 keys in catalogue order.
const QList<Entry>& entries();
const Entry* find(const QString& key);

} // namespace FieldCatalog

QString captionOf(const QString& key);
QString groupOf(const QString& key);
QString pickKindOf(const QString& key);
bool isSystemField(const QString& key);
QString keyOfCaption(const QString& caption);
