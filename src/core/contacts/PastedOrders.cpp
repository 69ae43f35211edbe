#include "PastedOrders.h"

#include "PastedAddress.h"

#include <optional>

namespace {

// What one line or one order gives.
struct Facts {
    bool nameLabel = false;
    bool name = false;
    bool phone = false;
    QString province;
    QString city;
    bool street = false; // address words beside (or without) a known region

    static Facts of(const QString& line) {
        const PastedAddress a = PastedAddress::parse(line);
        Facts f;
        f.nameLabel = PastedAddress::beginsWithNameLabel(line);
        f.name = f.nameLabel || !a.man.isEmpty();
        f.phone = !a.mobile.isEmpty() || !a.tel.isEmpty();
        // A brief name alone may begin a street ("中山北路"): only a region written out counts.
        if (a.regionCertain) {
            f.province = a.province;
            f.city = a.city;
        }
        f.street = !a.address.isEmpty();
        return f;
    }
    bool region() const { return !province.isEmpty(); }
    bool nameOnly() const { return name && !phone && !region() && !street; }
    // Nothing a receiver is known by: words around the orders.
    bool chatter() const { return !name && !phone && !region(); }
    // A region alone may still get its street on the next line ("所在地区" before "详细地址").
    bool complete() const { return name && phone && street; }
    // Both regions could be one address's (one says less than the other).
    bool sameRegion(const Facts& other) const {
        return province == other.province && (city.isEmpty() || other.city.isEmpty() || city == other.city);
    }
    void add(const Facts& line) {
        nameLabel = nameLabel || line.nameLabel;
        name = name || line.name;
        phone = phone || line.phone;
        street = street || line.street;
        if (!region()) {
            province = line.province;
            city = line.city;
        }
    }
};

// Whether the line begins the next order, the order so far being `order` and `next`
// the line after it (if any).
bool begins(const Facts& order, const Facts& line, const std::optional<Facts>& next, bool afterBlank) {
    if (afterBlank)
        // A blank line ends an order unless the order is a piece the line completes.
        return order.chatter() || order.complete() || (line.name && order.name) ||
               (line.phone && order.phone) || (line.region() && order.region());
    if (line.nameLabel && order.name)
        return true;
    if (line.name && line.phone && (order.phone || order.name))
        return true;
    if (line.region() && order.region() && (order.street || !order.sameRegion(line)))
        return true;
    // "李四" alone, then the phone or the address of the next order.
    if (line.nameOnly() && order.name && order.phone && next && !next->name &&
        (next->phone || next->region()))
        return true;
    // A phone alone after a whole order, then a name or an address alone: the phone comes
    // first in the next one.
    return line.phone && !line.name && !line.region() && order.complete() && next && !next->phone &&
           (next->nameOnly() || (next->region() && !next->name));
}

} // namespace

QStringList splitOrders(const QString& text) {
    QString all = text;
    all.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    const QStringList lines = all.split(QLatin1Char('\n'));
    QList<std::optional<Facts>> facts; // none for a blank line
    facts.reserve(lines.size());
    for (const QString& line : lines)
        facts.append(line.trimmed().isEmpty() ? std::nullopt : std::optional<Facts>(Facts::of(line)));

    QStringList orders;
    QStringList current;
    Facts order;
    auto flush = [&] {
        const QString text = current.join(QLatin1Char('\n')).trimmed();
        if (!text.isEmpty())
            orders << text;
        current.clear();
        order = Facts();
    };
    bool afterBlank = false;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (!facts[i]) {
            afterBlank = !current.isEmpty();
            continue;
        }
        std::optional<Facts> next;
        for (qsizetype j = i + 1; j < lines.size() && !next; ++j)
            next = facts[j];
        if (!current.isEmpty() && begins(order, *facts[i], next, afterBlank))
            flush();
        afterBlank = false;
        current << lines[i];
        order.add(*facts[i]);
    }
    flush();
    return orders;
}
