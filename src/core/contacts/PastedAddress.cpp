#include "PastedAddress.h"

#include "Divisions.h"
#include "PhoneNumbers.h"
#include "TextTrim.h"

#include <QRegularExpression>

#include <bitset>
#include <utility>

namespace {

enum class Kind { Name, Phone, Landline, Region, Address, PostCode, OrderNo };

struct LabelWord {
    const char* text;
    Kind kind;
};

// Longest first, so "收货人姓名" is not read as "收货人" followed by "姓名".
const LabelWord Labels[] = {
    {"收货人姓名", Kind::Name},   {"收件人姓名", Kind::Name},  {"收货人手机", Kind::Phone},
    {"收件人手机", Kind::Phone},  {"客户姓名", Kind::Name},    {"买家姓名", Kind::Name},
    {"手机号码", Kind::Phone},    {"联系手机", Kind::Phone},   {"联系电话", Kind::Phone},
    {"电话号码", Kind::Phone},    {"联系方式", Kind::Phone},   {"固定电话", Kind::Landline},
    {"所在地区", Kind::Region},   {"收货地区", Kind::Region},  {"详细地址", Kind::Address},
    {"收货地址", Kind::Address},  {"收件地址", Kind::Address}, {"街道地址", Kind::Address},
    {"邮政编码", Kind::PostCode}, {"订单编号", Kind::OrderNo}, {"收货人", Kind::Name},
    {"收件人", Kind::Name},       {"联系人", Kind::Name},      {"手机号", Kind::Phone},
    {"省市区", Kind::Region},     {"所在地", Kind::Region},    {"订单号", Kind::OrderNo},
    {"姓名", Kind::Name},         {"手机", Kind::Phone},       {"电话", Kind::Phone},
    {"座机", Kind::Landline},     {"地区", Kind::Region},      {"地址", Kind::Address},
    {"邮编", Kind::PostCode},
};

const QChar PhoneMark(0xE000);

// The text with the traditional characters of the labels in their simplified forms, one
// character for one, so labels in either script are found at their places ("電話", "收貨人").
QString labelScript(QString text) {
    static const QString traditional = QStringLiteral("貨電話聯繫機碼郵編詳區號訂單買係稱戶");
    static const QString simplified = QStringLiteral("货电话联系机码邮编详区号订单买系称户");
    static const std::bitset<0x10000> marked = [] {
        std::bitset<0x10000> bits;
        for (QChar c : traditional)
            bits.set(c.unicode());
        return bits;
    }();
    for (qsizetype at = 0; at < text.size(); ++at)
        if (marked.test(text[at].unicode()))
            text[at] = simplified[traditional.indexOf(text[at])];
    return text;
}

// Full-width letters, digits and punctuation as their ASCII forms, every kind of blank
// as a plain blank, line ends as "\n".
QString fold(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t u = text[i].unicode();
        if (u >= 0xFF01 && u <= 0xFF5E)
            out += QChar(char16_t(u - 0xFEE0));
        else if (u == 0x3000 || u == 0x00A0 || u == 0x2002 || u == 0x2003 || u == 0x2009 || u == u'\t')
            out += QLatin1Char(' ');
        else if (u == u'\r')
            out +=
                (i + 1 < text.size() && text[i + 1] == QLatin1Char('\n')) ? QString() : QStringLiteral("\n");
        else
            out += text[i];
    }
    return out;
}

const QRegularExpression& labelPattern() {
    static const QRegularExpression pattern = [] {
        QStringList words;
        for (const LabelWord& l : Labels)
            words << QString::fromUtf8(l.text);
        return QRegularExpression(QStringLiteral("(?:^|(?<=[\\s,;|/、]))(%1)(?:\\s*(:)\\s*|\\s+|$)")
                                      .arg(words.join(QLatin1Char('|'))),
                                  QRegularExpression::MultilineOption);
    }();
    return pattern;
}

Kind kindOf(const QString& word) {
    for (const LabelWord& l : Labels)
        if (word == QString::fromUtf8(l.text))
            return l.kind;
    return Kind::Address;
}

struct LabelAt {
    Kind kind;
    qsizetype start;
    qsizetype valueStart;
    bool colon;
};

QList<LabelAt> findLabels(const QString& text) {
    QList<LabelAt> labels;
    for (auto it = labelPattern().globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        labels.append({kindOf(m.captured(1)), m.capturedStart(), m.capturedEnd(), m.capturedLength(2) > 0});
    }
    return labels;
}

