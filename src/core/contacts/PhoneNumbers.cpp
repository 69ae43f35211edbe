#include "PhoneNumbers.h"

#include <QRegularExpression>

namespace PhoneNumbers {

namespace {

// What may follow a number to give its extension: "-1234", "转1234", "分机1234",
// "[1234]", "（1234）".
const QString& extensionPattern() {
    static const QString pattern = QStringLiteral("(?:\\s*(?:-|－|—|转|分机|ext\\.?|#)\\s*(\\d{3,6})(?![\\d*]"
                                                  ")|\\s*[\\[【(（]\\s*(\\d{3,6})\\s*[\\]】)）])?");
    return pattern;
}

QString extension(const QRegularExpressionMatch& m, int first) {
    const QString a = m.captured(first);
    return a.isEmpty() ? m.captured(first + 1) : a;
}

QString digitsOf(const QString& text) {
    QString out;
    for (QChar c : text)
        if (c.isDigit() || c == QLatin1Char('*'))
            out += c;
    return out;
}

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

QList<Hit> find(QStringView text) {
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
    for (auto it = mobile.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        hits.append({m.capturedStart(), m.capturedEnd(),
                     withExtension(digitsOf(m.captured(1)), extension(m, 2)), true});
    }
    for (auto it = landline.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        const QString local = digitsOf(m.captured(2));
        if (local.size() < 7 || overlaps(hits, m.capturedStart(), m.capturedEnd()))
            continue;
        hits.append({m.capturedStart(), m.capturedEnd(),
                     withExtension(m.captured(1) + QLatin1Char('-') + local, extension(m, 3)), false});
    }
    std::sort(hits.begin(), hits.end(), [](const Hit& a, const Hit& b) { return a.start < b.start; });
    return hits;
}

std::optional<Hit> alone(const QString& value) {
    const QList<Hit> hits = find(value);
    if (hits.size() != 1)
        return std::nullopt;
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
