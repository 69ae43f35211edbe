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
        const Entry* Find(const QString& key) const;
        QString Value(const QString& key, const QString& def = {}) const;
    };

    static IniDoc FromText(const QString& text);
    QString ToText() const; // lines joined by CR LF

    QList<Section> Sections() const;
    QString Value(const QString& section, const QString& key, const QString& def = {}) const;
    void SetValue(const QString& section, const QString& key, const QString& value);

private:
    // Index of the section's header line, or -1.
    qsizetype FindSection(const QString& section) const;
    // Index of the key's line within the section starting at header, or -1.
    qsizetype FindKey(qsizetype header, const QString& key) const;
    static bool IsHeader(const QString& line, QString* name = nullptr);
    static bool SplitEntry(const QString& line, Entry* entry);

    QStringList m_lines;
};
