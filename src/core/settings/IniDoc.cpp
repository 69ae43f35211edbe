/*
 * Holds the INI text as its raw lines and parses them again on every query, so text that is not
 * understood (comments, blank lines, lines before the first section) stays where it was. Lookups
 * scan from the top: the first matching section header and the first matching key within it win,
 * and later duplicates are kept but never read. setValue changes or inserts a single line, or
 * appends a new section, and toText writes the lines back.
 */
#include "IniDoc.h"

#include "TextTrim.h"

// The key is trimmed before comparing because splitEntry stores keys trimmed.
const IniDoc::Entry* IniDoc::Section::find(const QString& key) const {
    for (const Entry& e : entries)
        if (e.key.compare(trimBlanks(key), Qt::CaseInsensitive) == 0)
            return &e;
    return nullptr;
}

QString IniDoc::Section::value(const QString& key, const QString& def) const {
    const Entry* e = find(key);
    return e ? e->value : def;
}

IniDoc IniDoc::fromText(const QString& text) {
    IniDoc doc;
    QString normalised = text;
    // CR LF is replaced first, then a lone CR, so "a\r\nb" becomes two lines, not three.
    normalised.replace(QLatin1String("\r\n"), QLatin1String("\n"))
        .replace(QLatin1Char('\r'), QLatin1Char('\n'));
    doc.m_lines = normalised.split(QLatin1Char('\n'));
    // A final newline would otherwise leave an empty last line that toText writes as an extra
    // blank line: "a\n" splits to ["a", ""], kept as ["a"].
    if (!doc.m_lines.isEmpty() && doc.m_lines.constLast().isEmpty())
        doc.m_lines.removeLast();
    return doc;
}

QString IniDoc::toText() const {
    QString out;
    for (const QString& line : m_lines)
        out += line + QLatin1String("\r\n");
    return out;
}

bool IniDoc::isHeader(const QString& line, QString* name) {
    const QString t = trimBlanks(line);
    // "  [ Name ] rest" is the header "Name"; text after the first ']' is ignored.
    if (!t.startsWith(QLatin1Char('[')))
        return false;
    const qsizetype close = t.indexOf(QLatin1Char(']'));
    // Without ']' the line is no header, though splitEntry may still read it as an entry.
    if (close < 0)
        return false;
    if (name)
        *name = trimBlanks(t.mid(1, close - 1));
    return true;
}

bool IniDoc::splitEntry(const QString& line, Entry* entry) {
    const QString t = trimBlanks(line);
    // Only ';' starts a comment; a "#" line holding '=' is read as an entry.
    if (t.isEmpty() || t.startsWith(QLatin1Char(';')))
        return false;
    const qsizetype eq = t.indexOf(QLatin1Char('='));
    // No '=' at all, or '=' as the first character, leaves no key.
    if (eq <= 0)
        return false;
    entry->key = trimBlanks(t.left(eq));
    // The value is everything after the first '=', so it may contain '=' itself.
    entry->value = trimBlanks(t.mid(eq + 1));
    return !entry->key.isEmpty();
}

QList<IniDoc::Section> IniDoc::sections() const {
    QList<Section> sections;
    QString name;
    Entry entry;
    for (const QString& line : m_lines) {
        if (isHeader(line, &name))
            sections.append(Section{name, {}});
        else if (!sections.isEmpty() && splitEntry(line, &entry))
            sections.last().entries.append(entry);
    }
    return sections;
}

qsizetype IniDoc::findSection(const QString& section) const {
    QString name;
    for (qsizetype i = 0; i < m_lines.size(); ++i)
        if (isHeader(m_lines[i], &name) && name.compare(trimBlanks(section), Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

qsizetype IniDoc::findKey(qsizetype header, const QString& key) const {
    Entry entry;
    // A section ends at the next header line or at the end of the text.
    for (qsizetype i = header + 1; i < m_lines.size() && !isHeader(m_lines[i]); ++i)
        if (splitEntry(m_lines[i], &entry) && entry.key.compare(trimBlanks(key), Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

QString IniDoc::value(const QString& section, const QString& key, const QString& def) const {
    const qsizetype header = findSection(section);
    const qsizetype line = header < 0 ? -1 : findKey(header, key);
    Entry entry;
    return line >= 0 && splitEntry(m_lines[line], &entry) ? entry.value : def;
}

void IniDoc::setValue(const QString& section, const QString& key, const QString& value) {
    // Key, value and section are written as given, untrimmed; lookups still match because they
    // trim.
    const QString line = key + QLatin1Char('=') + value;
    qsizetype header = findSection(section);
    if (header < 0) {
        // A blank line separates a new section from a last line that is not blank.
        if (!m_lines.isEmpty() && !trimBlanks(m_lines.constLast()).isEmpty())
            m_lines.append(QString());
        m_lines.append(QLatin1Char('[') + section + QLatin1Char(']'));
        m_lines.append(line);
        return;
    }
    const qsizetype existing = findKey(header, key);
    if (existing >= 0) {
        m_lines[existing] = line;
        return;
    }
    // Inserts after the section's last non-blank line, so blank lines before the next header stay
    // between the sections. Example: in "[a]", "x=1", "", "[b]" a new key goes to index 2, before
    // the blank line.
    qsizetype insertAt = header + 1;
    for (qsizetype i = header + 1; i < m_lines.size() && !isHeader(m_lines[i]); ++i)
        if (!trimBlanks(m_lines[i]).isEmpty())
            insertAt = i + 1;
    m_lines.insert(insertAt, line);
}