// Labels mean a labelled form when one has a colon, two or more stand in the text, or
// the one there begins the text.
bool isLabelled(const QList<LabelAt>& labels) {
    QList<LabelAt> fields = labels;
    fields.removeIf([](const LabelAt& l) { return l.kind == Kind::OrderNo || l.kind == Kind::PostCode; });
    if (fields.size() >= 2)
        return true;
    return fields.size() == 1 && (fields.first().colon || fields.first().start == 0);
}

QString trimSeparators(const QString& text) {
    static const QRegularExpression ends(QStringLiteral("^[\\s,;|/、:。]+|[\\s,;|/、:。]+$"));
    return QString(text).remove(ends);
}

bool nameLike(const QString& token) {
    if (token.isEmpty() || token.size() > 12 || token.contains(PhoneMark))
        return false;
    for (QChar c : token)
        if (c.isDigit() ||
            (c.isPunct() && c != QLatin1Char('*') && c != QChar(0x00B7) && c != QLatin1Char('.')))
            return false;
    static const QRegularExpression place(
        QStringLiteral("[省市区县镇乡村路街巷弄号楼栋幢室]|小区|大厦|花园|公寓|广场|中心|大道|社区|工业|学校|"
                       "大学|公司|附近"));
    if (place.match(token).hasMatch() || Divisions::instance().startsWithName(token))
        return false;
    return !labelPattern().match(token).hasMatch();
}

struct Found {
    QString man;
    QString mobile;
    QString tel;
    QString postCode;
    QString address;      // province to street, as written
    bool several = false; // two names, each beside a phone of its own
};

void takePhone(Found& f, const QString& number, bool mobile) {
    if (mobile && f.mobile.isEmpty())
        f.mobile = number;
    else if (f.tel.isEmpty())
        f.tel = number;
}

// A mobile glued to the digits before it, when the text has no mobile of its own: after a
// postcode (six digits, seventeen in all), or after a room or house number (one to four
// digits) that follows a word. Longer runs, and runs after letters, are order and
// tracking numbers.
QString takeGluedMobile(Found& f, QString text) {
    static const QRegularExpression glued(
        QStringLiteral("(?:(?<![\\d*])\\d{6}|(?<=\\p{Han})\\d{1,4})(1[3-9]\\d{9})(?![\\d*])"));
    const QRegularExpressionMatch m = glued.match(text);
    if (!m.hasMatch())
        return text;
    f.mobile = m.captured(1);
    text.replace(m.capturedStart(1), m.capturedLength(1), QStringLiteral(" %1 ").arg(PhoneMark));
    return text;
}

// Phones out of the text, each replaced by a mark that keeps its place among the words.
QString takePhones(Found& f, QString text) {
    const QList<PhoneNumbers::Hit> hits = PhoneNumbers::find(text);
    for (const PhoneNumbers::Hit& h : hits)
        takePhone(f, h.number, h.mobile);
    for (qsizetype i = hits.size() - 1; i >= 0; --i)
        text.replace(hits[i].start, hits[i].end - hits[i].start, QStringLiteral(" %1 ").arg(PhoneMark));
    return f.mobile.isEmpty() ? takeGluedMobile(f, text) : text;
}

// "张三[1234]": the extension of a virtual number written after the name.
const QRegularExpression& nameExtension() {
    static const QRegularExpression bracket(QStringLiteral("[\\[【(（]\\s*(\\d{3,6})\\s*[\\]】)）]"));
    return bracket;
}

QString takeNameExtension(Found& f, QString text) {
    const QRegularExpressionMatch m = nameExtension().match(text);
    if (m.hasMatch() && !f.mobile.isEmpty() && !f.mobile.contains(QLatin1Char('-'))) {
        f.mobile = PhoneNumbers::withExtension(f.mobile, m.captured(1));
        text.replace(m.capturedStart(), m.capturedLength(), QStringLiteral(" "));
    }
    return text;
}

