/*
 * Builds, once per process, a table of provinces, cities and districts from CSV resources, and
 * reads the region written at the start of an address. load links provinces, cities and areas by
 * their codes, adds rows and former names from two more files, then indexes every division by the
 * first character of each of its names. recognise walks the text province, city, district. It
 * tries full or former names first, and brief names (with the kind taken off) only where they end
 * a word. It reports what it found, where each level ended, and whether the match is certain.
 */
#include "Divisions.h"

#include <QFile>
#include <QHash>
#include <QRegularExpression>

namespace {

// A resource that cannot be opened gives no rows, so that part of the table stays empty; the first
// line holds titles and is dropped.
QStringList readRows(const QString& resource) {
    QFile f(resource);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QStringList rows = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    if (!rows.isEmpty())
        rows.removeFirst(); // titles
    return rows;
}

// "110101,\"东城区\",1101,11" -> {110101, 东城区, 1101, 11}
QStringList cells(const QString& row) {
    // Cells are split on every comma and lose all their quotes.
    QStringList cells = row.trimmed().split(QLatin1Char(','));
    for (QString& c : cells)
        c = c.remove(QLatin1Char('"')).trimmed();
    return cells;
}

const QString& ethnic() {
    // One or more ethnic names in a row, each with an optional 族, so that a name listing several
    // groups still reaches its 自治 suffix.
    static const QString groups = QStringLiteral("(?:(?:朝鲜|土家|苗|侗|布依|彝|哈尼|傣|景颇|傈僳|白|藏|壮|"
                                                 "羌|回|蒙古|哈萨克|柯尔克孜|满|畲|瑶|黎|仡佬|水|"
                                                 "纳西|拉祜|佤|独龙|怒|普米|达斡尔|鄂温克|鄂伦春|锡伯|撒拉|"
                                                 "保安|东乡|裕固|塔吉克|土|毛南|仫佬|各|维吾尔)族?)+");
    return groups;
}

// The name without its kind ("浙江省" -> "浙江"); empty when less than two characters
// would remain or nothing is to be taken off.
QString brief(const QString& full, const QRegularExpression& suffix) {
    const QRegularExpressionMatch m = suffix.match(full);
    if (!m.hasMatch())
        return {};
    // The lazy first group takes the shortest name before a suffix: "内蒙古自治区" gives "内蒙古". A
    // capture of one character, or one equal to the whole name, gives empty.
    const QString brief = m.captured(1);
    return brief.size() >= 2 && brief != full ? brief : QString();
}

QString provinceBrief(const QString& full) {
    static const QRegularExpression suffix(
        QStringLiteral("^(.+?)(?:省|市|特别行政区|(?:壮族|回族|维吾尔)?自治区)$"));
    return brief(full, suffix);
}

QString cityBrief(const QString& full) {
    static const QRegularExpression suffix(QStringLiteral("^(.{2,}?)(?:市|地区|盟|%1自治州)$").arg(ethnic()));
    return brief(full, suffix);
}

QString districtBrief(const QString& full) {
    static const QRegularExpression suffix(
        QStringLiteral("^(.{2,}?)(?:新区|林区|区|县|市|旗|%1自治[县旗])$").arg(ethnic()));
    return brief(full, suffix);
}

bool isBlank(QChar c) {
    // Spaces, the ideographic space and both the ASCII and the full-width comma separate the
    // fields of an address.
    return c.isSpace() || c == QChar(0x3000) || c == QLatin1Char(',') || c == QChar(0xFF0C);
}

qsizetype skipBlanks(QStringView text, qsizetype pos) {
    while (pos < text.size() && isBlank(text[pos]))
        ++pos;
    return pos;
}

// A brief name is a word of its own only when what follows does not make it part of a
// longer name: "朝阳路" is a road, not 朝阳.
bool endsWord(QStringView text, qsizetype end) {
    static const QString joined = QStringLiteral("区县市州盟旗镇乡村路街道巷弄号里大桥湖山");
    return end >= text.size() || !joined.contains(text[end]);
}

bool endsField(QStringView text, qsizetype end) {
    // Stricter than endsWord: the name must be followed by a separator or by the end of the text,
    // not merely by a character outside the joined list.
    return end >= text.size() || isBlank(text[end]);
}

} // namespace

