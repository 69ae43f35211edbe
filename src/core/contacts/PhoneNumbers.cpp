/*
 * Finds and rewrites phone numbers by running five patterns over the text in a fixed order: Hong
 * Kong/Macau, Taiwan with country code, Taiwan mobile, mainland mobile, then landline. Each
 * pattern ends with the shared extension suffix. Every match goes through one adder that drops it
 * if it overlaps a span already taken, so an earlier pattern wins over a later one. alone accepts
 * a value only when it has exactly one hit with nothing but separators around it, and normalise
 * builds on alone.
 */
#include "PhoneNumbers.h"

#include <QRegularExpression>

namespace PhoneNumbers {

namespace {

// What may follow a number to give its extension: "-1234", "转1234", "分机1234",
// "[1234]", "（1234）".
const QString& extensionPattern() {
    // The suffix is optional as a whole and brings two capture groups, one for the dash or word
    // form and one for the bracket form. The lookahead stops "-1234" from being cut out of a
    // longer digit run.
    static const QString pattern = QStringLiteral("(?:\\s*(?:-|－|—|转|分机|ext\\.?|#)\\s*(\\d{3,6})(?![\\d*]"
                                                  ")|\\s*[\\[【(（]\\s*(\\d{3,6})\\s*[\\]】)）])?");
    return pattern;
}

// `first` is the group of the dash or word form and `first + 1` that of the bracket form; at most
// one of them matched, so the first non-empty one is the extension.
QString extension(const QRegularExpressionMatch& m, int first) {
    const QString a = m.captured(first);
    return a.isEmpty() ? m.captured(first + 1) : a;
}

// Asterisks are kept so masked numbers survive: "138 ****-8000" gives "138****8000".
QString digitsOf(const QString& text) {
    QString out;
    for (QChar c : text)
        if (c.isDigit() || c == QLatin1Char('*'))
            out += c;
    return out;
}

// Spans are half-open, so [0,11) and [11,15) touch without overlapping.
bool overlaps(const QList<Hit>& hits, qsizetype start, qsizetype end) {
    for (const Hit& h : hits)
        if (start < h.end && h.start < end)
            return true;
    return false;
}

} // namespace

QString withExtension(const QString& number, const QString& extension) {
    return extension.isEmpty() ? number : number + QLatin1Char('-') + extension;
}

// The pattern order matters because the first pattern to claim a span keeps it.
QList<Hit> find(QStringView text) {
    // A country code after "+" or "00", or in brackets: "+852 9123 4567", "(852)91234567".
    static const QString country = QStringLiteral("(?<![\\d*])(?:[(（]\\s*(?:\\+|00)?|(?:\\+|00))");
    static const QRegularExpression hongKongMacau(
        country + QStringLiteral("(852|853)[)）]?[\\s-]*(\\d(?:[\\s-]?\\d){7})(?![\\d*])") +
        extensionPattern());
    // Taiwan's numbers lose their leading 0 after the country code, though people keep it.
    static const QRegularExpression taiwan(
        country + QStringLiteral("886[)）]?[\\s-]*0?([2-9](?:[\\s-]?\\d){7,8})(?![\\d*])") +
        extensionPattern());
    // A Taiwan mobile as Taiwan writes it: no mainland number starts with 09 and has ten digits.
    static const QRegularExpression taiwanMobile(
        QStringLiteral("(?<![\\d*])0(9\\d{2}[\\s-]?\\d{3}[\\s-]?\\d{3})(?![\\d*])") + extensionPattern());
    static const QRegularExpression mobile(
        // The country code may stand in brackets: "(+86)13588889999".
        QStringLiteral(
            "(?<![\\d*])(?:[(（]?(?:\\+|00)?86[)）]?[\\s-]*)?(1[3-9]\\d(?:[\\s-]?[\\d*]){8})(?![\\d*])") +
        extensionPattern());
    static const QRegularExpression landline(
        QStringLiteral("(?<![\\d*])(?:(?:\\+|00)86[\\s-]*)?[(（]?(010|02\\d|0[3-9]\\d{2})[)）]?[\\s-]*(\\d{3,"
                       "4}[\\s-]?\\d{4})(?![\\d*])") +
        extensionPattern());
    QList<Hit> hits;
    // A match is kept only when no earlier hit shares any character with it.
    auto add = [&hits](const QRegularExpressionMatch& m, const QString& number, bool isMobile) {
        if (!overlaps(hits, m.capturedStart(), m.capturedEnd()))
            hits.append({m.capturedStart(), m.capturedEnd(), number, isMobile});
    };
    // "+852 9123 4567" gives code "852" and local "91234567". The pattern requires a digit first,
    // so front() is safe; '9' >= '4' marks it mobile, giving "+852-91234567".
    for (auto it = hongKongMacau.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        const QString code = m.captured(1);
        const QString local = digitsOf(m.captured(2));
        // Hong Kong's mobiles begin with 4 to 9, Macau's with 6; fixed lines with 2 or 3, 28.
        const bool isMobile = code == QLatin1String("852") ? local.front() >= QLatin1Char('4')
                                                           : local.front() == QLatin1Char('6');
        add(m, withExtension(QStringLiteral("+%1-%2").arg(code, local), extension(m, 3)), isMobile);
    }
    // A leading 0 after the code is skipped: "+886 0912 345 678" gives local "912345678", nine
    // digits starting with 9, so it is a mobile.
    for (auto it = taiwan.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        const QString local = digitsOf(m.captured(1));
        const bool isMobile = local.front() == QLatin1Char('9');
        // Mobiles have nine digits after the code, fixed lines eight or nine.
        if (isMobile && local.size() != 9)
            continue;
        add(m, withExtension(QStringLiteral("+886-") + local, extension(m, 2)), isMobile);
    }
    // "0912-345-678" is captured without its leading 0 and becomes "+886-912345678"; a span
    // already found through "+886" is rejected by the adder.
    for (auto it = taiwanMobile.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        add(m, withExtension(QStringLiteral("+886-") + digitsOf(m.captured(1)), extension(m, 2)), true);
    }
    // Masked digits ('*') are allowed only after the first three digits.
    for (auto it = mobile.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        add(m, withExtension(digitsOf(m.captured(1)), extension(m, 2)), true);
    }
    for (auto it = landline.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        const QString local = digitsOf(m.captured(2));
        if (local.size() < 7)
            continue;
        // "(0571)88886666" gives area code "0571" and local "88886666", producing "0571-88886666".
        add(m, withExtension(m.captured(1) + QLatin1Char('-') + local, extension(m, 3)), false);
    }
    // Hits are appended pattern by pattern, not by position, so they are sorted by start to
    // restore text order.
    std::sort(hits.begin(), hits.end(), [](const Hit& a, const Hit& b) { return a.start < b.start; });
    return hits;
}

std::optional<Hit> alone(const QString& value) {
    const QList<Hit> hits = find(value);
    // Two numbers in one value, or none, leave it untouched.
    if (hits.size() != 1)
        return std::nullopt;
    // Only blanks, commas, semicolons, colons, slashes and 、 may surround the number, so
    // "电话：13800138000" is not alone.
    static const QRegularExpression separators(QStringLiteral("^[\\s,，;；:：/、]*$"));
    const Hit& h = hits.first();
    if (!separators.match(value.left(h.start)).hasMatch() || !separators.match(value.mid(h.end)).hasMatch())
        return std::nullopt;
    return h;
}

QString normalise(const QString& value) {
    const std::optional<Hit> hit = alone(value);
    return hit ? hit->number : value;
}

} // namespace PhoneNumbers
