#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <utility>

// A receiver's delivery data pasted from an order page or a chat, split into the contact
// fields. Three forms are read:
// - labelled, on one line or several: "收货人：张三 手机号码：138… 所在地区：… 详细地址：…",
//   "收件人 张三 联系电话 … 收货地址 …";
// - the marketplace's comma form: name，mobile，[phone，]address，postcode, separated by
//   full-width commas, the address as "province city town street" (blanks between);
// - unlabelled: name, phone and address in any order, separated by blanks, commas or
//   line breaks, with text around them (an order number, 邮编).
// Phones are written as PhoneNumbers gives them; province, city and district are told
// by the division data and given in full, the rest of the address is the street.
struct PastedAddress {
    bool parsed = false; // a phone, a known place or labels were found
    QString man;
    QString mobile;
    QString tel;
    QString address; // the street address, after the province, city and town
    QString postCode;
    QString province;
    QString city;
    QString town;
    bool townExpected = false; // the city has districts, so one was to be found
    // The region is written out: two of its levels, or one by its full name ("东莞市"), not
    // a brief name alone that may as well begin a street ("中山北路").
    bool regionCertain = false;
    // The text reads as more than one order (a second region after the address's own, or
    // two names each with a phone): no field can be trusted to belong to one parcel.
    bool severalOrders = false;

    static PastedAddress parse(const QString& text);

    // The parsed values by contact column suffix (Man, Mobile, Tel, A, PostCode, S, X, Z):
    // "R_" plus the suffix is the waybill field.
    QList<std::pair<QString, QString>> fields() const;
    // Captions of the boxes the text left empty that a waybill needs ("联系人",
    // "手机号码", "省", "市/县", "镇/区", "收件地址"), in the order of the boxes.
    QStringList missing() const;

    // Whether the line begins with the label of a receiver's name ("收货人：", "姓名 ").
    static bool beginsWithNameLabel(const QString& line);
};
