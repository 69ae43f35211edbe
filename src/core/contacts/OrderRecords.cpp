/*
 * Turns a sheet into one record per order through Builder. Each row becomes a line of values by
 * key position; a row with no receiver field is a continuation that takes its other values from
 * the row above. place then merges lines that share an order number, or that continue the last
 * record, into one record. Last, splitAddresses fills province, city and district from a lone
 * address column. clean tidies every cell on the way in.
 */
#include "OrderRecords.h"

#include "ColumnMapping.h"
#include "Divisions.h"
#include "PhoneNumbers.h"
#include "SheetData.h"

#include <QHash>
#include <QRegularExpression>
#include <cmath>

namespace OrderRecords {

namespace {

// A line with all of these empty is taken as a goods line of the order above (receiverBlank).
const QStringList& receiverKeys() {
    static const QStringList keys{"R_Man", "R_Comp", "R_Mobile", "R_Tel", "R_A", "R_S", "R_X", "R_Z"};
    return keys;
}

// Goods fields are never filled down from the row above, and they are joined or added when lines
// merge instead of keeping the first value.
bool isGoods(const QString& key) {
    return key == QLatin1String("IT_Name") || key == QLatin1String("IT_Num") ||
           key == QLatin1String("IT_Weight");
}

bool isPhone(const QString& key) {
    return key.endsWith(QLatin1String("_Mobile")) || key.endsWith(QLatin1String("_Tel"));
}

// Quantities and weights of one order's lines added; a value that is no number is kept
// beside the others.
QString sum(const QString& a, const QString& b) {
    if (a.isEmpty())
        return b;
    if (b.isEmpty())
        return a;
    bool okA = false;
    bool okB = false;
    const double x = a.toDouble(&okA);
    const double y = b.toDouble(&okB);
    if (okA && okB)
        return CellText::fromNumber(x + y);
    return a + QStringLiteral("、") + b;
}

QString trimAll(const QString& text) {
    // Besides the blanks that \s matches, this also strips ideographic spaces and byte order
    // marks, at both ends only.
    static const QRegularExpression ends(
        QStringLiteral("^[\\s\\x{3000}\\x{FEFF}]+|[\\s\\x{3000}\\x{FEFF}]+$"));
    return QString(text).remove(ends);
}

class Builder {
public:
    // Empty keys are dropped and repeated keys kept once, in first-seen order; several columns of
    // one key therefore share one slot in a line.
    Builder(const SheetData& sheet, const QStringList& columnKeys)
        : m_sheet(sheet), m_columnKeys(columnKeys) {
        for (const QString& k : columnKeys)
            if (!k.isEmpty() && !m_table.keys.contains(k))
                m_table.keys << k;
        for (const QString& k : m_table.keys)
            m_index.insert(k, int(m_index.size()));
    }

    Table run() {
        QStringList previous;
        for (const SheetRow& cells : m_sheet.rows) {
            QStringList values = line(cells);
            // Rows with no value at all count neither as read nor as skipped.
            if (std::all_of(values.begin(), values.end(), [](const QString& v) { return v.isEmpty(); }))
                continue;
            ++m_table.linesRead;
            const bool continuation = receiverBlank(values);
            if (continuation) {
                // A values under an order belongs to it when it has goods or repeats its
                // number; anything else (a totals row) is no order.
                const QString order = value(values, ColumnMapping::OrderNo);
                const bool sameOrder = !order.isEmpty() && !previous.isEmpty() &&
                                       order == value(previous, ColumnMapping::OrderNo);
                // Example: a totals row "合计 5" with no receiver, no goods name and no order number
                // is skipped; so is a continuation with no order above it.
                if (previous.isEmpty() || (value(values, "IT_Name").isEmpty() && !sameOrder)) {
                    ++m_table.skipped;
                    continue;
                }
                // Non-goods values come from the row above, so a goods line also carries the
                // receiver and order number; goods stay the line's own so they are not counted
                // twice.
                for (int k = 0; k < values.size(); ++k)
                    if (values[k].isEmpty() && !isGoods(m_table.keys[k]))
                        values[k] = previous[k];
            }
            // The filled line becomes previous, so a third goods row fills from the second, which
            // already holds the first row's values.
            previous = values;
            place(values, continuation);
        }
        splitAddresses();
        return std::move(m_table);
    }

private:
    QString value(const QStringList& line, const char* key) const { return value(line, QLatin1String(key)); }
    QString value(const QStringList& line, const QString& key) const {
        const int i = m_index.value(key, -1);
        // A key the mapping does not hold reads as empty.
        return i < 0 ? QString() : line[i];
    }