qsizetype Divisions::Name::fullAt(QStringView text) const {
    // Thousands of names are tried at each place: most differ in their first character.
    auto at = [text](const QString& name) {
        return !text.isEmpty() && !name.isEmpty() && text.front() == name.front() && text.startsWith(name)
                   ? name.size()
                   : qsizetype(0);
    };
    // The result is the longest of the full and former names the text starts with, or 0 when none
    // of them does.
    qsizetype length = at(full);
    for (const QString& name : former)
        length = std::max(length, at(name));
    return length;
}

const Divisions& Divisions::instance() {
    // A function-local static, so the tables are loaded on first use and then shared by every
    // caller.
    static const Divisions divisions;
    return divisions;
}

Divisions::Divisions() {
    load();
}

void Divisions::load() {
    QHash<QString, int> provinceOf;
    for (const QString& row : readRows(QStringLiteral(":/divisions/provinces.csv"))) {
        const QStringList c = cells(row);
        if (c.size() < 2)
            continue;
        // provinceOf maps a province code to its index; the cities file attaches its rows by their
        // third cell.
        provinceOf.insert(c[0], int(m_provinces.size()));
        m_allProvinces << int(m_provinces.size());
        m_provinces.append(Province{{c[1], provinceBrief(c[1]), {}}, false, {}});
    }
    // City codes whose areas belong to the municipality's one city, or stand for
    // themselves as cities under the province.
    QHash<QString, int> cityOf;
    QHash<QString, int> directProvince;
    for (const QString& row : readRows(QStringLiteral(":/divisions/cities.csv"))) {
        const QStringList c = cells(row);
        if (c.size() < 3 || !provinceOf.contains(c[2]))
            continue;
        const int p = provinceOf.value(c[2]);
        Province& province = m_provinces[p];
        // Rows named 市辖区 or 县 mark a municipality. The first one creates its single city, named
        // like the province, and every such code maps to that one city, so the areas of each fall
        // under it.
        if (c[1] == QStringLiteral("市辖区") || c[1] == QStringLiteral("县")) {
            if (!province.municipality) {
                province.municipality = true;
                province.cities << int(m_cities.size());
                m_cities.append(City{{province.name.full, province.name.brief, {}}, p, {}});
            }
            cityOf.insert(c[0], province.cities.first());
            continue;
        }
        // The code is remembered so that, in the areas pass, each area under it becomes a city of
        // the province itself.
        if (c[1] == QStringLiteral("省直辖县级行政区划")) {
            directProvince.insert(c[0], p);
            continue;
        }
        cityOf.insert(c[0], int(m_cities.size()));
        province.cities << int(m_cities.size());
        m_cities.append(City{{c[1], cityBrief(c[1]), {}}, p, {}});
        // An autonomous prefecture goes by its short name and 州 too: "凉山州", "延边州".
        if (Name& name = m_cities.last().name;
            c[1].endsWith(QStringLiteral("自治州")) && !name.brief.isEmpty())
            name.former << name.brief + QStringLiteral("州");
    }
    for (const QString& row : readRows(QStringLiteral(":/divisions/areas.csv"))) {
        const QStringList c = cells(row);
        if (c.size() < 3)
            continue;
        if (directProvince.contains(c[2])) {
            const int p = directProvince.value(c[2]);
            m_provinces[p].cities << int(m_cities.size());
            m_cities.append(City{{c[1], districtBrief(c[1]), {}}, p, {}});
            continue;
        }
        if (!cityOf.contains(c[2]))
            continue;
        const int city = cityOf.value(c[2]);
        if (c[1] == m_cities[city].name.full) // cities without districts list themselves
            continue;
        m_cities[city].districts << int(m_districts.size());
        m_districts.append(District{{c[1], districtBrief(c[1]), {}}, city});
        // An autonomous county or banner goes by its short name and 县 or 旗 too ("石柱县").
        Name& name = m_districts.last().name;
        if (!name.brief.isEmpty() &&
            (c[1].endsWith(QStringLiteral("自治县")) || c[1].endsWith(QStringLiteral("自治旗"))))
            name.former << name.brief + c[1].back();
    }
    // loadMore runs before indexing, so the divisions and former names it adds get first-character
    // entries too.
    loadMore();
    // Each index lists a division once under every first character its names begin with.
    auto index = [](QHash<QChar, QList<int>>& byStart, const Name& name, int at) {
        // A set, so a division goes in once per character even when its full, brief and former
        // names share their first character, as "浙江省" and "浙江" do.
        QSet<QChar> firsts;
        for (const QString& n : QStringList{name.full, name.brief} + name.former)
            if (!n.isEmpty())
                firsts.insert(n.front());
        for (QChar c : std::as_const(firsts))
            byStart[c] << at;
    };
    for (int p = 0; p < m_provinces.size(); ++p)
        index(m_provincesByStart, m_provinces[p].name, p);
    for (int c = 0; c < m_cities.size(); ++c)
        index(m_citiesByStart, m_cities[c].name, c);
    for (int d = 0; d < m_districts.size(); ++d)
        index(m_districtsByStart, m_districts[d].name, d);
}

