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

const QStringList& ReceiverKeys() {
    static const QStringList keys{"R_Man", "R_Comp", "R_Mobile", "R_Tel", "R_A", "R_S", "R_X", "R_Z"};
    return keys;
}

bool IsGoods(const QString& key) {
    return key == QLatin1String("IT_Name") || key == QLatin1String("IT_Num") ||
           key == QLatin1String("IT_Weight");
}

bool IsPhone(const QString& key) {
    return key.endsWith(QLatin1String("_Mobile")) || key.endsWith(QLatin1String("_Tel"));
}

// Quantities and weights of one order's lines added; a value that is no number is kept
// beside the others.
QString Sum(const QString& a, const QString& b) {
    if (a.isEmpty())
        return b;
    if (b.isEmpty())
        return a;
    bool okA = false;
    bool okB = false;
    const double x = a.toDouble(&okA);
    const double y = b.toDouble(&okB);
    if (okA && okB)
        return CellText::FromNumber(x + y);
    return a + QStringLiteral("、") + b;
}

QString TrimAll(const QString& text) {
    static const QRegularExpression ends(
        QStringLiteral("^[\\s\\x{3000}\\x{FEFF}]+|[\\s\\x{3000}\\x{FEFF}]+$"));
    return QString(text).remove(ends);
}

class Builder {
public:
    Builder(const SheetData& sheet, const QStringList& columnKeys)
        : m_sheet(sheet), m_columnKeys(columnKeys) {
        for (const QString& k : columnKeys)
            if (!k.isEmpty() && !m_table.keys.contains(k))
                m_table.keys << k;
        for (const QString& k : m_table.keys)
            m_index.insert(k, int(m_index.size()));
    }

    Table Run() {
        QStringList previous;
        for (const SheetRow& cells : m_sheet.rows) {
            QStringList line = Line(cells);
            if (std::all_of(line.begin(), line.end(), [](const QString& v) { return v.isEmpty(); }))
                continue;
            ++m_table.linesRead;
            const bool continuation = ReceiverBlank(line);
            if (continuation) {
                // A line under an order belongs to it when it has goods or repeats its
                // number; anything else (a totals row) is no order.
                const QString order = Value(line, ColumnMapping::OrderNo);
                const bool sameOrder = !order.isEmpty() && !previous.isEmpty() &&
                                       order == Value(previous, ColumnMapping::OrderNo);
                if (previous.isEmpty() || (Value(line, "IT_Name").isEmpty() && !sameOrder)) {
                    ++m_table.skipped;
                    continue;
                }
                for (int k = 0; k < line.size(); ++k)
                    if (line[k].isEmpty() && !IsGoods(m_table.keys[k]))
                        line[k] = previous[k];
            }
            previous = line;
            Place(line, continuation);
        }
        SplitAddresses();
        return std::move(m_table);
    }

private:
    QString Value(const QStringList& line, const char* key) const { return Value(line, QLatin1String(key)); }
    QString Value(const QStringList& line, const QString& key) const {
        const int i = m_index.value(key, -1);
        return i < 0 ? QString() : line[i];
    }

    QStringList Line(const SheetRow& cells) const {
        QStringList line(m_table.keys.size());
        for (int c = 0; c < m_columnKeys.size(); ++c) {
            const QString& key = m_columnKeys[c];
            const QString value = key.isEmpty() ? QString() : Clean(cells.value(c));
            if (value.isEmpty())
                continue;
            QString& slot = line[m_index.value(key)];
            // "街道" then "详细地址" make one address; other fields keep a blank between.
            const bool address = key.endsWith(QLatin1String("_A"));
            slot = slot.isEmpty() ? value : slot + (address ? QString() : QStringLiteral(" ")) + value;
        }
        for (int k = 0; k < line.size(); ++k)
            if (IsPhone(m_table.keys[k]))
                line[k] = PhoneNumbers::Normalise(line[k]);
        return line;
    }

    bool ReceiverBlank(const QStringList& line) const {
        for (const QString& k : ReceiverKeys())
            if (!Value(line, k).isEmpty())
                return false;
        return true;
    }

    void Place(const QStringList& line, bool continuation) {
        const QString order = Value(line, ColumnMapping::OrderNo);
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
            if (key == QLatin1String("IT_Name"))
                record[k] = record[k].isEmpty() || line[k].isEmpty()
                                ? record[k] + line[k]
                                : record[k] + QStringLiteral("、") + line[k];
            else if (IsGoods(key))
                record[k] = Sum(record[k], line[k]);
            else if (record[k].isEmpty())
                record[k] = line[k];
        }
    }

    // A whole address in one column ("浙江省 杭州市 西湖区 文三路1号") gives the
    // province, city and district boxes their names when no column does; the address
    // stays whole, as a template with one address box prints it.
    void SplitAddresses() {
        const int a = m_index.value(QStringLiteral("R_A"), -1);
        if (a < 0 || m_index.contains(QStringLiteral("R_S")) || m_index.contains(QStringLiteral("R_X")) ||
            m_index.contains(QStringLiteral("R_Z")))
            return;
        m_table.keys << QStringLiteral("R_S") << QStringLiteral("R_X") << QStringLiteral("R_Z");
        for (QStringList& record : m_table.rows) {
            const Divisions::Region r = Divisions::Instance().Recognise(record[a]);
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

QString Clean(const QString& cell) {
    QString v = TrimAll(CellText::Unwrap(TrimAll(cell)));
    if (v.startsWith(QLatin1Char('\'')))
        v = TrimAll(v.mid(1));
    static const QRegularExpression exponent(QStringLiteral("^[+-]?\\d+(?:\\.\\d+)?[eE]\\+?\\d+$"));
    static const QRegularExpression pointZero(QStringLiteral("^(\\d{1,15})\\.0$")); // a price keeps "117.00"
    if (exponent.match(v).hasMatch()) {
        const double d = v.toDouble();
        const QString digits = CellText::FromNumber(d);
        if (d == std::floor(d) && digits.size() <= 15)
            return digits;
    } else if (const QRegularExpressionMatch m = pointZero.match(v); m.hasMatch()) {
        return m.captured(1);
    }
    return v;
}

Table Build(const SheetData& sheet, const QStringList& columnKeys) {
    return Builder(sheet, columnKeys).Run();
}

} // namespace OrderRecords