QString takeOrderAndPostCode(Found& f, QString text) {
    static const QRegularExpression order(QStringLiteral("(?:订单编号|订单号)\\s*:?\\s*[0-9A-Za-z-]+"));
    static const QRegularExpression post(QStringLiteral("(?:邮政编码|邮编)\\s*:?\\s*(\\d{6})?"));
    // Marketplaces end the address with its postcode in brackets: "…1号(650031)".
    static const QRegularExpression bracketed(QStringLiteral("[(（]\\s*(\\d{6})\\s*[)）]\\s*(?=$|\\n)"),
                                              QRegularExpression::MultilineOption);
    text.replace(order, QStringLiteral("\n"));
    if (const QRegularExpressionMatch m = bracketed.match(text); m.hasMatch()) {
        if (f.postCode.isEmpty())
            f.postCode = m.captured(1);
        text.replace(m.capturedStart(), m.capturedLength(), QStringLiteral("\n"));
    }
    if (const QRegularExpressionMatch m = post.match(text); m.hasMatch()) {
        if (f.postCode.isEmpty())
            f.postCode = m.captured(1);
        text.replace(m.capturedStart(), m.capturedLength(), QStringLiteral("\n"));
    }
    return text;
}

struct Token {
    QString text;
    bool phone = false;
};

bool isPhoneLabel(const QString& word) {
    static const QRegularExpression colon(QStringLiteral("[:：]$"));
    const QString label = labelScript(word).remove(colon);
    return std::any_of(std::begin(Labels), std::end(Labels), [&label](const LabelWord& l) {
        return (l.kind == Kind::Phone || l.kind == Kind::Landline) && label == QString::fromUtf8(l.text);
    });
}

// Name, phones, postcode and address in any order; the words that are none of the
// others join the address only when asked (chatter before a labelled form does not).
void readFree(Found& f, const QString& folded, bool takeAddress = true) {
    QString text = takeOrderAndPostCode(f, folded);
    text = takePhones(f, text);
    text = takeNameExtension(f, text);
    QList<Token> tokens;
    static const QRegularExpression separators(QStringLiteral("[\\n,;|]+"));
    for (const QString& segment : text.split(separators, Qt::SkipEmptyParts))
        for (const QString& word : segment.split(QLatin1Char(' '), Qt::SkipEmptyParts))
            tokens.append({word, word == PhoneMark});
    // Greetings and thanks are no name and no address.
    static const QRegularExpression chatter(
        QStringLiteral("^(?:(?:老板|亲爱的|亲|掌柜|店家|客服|美女|帅哥)?(?:你好|您好)[呀啊哈~!！]*|(?:谢谢|"
                       "多谢|感谢)(?:你|您|老板|亲)?[了啦啊~!！]*|"
                       "(?:麻烦|辛苦)(?:你|您)?了?[~!！]*|请?尽快发货[~!！]*)$"));
    static const QString chatterMarks = QStringLiteral("好谢辛麻发");
    tokens.removeIf([](const Token& t) {
        return !t.phone && t.text.size() <= 12 && std::any_of(t.text.cbegin(), t.text.cend(), [](QChar c) {
            return chatterMarks.contains(c);
        }) && chatter.match(t.text).hasMatch();
    });
    // "陈 先生": a title written apart from the surname is part of the name.
    static const QStringList titles{QStringLiteral("先生"), QStringLiteral("女士"), QStringLiteral("小姐"),
                                    QStringLiteral("太太"), QStringLiteral("师傅"), QStringLiteral("老师")};
    for (qsizetype i = tokens.size() - 1; i > 0; --i)
        if (tokens[i].text.size() == 2 && titles.contains(tokens[i].text) && !tokens[i - 1].phone &&
            tokens[i - 1].text.size() <= 2) {
            tokens[i - 1].text += tokens[i].text;
            tokens.removeAt(i);
        }
    // "电话 138…", "電話:138…": the label of the phone after it is no name and no address.
    for (qsizetype i = tokens.size() - 2; i >= 0; --i)
        if (tokens[i + 1].phone && isPhoneLabel(tokens[i].text))
            tokens.removeAt(i);
    // A long run of digits alone is an order or tracking number, no part of the address.
    static const QRegularExpression orderNumber(QStringLiteral("^[A-Za-z]{0,4}\\d{12,}$"));
    tokens.removeIf([](const Token& t) { return orderNumber.match(t.text).hasMatch(); });
    static const QRegularExpression postcode(QStringLiteral("^\\d{6}$"));
    for (qsizetype i = tokens.size() - 1; i >= 0; --i)
        if (postcode.match(tokens[i].text).hasMatch()) {
            if (f.postCode.isEmpty())
                f.postCode = tokens[i].text;
            tokens.removeAt(i);
            break;
        }
    // The name: a word that is no place, preferably first or last, next to a phone.
    qsizetype first = -1;
    qsizetype last = -1;
    for (qsizetype i = 0; i < tokens.size(); ++i)
        if (!tokens[i].phone) {
            last = i;
            if (first < 0)
                first = i;
        }
    qsizetype name = -1;
    int best = 0;
    for (qsizetype i = 0; f.man.isEmpty() && i < tokens.size(); ++i) {
        if (tokens[i].phone || !nameLike(tokens[i].text))
            continue;
        const bool nextToPhone =
            (i > 0 && tokens[i - 1].phone) || (i + 1 < tokens.size() && tokens[i + 1].phone);
        const int score = 1 + ((i == first || i == last) ? 2 : 0) + (nextToPhone ? 1 : 0);
        if (score > best) {
            best = score;
            name = i;
        }
    }
    if (name >= 0)
        f.man = tokens[name].text;
    // "张三 138… 李四 139…": two people, each beside a phone of their own, are two orders.
    QStringList besidePhones;
    qsizetype phones = 0;
    for (qsizetype i = 0; i < tokens.size(); ++i) {
        if (tokens[i].phone) {
            ++phones;
            continue;
        }
        const bool beside = (i > 0 && tokens[i - 1].phone) || (i + 1 < tokens.size() && tokens[i + 1].phone);
        if (beside && nameLike(tokens[i].text) && !besidePhones.contains(tokens[i].text))
            besidePhones << tokens[i].text;
    }
    f.several = f.several || (phones >= 2 && besidePhones.size() >= 2);
    QStringList rest;
    for (qsizetype i = 0; i < tokens.size(); ++i)
        if (i != name && !tokens[i].phone)
            rest << tokens[i].text;
    if (takeAddress && !rest.isEmpty())
        f.address = trimSeparators(f.address + QLatin1Char(' ') + rest.join(QLatin1Char(' ')));
}