int Divisions::cityOf(int province, const QString& name) const {
    // Compares full names only, not brief or former ones; returns the first match, or -1 when
    // there is none.
    for (int c : m_provinces[province].cities)
        if (m_cities[c].name.full == name)
            return c;
    return -1;
}

void Divisions::loadMore() {
    auto provinceNamed = [this](const QString& name) {
        for (int p = 0; p < m_provinces.size(); ++p)
            if (m_provinces[p].name.full == name)
                return p;
        return -1;
    };
    // province,city,district: an empty city is the municipality's own.
    for (const QString& row : readRows(QStringLiteral(":/divisions/more.csv"))) {
        const QStringList c = cells(row);
        if (c.size() < 3)
            continue;
        // A province the main files lack is added; it counts as a municipality when its row names
        // no city.
        int p = provinceNamed(c[0]);
        if (p < 0) {
            p = int(m_provinces.size());
            m_allProvinces << p;
            m_provinces.append(Province{{c[0], provinceBrief(c[0]), {}}, c[1].isEmpty(), {}});
        }
        // An empty city stands for the municipality's own city, which is named like the province
        // and gets no brief.
        const QString cityName = c[1].isEmpty() ? c[0] : c[1];
        int city = cityOf(p, cityName);
        if (city < 0) {
            city = int(m_cities.size());
            m_provinces[p].cities << city;
            m_cities.append(City{{cityName, c[1].isEmpty() ? QString() : cityBrief(cityName), {}}, p, {}});
        }
        // A row with an empty district only makes sure its province and city exist.
        if (!c[2].isEmpty()) {
            m_cities[city].districts << int(m_districts.size());
            m_districts.append(District{{c[2], districtBrief(c[2]), {}}, city});
        }
    }
    // alias,province,city,district: the alias is a former name of the city, or of the
    // district when one is given (an empty city: the municipality's own).
    for (const QString& row : readRows(QStringLiteral(":/divisions/former.csv"))) {
        const QStringList c = cells(row);
        if (c.size() < 4)
            continue;
        const int p = provinceNamed(c[1]);
        if (p < 0)
            continue;
        // An empty city picks the province's first city, the single one of a municipality; a
        // province without cities skips the row.
        const int city = c[2].isEmpty()
                             ? (m_provinces[p].cities.isEmpty() ? -1 : m_provinces[p].cities.first())
                             : cityOf(p, c[2]);
        if (city < 0)
            continue;
        // Without a district the alias belongs to the city. Otherwise it goes to every district of
        // that city with the given full name, and to none if no district has that name.
        if (c[3].isEmpty()) {
            m_cities[city].name.former << c[0];
            continue;
        }
        for (int d : std::as_const(m_cities[city].districts))
            if (m_districts[d].name.full == c[3])
                m_districts[d].name.former << c[0];
    }
}

