#include "AddressFields.h"

#include "AddressRegion.h"
#include "Divisions.h"
#include "MemDataSet.h"
#include "PhoneNumbers.h"

#include <algorithm>

namespace AddressFields {

namespace {

// A phone already in its form needs no look: most are, and a batch has thousands.
bool inForm(const QString& phone) {
    auto digits = [&phone](qsizetype from, qsizetype to) {
        return std::all_of(phone.cbegin() + from, phone.cbegin() + to, [](QChar c) { return c.isDigit(); });
    };
    if (phone.isEmpty())
        return true;
    if (phone.size() == 11 && phone.front() == QLatin1Char('1'))
        return digits(0, 11); // a mobile
    const qsizetype dash = phone.indexOf(QLatin1Char('-'));
    return phone.front() == QLatin1Char('0') && (dash == 3 || dash == 4) && phone.size() - dash - 1 >= 7 &&
           phone.size() - dash - 1 <= 8 && digits(0, dash) && digits(dash + 1, phone.size()); // a landline
}

// A written name stands for the division: "浙江" for 浙江省, "延边" for 延边朝鲜族自治州.
bool names(QStringView written, const QString& division) {
    return !division.isEmpty() &&
           (written == division || (written.size() >= 2 && division.startsWith(written)));
}

// Whether the address begins with the name of that division.
bool startsWith(QStringView address, const QString& division) {
    if (division.isEmpty())
        return false;
    if (address.startsWith(division))
        return true;
    // "杭州" for 杭州市: the name without its kind, when two characters or more are left.
    const QStringView brief = QStringView(division).chopped(1);
    return brief.size() >= 2 && address.startsWith(brief);
}

// A block's fields by name, made once: completing runs for every record of a batch.
struct Block {
    QString mobile, tel, address, province, city, district;
    explicit Block(const QString& prefix)
        : mobile(prefix + QLatin1String("Mobile")), tel(prefix + QLatin1String("Tel")),
          address(prefix + QLatin1Char('A')), province(prefix + QLatin1Char('S')),
          city(prefix + QLatin1Char('X')), district(prefix + QLatin1Char('Z')) {}
};

const Block& blockOf(const QString& prefix) {
    static const Block sender(QStringLiteral("S_"));
    static const Block receiver(QStringLiteral("R_"));
    static const Block contact{QString()};
    return prefix == QLatin1String("S_") ? sender : prefix == QLatin1String("R_") ? receiver : contact;
}

// A field of the set that may be written: its index, else -1.
int writable(const MemDataSet& record, const QString& field) {
    const int index = record.fieldIndex(field);
    return index >= 0 && !record.fieldAt(index).readOnly ? index : -1;
}

QString valueOf(const MemDataSet& record, int field) {
    return record.valueAt(record.currentRow(), field).toString();
}

} // namespace

void complete(MemDataSet& record, const QString& prefix) {
    const Block& block = blockOf(prefix);
    for (const QString* phone : {&block.mobile, &block.tel}) {
        const int field = writable(record, *phone);
        if (field < 0)
            continue;
        const QString value = valueOf(record, field);
        if (!inForm(value))
            if (const QString formed = PhoneNumbers::normalise(value); formed != value)
                record.setFieldValue(field, formed);
    }
    const int a = record.fieldIndex(block.address);
    const int s = writable(record, block.province);
    const int x = writable(record, block.city);
    const int z = writable(record, block.district);
    if (a < 0 || s < 0 || x < 0 || z < 0 || !valueOf(record, s).trimmed().isEmpty() ||
        !valueOf(record, x).trimmed().isEmpty() || !valueOf(record, z).trimmed().isEmpty())
        return;
    const QString address = valueOf(record, a);
    if (address.trimmed().isEmpty())
        return;
    // Only a region written out: "中山北路1号" is a street, not 中山市.
    const Divisions::Region region = Divisions::instance().recognise(address);
    if (!region.certain)
        return;
    record.setFieldValue(s, region.province);
    record.setFieldValue(x, region.city);
    record.setFieldValue(z, region.district);
}

QString printed(const QString& address, const QString& province, const QString& city, const QString& district,
                bool regionInBoxes, int boxes) {
    const Divisions& divisions = Divisions::instance();
    const Divisions::Region own = divisions.recognise(address);
    if (regionInBoxes) {
        if (!own.certain)
            return address;
        // The boxes' names as the division data spells them, each read in the light of the
        // others ("西湖区" is 杭州's after 杭州市).
        const Divisions::Region boxed = divisions.recognise(
            QStringList{province.trimmed(), city.trimmed(), district.trimmed()}.join(QLatin1Char(' ')));
        qsizetype cut = 0;
        // The written levels in order, each left out only when a box prints the same name
        // and every level before it was left out too.
        if (own.provinceEnd > 0) {
            if (!(boxes & AddressRegion::Province) || boxed.province != own.province ||
                province.trimmed().isEmpty())
                return address;
            cut = own.provinceEnd;
        }
        if (own.cityEnd > own.provinceEnd) {
            if (!(boxes & AddressRegion::City) || boxed.city != own.city || city.trimmed().isEmpty())
                return address.mid(cut).trimmed();
            cut = own.cityEnd;
        }
        if (!own.district.isEmpty() && own.consumed > std::max(own.provinceEnd, own.cityEnd)) {
            if (!(boxes & AddressRegion::District) ||
                (boxed.district != own.district && !names(district.trimmed(), own.district)))
                return address.mid(cut).trimmed();
            cut = own.consumed;
        }
        return address.mid(cut).trimmed();
    }
    // The region in the address: one written out stays as it is.
    if (own.certain)
        return address;
    QStringList parts;
    for (const QString& part : {province.trimmed(), city.trimmed(), district.trimmed()})
        if (!part.isEmpty() && !parts.contains(part)) // a municipality is province and city
            parts << part;
    const QStringView rest = QStringView(address).trimmed();
    QString front;
    for (const QString& part : std::as_const(parts)) {
        if (startsWith(rest, part))
            break; // the address goes on from here
        front += part;
    }
    return front + rest.toString();
}

} // namespace AddressFields
