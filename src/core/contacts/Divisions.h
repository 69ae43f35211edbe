#pragma once

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringView>

// Province, city and district names of China from the bundled division data,
// and their recognition at the start of an address as people write it: full or
// abbreviated names ("浙江杭州西湖区"), with blanks between them or not, the province
// left out when the city tells it ("杭州市余杭区"). Municipalities are province and city
// both ("北京市"); county-level cities under a city are districts ("昆山市"), those
// directly under a province are cities ("仙桃市").
class Divisions {
public:
    struct Region {
        QString province;
        QString city;
        QString district;
        bool districtExpected = false; // the city has districts
        qsizetype consumed = 0;        // characters of the text the names took, blanks included
        // Where the province's and the city's names end in the text; 0 where the text did
        // not write them (the city told the province, the district told both).
        qsizetype provinceEnd = 0;
        qsizetype cityEnd = 0;
        // How many of province, city and district the text wrote (a city told by its
        // district is not written); the region is certain when two are, or one by its full
        // name ("东莞市"), not a brief name alone that may as well begin a street ("中山北路").
        int levels = 0;
        bool certain = false;
    };

    static const Divisions& instance();

    // The names found at the start of the text (after leading blanks); the rest of the
    // text begins at `consumed`. Nothing found: every name empty, consumed 0.
    Region recognise(QStringView text) const;
    // Whether the text begins with a province, city or district name.
    bool startsWithName(QStringView text) const;
    // Whether a province or city name may begin with the character (a cheap test before
    // Recognise at many places of a text).
    bool mayStartRegion(QChar c) const {
        return m_provincesByStart.contains(c) || m_citiesByStart.contains(c);
    }

private:
    struct Name {
        QString full;
        QString brief;      // empty when the full name has no shorter usual form
        QStringList former; // earlier or informal full names, read as this one ("襄樊市")
        // The full name or a former one at the start of the text: its length, else 0.
        qsizetype fullAt(QStringView text) const;
    };
    struct District {
        Name name;
        int city = -1;
    };
    struct City {
        Name name;
        int province = -1;
        QList<int> districts;
    };
    struct Province {
        Name name;
        bool municipality = false;
        QList<int> cities;
    };
    struct Hit {
        int index = -1;
        qsizetype length = 0;
    };

    Divisions();
    void load();
    // Hong Kong, Macau and Taiwan, and the former names of divisions, from the program's
    // own lists beside the mainland data.
    void loadMore();
    int cityOf(int province, const QString& name) const;
    // The longest name of the candidates at the start of the text: full names first,
    // then brief ones not followed by a character that makes them part of another word.
    template <typename T>
    Hit match(QStringView text, const QList<T>& all, const QList<int>& candidates) const;
    // A brief province name glued to one of its own cities (or a municipality's district)
    // that a following 湖, 大, 山… would otherwise hide: "浙江湖州", "北京大兴".
    Hit gluedProvince(QStringView text) const;
    // A district of the given cities (-1: any) named at the start of the text, but only
    // when one district of that name exists there.
    Hit uniqueDistrict(QStringView text, const QList<int>& cities) const;

    QList<Province> m_provinces;
    QList<City> m_cities;
    QList<District> m_districts;
    QList<int> m_allProvinces;
    // Provinces, cities and districts by the first character of their names (full, brief
    // and former): a place is looked up among a handful of them, not among thousands.
    QHash<QChar, QList<int>> m_provincesByStart;
    QHash<QChar, QList<int>> m_citiesByStart;
    QHash<QChar, QList<int>> m_districtsByStart;
};
