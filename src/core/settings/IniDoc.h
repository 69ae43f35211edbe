#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// An INI text read and written by the Windows rules: section names and keys matched
// without case, blanks around keys and values dropped, ";" lines and lines before the
// first section ignored, lines ending at CR LF, CR or LF. Writing a key replaces its
// line in place (or adds it at the end of its section), so comments and the order of
// everything else survive.
class IniDoc {
public:
    struct Entry {
        QString key;
        QString value;
    };
    struct Section {
        QString name;
        QList<Entry> entries;
        // First entry with that key, ignoring case; nullptr when missing.
        const Entry* find(const QString& key) const;
        QString value(const QString& key, const QString& def = {}) const;
    };

    static IniDoc fromText(const QString& text);
    QString toText() const; // lines joined by CR LF

    QList<Section> sections() const;
    QString value(const QString& section, const QString& key, const QString& def = {}) const;
    void setValue(const QString& section, const QString& key, const QString& value);

private:
    // Index of the section's header line, or -1.
    qsizetype findSection(const QString& section) const;
    // Index of the key's line within the section starting at header, or -1.
    qsizetype findKey(qsizetype header, const QString& key) const;
    static bool isHeader(const QString& line, QString* name = nullptr);
    static bool splitEntry(const QString& line, Entry* entry);

    QStringList m_lines;
};