template <typename T>
Divisions::Hit Divisions::match(QStringView text, const QList<T>& all, const QList<int>& candidates) const {
    // First pass: full and former names only. The longest wins, and an equal length keeps the
    // earlier candidate.
    Hit best;
    for (int i : candidates)
        if (const qsizetype length = all[i].name.fullAt(text); length > best.length)
            best = {i, length};
    // Any full or former hit returns at once, so a brief name never beats it, even a longer brief
    // one.
    if (best.index >= 0)
        return best;
    // Second pass: brief names that end a word, the longest one winning.
    for (int i : candidates) {
        const QString& brief = all[i].name.brief;
        if (!brief.isEmpty() && brief.size() > best.length && text.startsWith(brief) &&
            endsWord(text, brief.size()))
            best = {i, brief.size()};
    }
    return best;
}

Divisions::Hit Divisions::uniqueDistrict(QStringView text, const QList<int>& cities) const {
    Hit found;
    // count is how many districts matched at the longest length seen. A longer match resets it to
    // 1 and an equal one adds 1, so two districts that both match 3 characters give count 2 and no
    // hit.
    int count = 0;
    auto look = [&](const QList<int>& districts) {
        for (int d : districts) {
            const Name& name = m_districts[d].name;
            qsizetype length = name.fullAt(text);
            // Within a province, a county also goes by its brief name when it stands as a
            // word ("浙江乐清柳市镇", "浙江义乌小商品城").
            if (length == 0 && !cities.isEmpty() && !name.brief.isEmpty() && text.startsWith(name.brief) &&
                endsWord(text, name.brief.size()))
                length = name.brief.size();
            if (length > 0 && length >= found.length) {
                count = length > found.length ? 1 : count + 1;
                found = {d, length};
            }
        }
    };
    // Without known cities, every district whose names start with the text's first character is
    // tried, and only by full or former names.
    if (cities.isEmpty()) {
        if (!text.isEmpty())
            look(m_districtsByStart.value(text.front()));
    } else {
        for (int c : cities)
            look(m_cities[c].districts);
    }
    return count == 1 ? found : Hit{};
}

Divisions::Hit Divisions::gluedProvince(QStringView text) const {
    // Provinces are tried in load order. The first brief name directly followed by one of its
    // cities (for a municipality, by a district of its one city) wins, and the hit's length is
    // that of the brief alone.
    for (int p : m_allProvinces) {
        const Province& province = m_provinces[p];
        const QString& brief = province.name.brief;
        if (brief.isEmpty() || !text.startsWith(brief))
            continue;
        const QStringView rest = text.mid(brief.size());
        const bool follows =
            province.municipality
                ? match(rest, m_districts, m_cities[province.cities.first()].districts).index >= 0
                : match(rest, m_cities, province.cities).index >= 0;
        if (follows)
            return {p, brief.size()};
    }
    return {};
}