void readLabelled(Found& f, const QString& text, const QList<LabelAt>& labels) {
    QString region;
    QString address;
    const QString before = text.left(labels.first().start);
    QString free; // what follows a value on its line
    bool named = false;
    bool phoned = false;
    for (qsizetype i = 0; i < labels.size(); ++i) {
        named = named || labels[i].kind == Kind::Name;
        phoned = phoned || labels[i].kind == Kind::Phone || labels[i].kind == Kind::Landline;
        const qsizetype end = i + 1 < labels.size() ? labels[i + 1].start : text.size();
        const QString value = trimSeparators(text.mid(labels[i].valueStart, end - labels[i].valueStart));
        switch (labels[i].kind) {
        case Kind::Name: {
            // "收货人：张三 13800138000": a phone given on the name's line.
            const QString rest = trimSeparators(takeNameExtension(f, takePhones(f, value)).remove(PhoneMark));
            const QString man = rest.section(QLatin1Char(' '), 0, 0, QString::SectionSkipEmpty);
            // A second receiver named in the same text: a second order.
            f.several = f.several || (!f.man.isEmpty() && !man.isEmpty() && man != f.man);
            if (f.man.isEmpty())
                f.man = man;
            const QString after =
                trimSeparators(rest.section(QLatin1Char(' '), 1, -1, QString::SectionSkipEmpty));
            if (!after.isEmpty())
                free += QLatin1Char('\n') + after;
            break;
        }
        case Kind::Phone:
        case Kind::Landline: {
            const QList<PhoneNumbers::Hit> hits = PhoneNumbers::find(value);
            for (const PhoneNumbers::Hit& h : hits)
                takePhone(f, h.number, h.mobile && labels[i].kind == Kind::Phone);
            if (hits.isEmpty() && !value.isEmpty())
                takePhone(f, value, labels[i].kind == Kind::Phone);
            // "联系电话：138… 黄发猜": words after the number are read as free text (a name).
            QString rest = value;
            for (qsizetype h = hits.size() - 1; h >= 0; --h)
                rest.replace(hits[h].start, hits[h].end - hits[h].start, QStringLiteral(" "));
            if (!hits.isEmpty() && !trimSeparators(rest).isEmpty())
                free += QLatin1Char('\n') + rest;
            break;
        }
        case Kind::Region:
            region += QLatin1Char(' ') + value;
            break;
        case Kind::Address:
            address += QLatin1Char(' ') + value;
            break;
        case Kind::PostCode:
        case Kind::OrderNo: {
            // One word is the value; what follows on the line is no part of it.
            const QString word = value.section(QLatin1Char(' '), 0, 0, QString::SectionSkipEmpty);
            if (labels[i].kind == Kind::PostCode && f.postCode.isEmpty())
                f.postCode = word;
            free += QLatin1Char('\n') + value.mid(value.indexOf(word) + word.size());
            break;
        }
        }
    }
    f.address = trimSeparators(region + QLatin1Char(' ') + address);
    // "地址：张三 138… 浙江省…": name and phone written inside the address.
    if (!named && !phoned && !f.address.isEmpty())
        readFree(f, std::exchange(f.address, QString()));
    if (!trimSeparators(free).isEmpty())
        readFree(f, free);
    if (!trimSeparators(before).isEmpty())
        readFree(f, before, f.address.isEmpty());
    f.man = takeNameExtension(f, f.man).trimmed();
}

