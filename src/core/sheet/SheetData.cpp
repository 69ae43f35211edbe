/*
 * Keeps a row as a list of (column, text) pairs sorted by column; set() preserves that order and
 * value() searches it with lower_bound. The CellText helpers turn raw cell contents (numbers,
 * escaped XML strings, ISO dates, ="..." wrappers) into the text the spreadsheet shows.
 */
#include "SheetData.h"

#include <QDateTime>

#include <algorithm>
#include <cmath>

// Columns rise with c, so the list starts sorted.
SheetRow::SheetRow(const QStringList& texts) {
    for (qsizetype c = 0; c < texts.size(); ++c)
        if (!texts[c].isEmpty())
            m_cells.append({c, texts[c]});
}

QString SheetRow::value(qsizetype column) const {
    const auto it = std::lower_bound(
        m_cells.cbegin(), m_cells.cend(), column,
        [](const std::pair<qsizetype, QString>& cell, qsizetype c) { return cell.first < c; });
    return it != m_cells.cend() && it->first == column ? it->second : QString();
}

// Inserting at the lower_bound position keeps the order; an empty text removes the cell.
void SheetRow::set(qsizetype column, const QString& text) {
    const auto it = std::lower_bound(
        m_cells.begin(), m_cells.end(), column,
        [](const std::pair<qsizetype, QString>& cell, qsizetype c) { return cell.first < c; });
    const bool there = it != m_cells.end() && it->first == column;
    if (text.isEmpty()) {
        if (there)
            m_cells.erase(it);
    } else if (there) {
        it->second = text;
    } else {
        m_cells.insert(it, {column, text});
    }
}

QStringList SheetRow::toList() const {
    QStringList texts(size());
    for (const auto& [column, text] : m_cells)
        texts[column] = text;
    return texts;
}

// Only the query is trimmed, not the headers; the first match wins.
int SheetData::columnOf(const QString& header) const {
    for (int i = 0; i < headers.size(); ++i)
        if (headers[i].compare(header.trimmed(), Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

namespace CellText {

QString fromNumber(double value) {
    if (!std::isfinite(value))
        return {};
    if (value == std::floor(value) && std::fabs(value) < 1e21) {
        // Digits beyond the 15th are noise of the binary value: zeros, as Excel shows them.
        const QString exponent = QString::number(value, 'e', 14); // d.dddddddddddddde+XX
        const qsizetype e = exponent.indexOf(QLatin1Char('e'));
        const int power = exponent.mid(e + 1).toInt();
        QString digits = exponent.left(e).remove(QLatin1Char('.')).remove(QLatin1Char('-'));
        // Below 15 digits the plain rendering is exact. Above that, the 15 significant digits are
        // padded with zeros: 12345678901234567 is held as 12345678901234568, formatted as
        // 1.23456789012346e+16, and shown as 12345678901234600.
        if (power < 15)
            return QString::number(value, 'f', 0);
        digits = digits.leftJustified(power + 1, QLatin1Char('0'));
        return value < 0 ? QLatin1Char('-') + digits : digits;
    }
    // Fractions and huge values: 0.1 + 0.2 shows as 0.3.
    return QString::number(value, 'g', 15);
}

QString fromEscapedXml(const QString& text) {
    if (!text.contains(QLatin1String("_x")))
        return text;
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        // All seven characters must fit and the four between them must be hex; otherwise the
        // underscore stays as text. "A_x000D_B" gives A, a carriage return, then B.
        if (text[i] == QLatin1Char('_') && i + 6 < text.size() && text[i + 1] == QLatin1Char('x') &&
            text[i + 6] == QLatin1Char('_')) {
            bool ok = false;
            const ushort code = text.mid(i + 2, 4).toUShort(&ok, 16);
            if (ok) {
                out += QChar(code);
                i += 6;
                continue;
            }
        }
        out += text[i];
    }
    return out;
}

QString fromIsoDate(const QString& text) {
    const QDateTime t = QDateTime::fromString(text, Qt::ISODate);
    if (!t.isValid()) {
        const QDate d = QDate::fromString(text, Qt::ISODate);
        return d.isValid() ? d.toString(QStringLiteral("yyyy-MM-dd")) : text;
    }
    // Midnight shows as a date alone: "2024-03-05T00:00:00" gives 2024-03-05.
    if (t.time() == QTime(0, 0))
        return t.date().toString(QStringLiteral("yyyy-MM-dd"));
    return t.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

QString unwrap(const QString& text) {
    // Doubled quotes inside become one: ="a""b" gives a"b.
    if (text.size() >= 3 && text.startsWith(QLatin1String("=\"")) && text.endsWith(QLatin1Char('"')))
        return text.mid(2, text.size() - 3).replace(QLatin1String("\"\""), QLatin1String("\""));
    return text;
}

} // namespace CellText
