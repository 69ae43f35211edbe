#include "IniDoc.h"

#include "TextTrim.h"

const IniDoc::Entry* IniDoc::Section::Find(const QString& key) const {
    for (const Entry& e : entries)
        if (e.key.compare(TrimBlanks(key), Qt::CaseInsensitive) == 0)
            return &e;
    return nullptr;
}

QString IniDoc::Section::Value(const QString& key, const QString& def) const {
    const Entry* e = Find(key);
    return e ? e->value : def;
}

IniDoc IniDoc::FromText(const QString& text) {
    IniDoc doc;
    QString normalised = text;
    normalised.replace(QLatin1String("\r\n"), QLatin1String("\n"))
        .replace(QLatin1Char('\r'), QLatin1Char('\n'));
    doc.m_lines = normalised.split(QLatin1Char('\n'));
    if (!doc.m_lines.isEmpty() && doc.m_lines.constLast().isEmpty())
        doc.m_lines.removeLast();
    return doc;
}

QString IniDoc::ToText() const {
    QString out;
    for (const QString& line : m_lines)
        out += line + QLatin1String("\r\n");
    return out;
}

bool IniDoc::IsHeader(const QString& line, QString* name) {
    const QString t = TrimBlanks(line);
    if (!t.startsWith(QLatin1Char('[')))
        return false;
    const qsizetype close = t.indexOf(QLatin1Char(']'));
    if (close < 0)
        return false;
    if (name)
        *name = TrimBlanks(t.mid(1, close - 1));
    return true;
}

bool IniDoc::SplitEntry(const QString& line, Entry* entry) {
    const QString t = TrimBlanks(line);
    if (t.isEmpty() || t.startsWith(QLatin1Char(';')))
        return false;
    const qsizetype eq = t.indexOf(QLatin1Char('='));
    if (eq <= 0)
        return false;
    entry->key = TrimBlanks(t.left(eq));
    entry->value = TrimBlanks(t.mid(eq + 1));
    return !entry->key.isEmpty();
}

QList<IniDoc::Section> IniDoc::Sections() const {
    QList<Section> sections;
    QString name;
    Entry entry;
    for (const QString& line : m_lines) {
        if (IsHeader(line, &name))
            sections.append(Section{name, {}});
        else if (!sections.isEmpty() && SplitEntry(line, &entry))
            sections.last().entries.append(entry);
    }
    return sections;
}

qsizetype IniDoc::FindSection(const QString& section) const {
    QString name;
    for (qsizetype i = 0; i < m_lines.size(); ++i)
        if (IsHeader(m_lines[i], &name) && name.compare(TrimBlanks(section), Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

qsizetype IniDoc::FindKey(qsizetype header, const QString& key) const {
    Entry entry;
    for (qsizetype i = header + 1; i < m_lines.size() && !IsHeader(m_lines[i]); ++i)
        if (SplitEntry(m_lines[i], &entry) && entry.key.compare(TrimBlanks(key), Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

QString IniDoc::Value(const QString& section, const QString& key, const QString& def) const {
    const qsizetype header = FindSection(section);
    const qsizetype line = header < 0 ? -1 : FindKey(header, key);
    Entry entry;
    return line >= 0 && SplitEntry(m_lines[line], &entry) ? entry.value : def;
}

void IniDoc::SetValue(const QString& section, const QString& key, const QString& value) {
    const QString line = key + QLatin1Char('=') + value;
    qsizetype header = FindSection(section);
    if (header < 0) {
        if (!m_lines.isEmpty() && !TrimBlanks(m_lines.constLast()).isEmpty())
            m_lines.append(QString());
        m_lines.append(QLatin1Char('[') + section + QLatin1Char(']'));
        m_lines.append(line);
        return;
    }
    const qsizetype existing = FindKey(header, key);
    if (existing >= 0) {
        m_lines[existing] = line;
        return;
    }
    qsizetype insertAt = header + 1;
    for (qsizetype i = header + 1; i < m_lines.size() && !IsHeader(m_lines[i]); ++i)
        if (!TrimBlanks(m_lines[i]).isEmpty())
            insertAt = i + 1;
    m_lines.insert(insertAt, line);
}