// Whether the street names a region of its own that differs from the address's: a
// province with its city, or a city with a district, written as a word of its own after
// the address's own region ("…文三路1号 江苏省南京市鼓楼区…"). A brief name alone
// ("北京东路") is a street.
bool anotherRegion(QStringView street, const Divisions::Region& own) {
    const Divisions& divisions = Divisions::instance();
    for (qsizetype from = 1; from + 3 < street.size(); ++from) {
        if (!street[from - 1].isSpace() || !divisions.mayStartRegion(street[from]))
            continue;
        const Divisions::Region r = divisions.recognise(street.mid(from));
        if (r.levels < 2)
            continue;
        if (r.province != own.province || r.city != own.city ||
            (!r.district.isEmpty() && !own.district.isEmpty() && r.district != own.district))
            return true;
        from += r.consumed - 1;
    }
    return false;
}

void splitAddress(PastedAddress& r, QString address) {
    static const QRegularExpression country(QStringLiteral("^\\s*中国(?:大陆)?\\s*"));
    address.remove(country);
    Divisions::Region region = Divisions::instance().recognise(address);
    // A few words before the place ("我家的地址是江苏淮安…"): a province and its city
    // further on start the address there.
    for (qsizetype from = 1; region.consumed == 0 && from <= std::min<qsizetype>(address.size() - 2, 12);
         ++from) {
        if (!Divisions::instance().mayStartRegion(address[from]))
            continue;
        const Divisions::Region later = Divisions::instance().recognise(QStringView(address).mid(from));
        if (!later.province.isEmpty() && !later.city.isEmpty()) {
            address = address.mid(from);
            region = later;
        }
    }
    // Marketplaces write the region twice ("江西省 抚州市 临川区 江西省抚州市临川区…"): the
    // second time is no part of the street.
    const QStringView rest = QStringView(address).mid(region.consumed).trimmed();
    if (region.consumed > 0 && (rest.startsWith(QStringView(region.province).left(2)) ||
                                rest.startsWith(QStringView(region.city).left(2)))) {
        const Divisions::Region again =
            Divisions::instance().recognise(QStringView(address).mid(region.consumed));
        if (again.province == region.province && again.city == region.city &&
            again.district == region.district)
            region.consumed += again.consumed;
    }
    r.province = region.province;
    r.city = region.city;
    r.town = region.district;
    r.townExpected = region.districtExpected;
    r.regionCertain = region.certain;
    r.address = trimSeparators(address.mid(region.consumed));
    r.severalOrders = r.severalOrders || (region.consumed > 0 && anotherRegion(r.address, region));
}

