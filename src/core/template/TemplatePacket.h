#pragma once

#include <QList>
#include <QString>
#include <QVariant>

// A template row in the client-dataset XML data packet that the Windows program exchanges
// templates in. Written as that program writes it (one ASCII line, no encoding in the
// declaration, non-ASCII as character references, memo bytes in GBK, binary and memo
// values in Base64); read tolerantly (any declaration, raw GBK or UTF-8, attribute names
// in any case, missing attributes as null).
struct TemplatePacket {
    struct Column {
        QString name;
        QString fieldType; // "i4", "r8", "string", "bin.hex", ...
        QString subType;   // "Binary", "Text", "Autoinc", ...
    };
    QList<Column> columns;
    bool hasRow = false;
    QList<QVariant> row; // by column; texts as QString, numbers as numbers, binary as QByteArray

    static constexpr qint64 MaxFileBytes = 100LL * 1024 * 1024;

    // The row of table Model with that ID (no row when there is none).
    static TemplatePacket fromTemplateRow(int id);
    QByteArray toXml() const;
    // Throws AppError with a message for the user on anything that is not a sound packet.
    static TemplatePacket fromXml(const QByteArray& bytes);
    static TemplatePacket load(const QString& path);
    void save(const QString& path) const;

    QVariant value(const QString& column) const; // ignoring case; null when missing
};