Divisions::Region Divisions::recognise(QStringView text) const {
    Region r;
    qsizetype pos = skipBlanks(text, 0);
    int province = -1;
    int city = -1;
    int district = -1;
    qsizetype end = 0;
    // take moves past a hit. end marks where the name stops, before the blanks and commas skipped
    // after it, so consumed never counts trailing separators.
    auto take = [&](const Hit& hit) {
        pos += hit.length;
        end = pos;
        pos = skipBlanks(text, pos);
    };
    // The first non-blank character picks the candidate lists from the by-start indexes; an empty
    // text gives a null QChar.
    const QChar first = pos < text.size() ? text[pos] : QChar();
    Hit p = match(text.mid(pos), m_provinces, m_provincesByStart.value(first));
    // glued records that no province name stood on its own; it later lets a brief district follow
    // a municipality without a separator.
    const bool glued = p.index < 0;
    if (glued)
        p = gluedProvince(text.mid(pos));
    // A longer city name where only a brief province name stands: "海南藏族自治州" is no
    // 海南省.
    if (p.index >= 0 && p.length < m_provinces[p.index].name.full.size())
        if (const Hit c = match(text.mid(pos), m_cities, m_citiesByStart.value(first));
            c.index >= 0 && c.length > p.length && m_cities[c.index].province != p.index)
            p = {};
    // Each stays 0 for a level not written; a municipality's city keeps cityEnd equal to
    // provinceEnd unless its name is repeated.
    qsizetype provinceEnd = 0;
    qsizetype cityEnd = 0;
    if (p.index >= 0) {
        province = p.index;
        take(p);
        provinceEnd = end;
        if (m_provinces[province].municipality) {
            city = m_provinces[province].cities.first();
            // "北京市北京市朝阳区", "上海 上海市 浦东新区", "重庆市市辖区": the city said again.
            // A full name is whole whatever follows ("重庆市大足区"); the brief one only as a word.
            const QString names[] = {m_cities[city].name.full, QStringLiteral("市辖区"),
                                     m_provinces[province].name.brief};
            // The first of the three names that matches is taken as the repeated city, and the
            // loop stops there; an empty name is skipped.
            for (int i = 0; i < 3; ++i)
                if (!names[i].isEmpty() && text.mid(pos).startsWith(names[i]) &&
                    (i < 2 || endsWord(text.mid(pos), names[i].size()))) {
                    take({city, names[i].size()});
                    break;
                }
            cityEnd = end;
        } else {
            // The official placeholders between a province and a county it governs itself
            // ("河南省 省直辖县级行政区划 济源市") stand for no city of their own.
            for (const QString& placeholder :
                 {QStringLiteral("省直辖县级行政区划"), QStringLiteral("自治区直辖县级行政区划")})
                if (text.mid(pos).startsWith(placeholder))
                    take({-1, placeholder.size()});
            // After any placeholder, the city is sought only among the province's own cities.
            if (const Hit c = match(text.mid(pos), m_cities, m_provinces[province].cities); c.index >= 0) {
                city = c.index;
                take(c);
                cityEnd = end;
            }
        }
    } else if (const Hit c = match(text.mid(pos), m_cities, m_citiesByStart.value(first)); c.index >= 0) {
        // With no province found, any city may match by its first character, and the province
        // follows from that city.
        city = c.index;
        province = m_cities[city].province;
        take(c);
        cityEnd = end;
    }
    if (city < 0) {
        // Without a city, the district must be the only one matching at its length: among the
        // province's cities when there is a province, otherwise among all districts.
        const Hit d =
            uniqueDistrict(text.mid(pos), province >= 0 ? m_provinces[province].cities : QList<int>{});
        if (d.index >= 0) {
            district = d.index;
            city = m_districts[district].city;
            province = m_cities[city].province;
            take(d);
        }
    } else if (const Hit d = match(text.mid(pos), m_districts, m_cities[city].districts); d.index >= 0) {
        // A brief district name only as a field of its own ("北京 朝阳 …"), never the
        // start of a street name.
        // Glued to its municipality's brief name ("北京大兴黄村"), it is the district too.
        const bool full = m_districts[d.index].name.fullAt(text.mid(pos)) == d.length;
        const bool afterGluedMunicipality = glued && province >= 0 && m_provinces[province].municipality;
        if (full || afterGluedMunicipality || endsField(text.mid(pos), d.length)) {
            district = d.index;
            take(d);
        }
    }
    // No province, not even one inferred from a city or a district, gives an empty Region.
    if (province < 0)
        return {};
    r.province = m_provinces[province].name.full;
    r.city = city >= 0 ? m_cities[city].name.full : QString();
    r.district = district >= 0 ? m_districts[district].name.full : QString();
    // True only when a city was found and the table lists districts under it.
    r.districtExpected = city >= 0 && !m_cities[city].districts.isEmpty();
    r.consumed = end;
    r.provinceEnd = provinceEnd;
    r.cityEnd = cityEnd;
    // Counts the levels actually written, so a municipality's city that is not repeated adds
    // nothing. For example, provinceEnd 3, cityEnd 3 and a district ending at 6 give 1 + 0 + 1 =
    // 2.
    r.levels = (provinceEnd > 0 ? 1 : 0) + (cityEnd > provinceEnd ? 1 : 0) +
               (district >= 0 && end > std::max(provinceEnd, cityEnd) ? 1 : 0);
    const QStringView written = text.left(end);
    // A lone brief like "浙江" gives 1 level, and its text does not contain "浙江省", so the result is
    // not certain; "浙江省" alone is certain.
    r.certain =
        r.levels >= 2 || written.contains(r.province) || (!r.city.isEmpty() && written.contains(r.city));
    return r;
}

bool Divisions::startsWithName(QStringView text) const {
    // True when a region name was consumed at the start of the text; leading blanks alone do not
    // count.
    return recognise(text).consumed > 0;
}