// The marketplace's comma form, name，mobile，[phone，]address[，postcode]; false when
// the parts are not what the form says they are (the text is then read freely). Commas
// inside the address are the address's own.
bool readCommaForm(PastedAddress& r, const QString& pasted) {
    QString text = pasted;
    text.remove(QLatin1Char('\n')).remove(QLatin1Char('\r'));
    QStringList parts = text.split(QChar(0xFF0C));
    if (parts.size() > 3 && parts.constLast().trimmed().isEmpty())
        parts.removeLast();
    if (parts.size() < 3)
        return false;
    static const QRegularExpression digitsOnly(QStringLiteral("^[\\s\\d-]*$"));
    static const QRegularExpression postcode(QStringLiteral("^\\s*(\\d{6})?\\s*$"));
    const std::optional<PhoneNumbers::Hit> phone = PhoneNumbers::alone(parts[1]);
    if (!phone || digitsOnly.match(parts[0]).hasMatch())
        return false; // an order number first, or no phone second: not this form
    qsizetype end = parts.size();
    QString post;
    if (parts.size() >= 4) {
        const QRegularExpressionMatch m = postcode.match(parts.constLast());
        if (!m.hasMatch())
            return false;
        post = m.captured(1);
        --end;
    }
    qsizetype from = 2;
    // Each phone goes where its kind belongs, whichever part holds it.
    QString mobile = phone->mobile ? phone->number : QString();
    QString tel = phone->mobile ? QString() : phone->number;
    auto place = [&mobile, &tel](const PhoneNumbers::Hit& hit) {
        QString& box = hit.mobile && mobile.isEmpty() ? mobile : tel;
        if (box.isEmpty())
            box = hit.number;
    };
    if (end - from >= 2) {
        const std::optional<PhoneNumbers::Hit> third = PhoneNumbers::alone(parts[from]);
        if (!third && !parts[from].trimmed().isEmpty())
            return false;
        if (third)
            place(*third);
        ++from;
    }
    QString address = trimBlanks(parts.mid(from, end - from).join(QChar(0xFF0C)));
    // A comma left out between the phone and the address: the phone is no place name.
    if (const QList<PhoneNumbers::Hit> hits = PhoneNumbers::find(address);
        !hits.isEmpty() && hits.first().start == 0) {
        place(hits.first());
        address = trimBlanks(address.mid(hits.first().end));
    }
    if (address.isEmpty())
        return false;
    r.man = parts[0];
    r.mobile = mobile;
    r.tel = tel;
    r.postCode = post;
    r.parsed = true;
    Found f{{}, r.mobile, {}, {}, {}};
    if (const QString man = takeNameExtension(f, r.man); man != r.man) {
        r.man = man.trimmed();
        r.mobile = f.mobile;
    }
    splitAddress(r, address);
    return true;
}

} // namespace

PastedAddress PastedAddress::parse(const QString& pasted) {
    PastedAddress r;
    // Whatever was pasted, no control character reaches a field (nor, from there, a terminal).
    const QString text = withoutControls(pasted);
    const QString folded = fold(text);
    const QList<LabelAt> labels = findLabels(labelScript(folded));
    if (!isLabelled(labels) && readCommaForm(r, text))
        return r;
    Found f;
    const bool labelled = isLabelled(labels);
    if (labelled)
        readLabelled(f, folded, labels);
    else
        readFree(f, folded);
    r.man = f.man;
    r.mobile = f.mobile;
    r.tel = f.tel;
    r.postCode = f.postCode;
    r.severalOrders = f.several;
    splitAddress(r, f.address);
    // A dot or mark before the name is no part of it (".张三").
    static const QString marks = QStringLiteral(".。·•、,;:");
    while (!r.man.isEmpty() && marks.contains(r.man.front()))
        r.man.remove(0, 1);
    while (!r.man.isEmpty() && marks.contains(r.man.back()))
        r.man.chop(1);
    // Words alone are no address: a phone, a known place or labels make one.
    r.parsed = labelled || !r.mobile.isEmpty() || !r.tel.isEmpty() || !r.province.isEmpty();
    return r;
}

QList<std::pair<QString, QString>> PastedAddress::fields() const {
    return {{QStringLiteral("Man"), man},
            {QStringLiteral("Mobile"), mobile},
            {QStringLiteral("Tel"), tel},
            {QStringLiteral("A"), address},
            {QStringLiteral("PostCode"), postCode},
            {QStringLiteral("S"), province},
            {QStringLiteral("X"), city},
            {QStringLiteral("Z"), town}};
}

QStringList PastedAddress::missing() const {
    QStringList missing;
    if (man.trimmed().isEmpty())
        missing << QStringLiteral("联系人");
    if (mobile.trimmed().isEmpty() && tel.trimmed().isEmpty())
        missing << QStringLiteral("手机号码");
    if (province.isEmpty())
        missing << QStringLiteral("省");
    if (city.isEmpty())
        missing << QStringLiteral("市/县");
    if (town.isEmpty() && townExpected)
        missing << QStringLiteral("镇/区");
    if (address.trimmed().isEmpty())
        missing << QStringLiteral("收件地址");
    return missing;
}

bool PastedAddress::beginsWithNameLabel(const QString& line) {
    const QString folded = labelScript(fold(line));
    const QList<LabelAt> labels = findLabels(folded);
    return !labels.isEmpty() && labels.first().kind == Kind::Name &&
           trimSeparators(folded.left(labels.first().start)).isEmpty();
}
