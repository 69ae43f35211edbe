#pragma once

#include <QList>
#include <QString>
#include <utility>

// A buyer's delivery data as the marketplace copies it: name，mobile，[phone，]address，
// postcode, separated by full-width commas; the address as "province city town street".
struct TaobaoAddress {
    bool parsed = false;
    QString man;
    QString mobile;
    QString tel;
    QString address; // the street address, after the province, city and town
    QString postCode;
    QString province;
    QString city;
    QString town;

    // Neither the four- nor the five-part form: nothing parsed, every field empty. Line
    // breaks of any kind are dropped first.
    static TaobaoAddress Parse(const QString& text);

    // The parsed values by contact column suffix (Man, Mobile, Tel, A, PostCode, S, X, Z):
    // "R_" plus the suffix is the waybill field.
    QList<std::pair<QString, QString>> Fields() const;
};