    QStringList line(const SheetRow& cells) const {
        QStringList line(m_table.keys.size());
        for (int c = 0; c < m_columnKeys.size(); ++c) {
            const QString& key = m_columnKeys[c];
            const QString value = key.isEmpty() ? QString() : clean(cells.value(c));
            if (value.isEmpty())
                continue;
            QString& slot = line[m_index.value(key)];
            // "街道" then "详细地址" make one address; other fields keep a blank between.
            const bool address = key.endsWith(QLatin1String("_A"));
            // Example: two R_A columns "杭州市西湖区" and "文三路1号" give "杭州市西湖区文三路1号"; two R_Man columns
            // "张三" and "先生" give "张三 先生".
            slot = slot.isEmpty() ? value : slot + (address ? QString() : QStringLiteral(" ")) + value;
        }
        // Phones are normalised after joining, so several phone columns are normalised as one
        // value.
        for (int k = 0; k < line.size(); ++k)
            if (isPhone(m_table.keys[k]))
                line[k] = PhoneNumbers::normalise(line[k]);
        return line;
    }

    bool receiverBlank(const QStringList& line) const {
        // Receiver keys the mapping lacks read as empty, so only mapped receiver fields decide.
        for (const QString& k : receiverKeys())
            if (!value(line, k).isEmpty())
                return false;
        return true;
    }

    void place(const QStringList& line, bool continuation) {
        // With an order number, the record of that number is found wherever it stands; without
        // one, a continuation joins the last record; otherwise a new record starts.
        const QString order = value(line, ColumnMapping::OrderNo);
        int into = -1;
        if (!order.isEmpty())
            into = m_orders.value(order, -1);
        else if (continuation)
            into = int(m_table.rows.size()) - 1;
        if (into < 0) {
            if (!order.isEmpty())
                m_orders.insert(order, int(m_table.rows.size()));
            m_table.rows.append(line);
            return;
        }
        QStringList& record = m_table.rows[into];
        for (int k = 0; k < line.size(); ++k) {
            const QString& key = m_table.keys[k];
            // Example: "袜子" then "帽子" give "袜子、帽子"; IT_Num 2 and 3 give 5 through sum; other
            // fields keep the first non-empty value.
            if (key == QLatin1String("IT_Name"))
                record[k] = record[k].isEmpty() || line[k].isEmpty()
                                ? record[k] + line[k]
                                : record[k] + QStringLiteral("、") + line[k];
            else if (isGoods(key))
                record[k] = sum(record[k], line[k]);
            else if (record[k].isEmpty())
                record[k] = line[k];
        }
    }

    // A whole address in one column ("浙江省 杭州市 西湖区 文三路1号") gives the
    // province, city and district boxes their names when no column does; the address
    // stays whole, as a template with one address box prints it.
    void splitAddresses() {
        // Any province, city or district column in the mapping means the names come from there, so
        // nothing is split.
        const int a = m_index.value(QStringLiteral("R_A"), -1);
        if (a < 0 || m_index.contains(QStringLiteral("R_S")) || m_index.contains(QStringLiteral("R_X")) ||
            m_index.contains(QStringLiteral("R_Z")))
            return;
        // Every record holds exactly one value per key before this step, so the three values
        // appended to each row line up with these three keys.
        m_table.keys << QStringLiteral("R_S") << QStringLiteral("R_X") << QStringLiteral("R_Z");
        for (QStringList& record : m_table.rows) {
            // When no division is recognised, the three names are empty and the boxes stay blank.
            const Divisions::Region r = Divisions::instance().recognise(record[a]);
            record << r.province << r.city << r.district;
        }
    }

    const SheetData& m_sheet;
    const QStringList& m_columnKeys;
    Table m_table;
    QHash<QString, int> m_index;  // key -> position in a line
    QHash<QString, int> m_orders; // order number -> record
};

} // namespace

QString clean(const QString& cell) {
    // Trimmed both before and after unwrapping, so blanks inside ="…" go too; the apostrophe is
    // removed last, then trimmed once more.
    QString v = trimAll(CellText::unwrap(trimAll(cell)));
    if (v.startsWith(QLatin1Char('\'')))
        v = trimAll(v.mid(1));
    // Example: "1.2E+3" is the whole number 1200, so its digits are returned; a fractional value,
    // or one whose digits run past 15 characters, falls through unchanged.
    static const QRegularExpression exponent(QStringLiteral("^[+-]?\\d+(?:\\.\\d+)?[eE]\\+?\\d+$"));
    // "12345.0" gives "12345"; "117.00" has two decimals and is kept as written.
    static const QRegularExpression pointZero(QStringLiteral("^(\\d{1,15})\\.0$")); // a price keeps "117.00"
    if (exponent.match(v).hasMatch()) {
        const double d = v.toDouble();
        const QString digits = CellText::fromNumber(d);
        if (d == std::floor(d) && digits.size() <= 15)
            return digits;
    } else if (const QRegularExpressionMatch m = pointZero.match(v); m.hasMatch()) {
        return m.captured(1);
    }
    return v;
}

Table build(const SheetData& sheet, const QStringList& columnKeys) {
    return Builder(sheet, columnKeys).run();
}

} // namespace OrderRecords
