#pragma once

#include <QList>
#include <QString>

#include <QStringView>
#include <optional>

// Telephone numbers as buyers and marketplaces write them, in the one form the waybill
// prints and the history keeps: the number a courier dials.
// - mainland mobiles as eleven digits without country prefix, blanks or dashes
//   ("+86 138-0013-8000" -> "13800138000"), masked ones kept ("138****8000");
// - mainland landlines with a dash after the area code ("(0571)88886666" -> "0571-88886666");
// - Hong Kong, Macau and Taiwan numbers with their country code and a dash after it
//   ("+852 9123 4567" -> "+852-91234567", Taiwan's "0912-345-678" -> "+886-912345678");
// - the extension of a virtual number after a dash ("13800138000转1234" -> "13800138000-1234").
namespace PhoneNumbers {

struct Hit {
    qsizetype start = 0;
    qsizetype end = 0; // one past the last character taken, extension included
    QString number;
    bool mobile = false;
};

// Every number in the text, in order, none overlapping; digits that belong to a longer
// run (an order number) are no number.
QList<Hit> find(QStringView text);
// The value of a phone column or box in the printed form when it holds exactly one
// number and nothing else but separators; otherwise the value unchanged.
QString normalise(const QString& value);
// The one number of a value that holds nothing else but separators; nullopt otherwise.
std::optional<Hit> alone(const QString& value);
// "13800138000" + "1234" -> "13800138000-1234"; no extension: the number unchanged.
QString withExtension(const QString& number, const QString& extension);

} // namespace PhoneNumbers
