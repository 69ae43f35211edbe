/*
 * Splits pasted delivery text on full-width commas into name, mobile, optional phone, address and
 * postcode. It then peels province, city and town off the front of the address at spaces. Fields
 * lists the results under their contact column suffixes.
 */
#include "TaobaoAddress.h"

#include "TextTrim.h"

#include <QStringList>

TaobaoAddress TaobaoAddress::Parse(const QString& pasted)
{
    TaobaoAddress r;
    QString text = pasted;
    text.remove(QLatin1String("\r\n")).remove(QLatin1Char('\n')).remove(QLatin1Char('\r'));
    const QChar comma(0xFF0C);
    const qsizetype commas = text.count(comma);
    QStringList parts = text.split(comma);
    if (!parts.isEmpty() && parts.constLast().isEmpty())
        parts.removeLast();
    QString address;
    if (commas == 3 && parts.size() == 4) {
        r.man = parts[0];
        r.mobile = parts[1];
        address = parts[2];
        r.postCode = parts[3];
    } else if (commas == 4 && parts.size() == 5) {
        r.man = parts[0];
        r.mobile = parts[1];
        r.tel = parts[2];
        address = parts[3];
        r.postCode = parts[4];
    } else {
        return r;
    }
    r.parsed = true;
    QString rest = TrimBlanks(address);
    QString* pieces[] = {&r.province, &r.city, &r.town};
    // Each space takes one word off the front for province, city and town in turn, stopping at the
    // first missing space. For example, "浙江省 杭州市 西湖区文三路" gives 浙江省 and 杭州市, and leaves 西湖区文三路 as
    // the address with the town empty.
    for (QString* piece : pieces) {
        const qsizetype blank = rest.indexOf(QLatin1Char(' '));
        if (blank < 0)
            break;
        *piece = rest.left(blank);
        rest = rest.mid(blank + 1);
    }
    r.address = rest;
    return r;
}

QList<std::pair<QString, QString>> TaobaoAddress::Fields() const
{
    return {{QStringLiteral("Man"), man},        {QStringLiteral("Mobile"), mobile}, {QStringLiteral("Tel"), tel},
            {QStringLiteral("A"), address},      {QStringLiteral("PostCode"), postCode}, {QStringLiteral("S"), province},
            {QStringLiteral("X"), city},         {QStringLiteral("Z"), town}};
}
