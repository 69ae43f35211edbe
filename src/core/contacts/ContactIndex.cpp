/*
 * Holds one case-folded text per contact, built by load, and filters by substring search over it.
 * filter keeps its last needle and hits, so a needle that contains the previous one searches only
 * the previous hits and keeps their order.
 */
#include "ContactIndex.h"

#include "Contacts.h"

#include <QSqlRecord>
#include <numeric>

namespace {
const QChar Separator(0x1F);
}

void ContactIndex::load(const QString& type) {
    m_ids.clear();
    m_texts.clear();
    // Old hit positions index the lists being rebuilt, so the narrowing shortcut stays off until
    // the next filter.
    m_hasLast = false;
    QSqlQuery q = Contacts::searchedColumns(type);
    const int columns = q.record().count();
    while (q.next()) {
        m_ids.append(q.value(0).toLongLong());
        QString text;
        for (int c = 1; c < columns; ++c)
            text += q.value(c).toString() + Separator;
        m_texts.append(text.toCaseFolded());
    }
}

QVector<qint64> ContactIndex::filter(const QString& text) {
    const QString needle = text.toCaseFolded();
    QVector<int> hits;
    if (needle.isEmpty()) {
        hits.resize(m_ids.size());
        std::iota(hits.begin(), hits.end(), 0);
    } else if (m_hasLast && !m_lastText.isEmpty() && needle.contains(m_lastText)) {
        // Typing on narrows the previous answer.
        for (int i : std::as_const(m_lastHits))
            if (m_texts[i].contains(needle))
                hits.append(i);
    } else {
        for (int i = 0; i < m_texts.size(); ++i)
            if (m_texts[i].contains(needle))
                hits.append(i);
    }
    m_lastText = needle;
    m_lastHits = hits;
    m_hasLast = true;
    QVector<qint64> ids;
    ids.reserve(hits.size());
    for (int i : std::as_const(hits))
        ids.append(m_ids[i]);
    return ids;
}
