#pragma once

#include <QHash>
#include <QSet>
#include <QStringList>
#include <optional>

// The shared strings of a workbook, by index. Those of the other sheets may be most of
// them: then only the ones the sheet being read uses are kept, so that the memory needed
// follows the sheet and not the whole workbook.
class SharedStrings {
public:
    SharedStrings() = default;
    // Keeps only the strings at these indexes.
    explicit SharedStrings(QSet<qint64> wanted) : m_wanted(std::move(wanted)) {}

    // Whether the next string is kept (a reader may skip making it otherwise).
    bool wantsNext() const { return !m_wanted || m_wanted->contains(m_count); }
    // The next string in order; `text` is dropped unless it is wanted.
    void append(const QString& text) {
        if (!m_wanted)
            m_all.append(text);
        else if (m_wanted->contains(m_count))
            m_some.insert(m_count, text);
        ++m_count;
    }
    QString at(qint64 index) const { return m_wanted ? m_some.value(index) : m_all.value(index); }

private:
    std::optional<QSet<qint64>> m_wanted;
    qint64 m_count = 0;
    QStringList m_all;
    QHash<qint64, QString> m_some;
};
