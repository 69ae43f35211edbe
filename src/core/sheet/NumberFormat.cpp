/*
 * Renders numbers as text by spreadsheet number format codes such as "#,##0.00" or "yyyy-mm-dd
 * h:mm". The constructor splits a code into sections, and parse turns each section into tokens,
 * marking it a date section when any token is a date part. render picks the section that fits the
 * value's sign and hands it to renderNumber or renderDate. CellFormats maps a cell style to a
 * format id, takes the code the file defines for that id or else a built-in code, and caches the
 * parsed NumberFormat per id.
 */
#include "NumberFormat.h"

#include "SheetData.h"

#include <QDateTime>

#include <cmath>

namespace {

// The sections of a code, split at semicolons outside quotes, escapes and brackets.
QStringList sections(const QString& code) {
    // Starts with one empty section, so a code without semicolons yields one section and "0;"
    // yields two, the second empty.
    QStringList out{QString()};
    bool quoted = false;
    bool bracket = false;
    for (qsizetype i = 0; i < code.size(); ++i) {
        const QChar c = code[i];
        // An escaped character is copied with its backslash so that parse still sees the escape.
        // An escaped ';' or '"' therefore neither splits nor toggles quoting.
        if (c == QLatin1Char('\\') && !quoted && i + 1 < code.size()) {
            out.last() += c;
            out.last() += code[++i];
            continue;
        }
        // Quote characters stay in the section text; only their state is tracked here. "0;[Red]-0"
        // splits into two sections, while a ';' inside quotes or brackets does not split.
        if (c == QLatin1Char('"'))
            quoted = !quoted;
        else if (!quoted && c == QLatin1Char('['))
            bracket = true;
        else if (!quoted && c == QLatin1Char(']'))
            bracket = false;
        else if (!quoted && !bracket && c == QLatin1Char(';')) {
            out.append(QString());
            continue;
        }
        out.last() += c;
    }
    return out;
}

// A non-negative number rounded half away from zero to `decimals` places, as decimal digits
// of its integral and fractional part (the fraction exactly `decimals` long). The 15
// significant digits a spreadsheet keeps are rounded, not the binary value, so 2.675 to two
// places is 2.68 as the spreadsheet shows it.
std::pair<QString, QString> rounded(double value, int decimals) {
    // Fifteen significant digits in scientific form. Example: 2.675 gives digits 267500000000000
    // and exponent 0, so integral is 1 and keep is 3; digits[3] is '5', so "267" rounds up to
    // "268", giving whole "2" and fraction "68".
    const QString e = QString::number(value, 'e', 14); // d.dddddddddddddde+XX
    const qsizetype at = e.indexOf(QLatin1Char('e'));
    QString digits = e.left(at).remove(QLatin1Char('.'));
    int integral = e.mid(at + 1).toInt() + 1; // digits before the point
    const int keep = integral + decimals;
    // The first significant digit lies more than one place past the last kept place, so the result
    // is zero. Example: 0.0001 to zero places has keep -3 and gives an empty whole part.
    if (keep < 0)
        return {QString(), QString(decimals, QLatin1Char('0'))};
    if (keep < digits.size()) {
        const bool up = digits[keep] >= QLatin1Char('5');
        digits.truncate(keep);
        // Carries the increment leftward over nines and prepends a '1' when it runs off the front.
        // Example: 999.5 to zero places truncates to "999", carries to "000" and becomes "1000"
        // with four integral digits. With keep 0 the digits are empty, so 0.005 to two places
        // becomes "1" with integral -1.
        for (qsizetype i = digits.size() - 1; up && i >= -1; --i) {
            if (i < 0) {
                digits.prepend(QLatin1Char('1'));
                ++integral;
                break;
            }
            if (digits[i] == QLatin1Char('9')) {
                digits[i] = QLatin1Char('0');
            } else {
                digits[i] = QChar(digits[i].unicode() + 1);
                break;
            }
        }
    }
    // A value below 1 gets zeros between the point and its first digit, and the integral part
    // becomes empty.
    if (integral <= 0) {
        digits.prepend(QString(-integral, QLatin1Char('0')));
        integral = 0;
    }
    // Pads with zeros to exactly integral + decimals digits; 2 to two places gives "200".
    digits = digits.leftJustified(integral + decimals, QLatin1Char('0'));
    QString whole = digits.left(integral);
    // Leading zeros are stripped, so a value below 1 has an empty whole part and the caller
    // decides whether to show a '0'.
    while (whole.startsWith(QLatin1Char('0')))
        whole.remove(0, 1);
    return {whole, digits.mid(integral, decimals)};
}

// Inserts a comma before each group of three digits counted from the right, so "1234567" becomes
// "1,234,567". Expects bare digits with no sign or point.
QString withGroups(const QString& digits) {
    QString out;
    for (qsizetype i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0)
            out += QLatin1Char(',');
        out += digits[i];
    }
    return out;
}

// Indexed by QDate month minus 1 and dayOfWeek minus 1, where Monday is 1.
const char* const MonthNames[] = {"January", "February", "March",     "April",   "May",      "June",
                                  "July",    "August",   "September", "October", "November", "December"};
const char* const DayNames[] = {"Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday", "Sunday"};

} // namespace

// An empty or "General" code leaves no sections, and render then uses the general number text.
NumberFormat::NumberFormat(const QString& code) {
    const QString trimmed = code.trimmed();
    if (trimmed.isEmpty() || trimmed.compare(QLatin1String("General"), Qt::CaseInsensitive) == 0)
        return;
    for (const QString& section : sections(code))
        m_sections.append(parse(section));
}

// Turns one section into tokens in a single pass, merging adjacent literal text into one Literal
// token. Two passes follow: one turns m and mm into minutes where they belong, and one decides
// what each comma means. The section becomes a date section if any token is a date part.
NumberFormat::Section NumberFormat::parse(const QString& code) {
    Section s;
    auto literal = [&s](const QString& text) {
        if (!s.tokens.isEmpty() && s.tokens.last().type == Token::Literal)
            s.tokens.last().text += text;
        else
            s.tokens.append({Token::Literal, text, 0});
    };
    auto run = [&code](qsizetype i, QChar letter) {
        int n = 0;
        while (i + n < code.size() && code[i + n].toLower() == letter)
            ++n;
        return n;
    };
    for (qsizetype i = 0; i < code.size(); ++i) {
        const QChar c = code[i];
        const QChar lower = c.toLower();
        const QStringView rest = QStringView(code).mid(i);
        // An unclosed quote takes the rest of the section as literal text.
        if (c == QLatin1Char('"')) {
            const qsizetype end = code.indexOf(QLatin1Char('"'), i + 1);
            literal(code.mid(i + 1, (end < 0 ? code.size() : end) - i - 1));
            i = end < 0 ? code.size() : end;
        } else if (c == QLatin1Char('\\')) {
            if (i + 1 < code.size())
                literal(code.mid(++i, 1));
        } else if (c == QLatin1Char('_')) {
            literal(QStringLiteral(" ")); // room as wide as the next character
            ++i;
        } else if (c == QLatin1Char('*')) {
            ++i; // a fill to the cell's width: no width here
        } else if (c == QLatin1Char('[')) {
            const qsizetype end = code.indexOf(QLatin1Char(']'), i);
            const QString tag = code.mid(i + 1, (end < 0 ? code.size() : end) - i - 1);
            i = end < 0 ? code.size() : end;
            const QString lowerTag = tag.toLower();
            // A tag made of one repeated letter h, m or s, such as [h] or [mm], is elapsed time,
            // and its width is the letter count.
            if (!lowerTag.isEmpty() && (lowerTag.count(lowerTag[0]) == lowerTag.size()) &&
                (lowerTag[0] == QLatin1Char('h') || lowerTag[0] == QLatin1Char('m') ||
                 lowerTag[0] == QLatin1Char('s'))) {
                s.tokens.append({Token::Elapsed, lowerTag.left(1), int(lowerTag.size())});
            } else if (tag.startsWith(QLatin1Char('$'))) {
                const qsizetype dash = tag.indexOf(QLatin1Char('-'));
                literal(tag.mid(1, dash < 0 ? -1 : dash - 1));
                const QString locale = dash < 0 ? QString() : tag.mid(dash + 1).toLower();
                if (locale.endsWith(QLatin1String("804")) || locale.endsWith(QLatin1String("404")) ||
                    locale.endsWith(QLatin1String("c04")) || locale.endsWith(QLatin1String("1004")))
                    s.chinese = true;
            } // colours, conditions and the like change no text
        } else if (rest.startsWith(QLatin1String("General"), Qt::CaseInsensitive)) {
            s.tokens.append({Token::General, {}, 0});
            // Skips the rest of "General"; the loop's increment covers its last letter.
            i += 6;
        } else if (c == QLatin1Char('@')) {
            s.tokens.append({Token::Text, {}, 0});
        } else if (c == QLatin1Char('0') || c == QLatin1Char('#') || c == QLatin1Char('?')) {
            // A run of '0' right after a point that follows seconds is a fraction of a second. In
            // "ss.00" the Point token is replaced by a Fraction of width 2, and renderDate writes
            // the '.' itself.
            const bool afterSeconds = !s.tokens.isEmpty() && s.tokens.last().type == Token::Point &&
                                      s.tokens.size() >= 2 &&
                                      (s.tokens[s.tokens.size() - 2].type == Token::Second ||
                                       s.tokens[s.tokens.size() - 2].type == Token::Elapsed);
            if (afterSeconds && c == QLatin1Char('0')) {
                const int n = run(i, QLatin1Char('0'));
                s.tokens.last() = {Token::Fraction, {}, n};
                i += n - 1;
            } else {
                s.tokens.append({Token::Digit, QString(c), 0});
            }
        } else if (c == QLatin1Char('.')) {
            s.tokens.append({Token::Point, {}, 0});
        } else if (c == QLatin1Char(',')) {
            s.tokens.append({Token::Thousands, {}, 0});
        } else if (c == QLatin1Char('%')) {
            s.tokens.append({Token::Percent, {}, 0});
        } else if (lower == QLatin1Char('e') && i + 1 < code.size() &&
                   (code[i + 1] == QLatin1Char('+') || code[i + 1] == QLatin1Char('-'))) {
            int n = 0;
            while (i + 2 + n < code.size() &&
                   (code[i + 2 + n] == QLatin1Char('0') || code[i + 2 + n] == QLatin1Char('#')))
                ++n;
            s.tokens.append({Token::Exponent, code.mid(i + 1, 1), std::max(n, 1)});
            i += 1 + n;
        } else if (rest.startsWith(QLatin1String("AM/PM"), Qt::CaseInsensitive) ||
                   rest.startsWith(QStringLiteral("上午/下午"))) {
            s.tokens.append(
                {Token::AmPm, rest.startsWith(QStringLiteral("上")) ? QStringLiteral("上午") : QString(), 2});
            s.twelveHour = true;
            i += 4;
        } else if (rest.startsWith(QLatin1String("A/P"), Qt::CaseInsensitive)) {
            s.tokens.append({Token::AmPm, {}, 1});
            s.twelveHour = true;
            i += 2;
        } else if (lower == QLatin1Char('y') || lower == QLatin1Char('e') || lower == QLatin1Char('m') ||
                   lower == QLatin1Char('d') || lower == QLatin1Char('h') || lower == QLatin1Char('s')) {
            // A run of one letter yields one token whose width is the run length, so "yyyy" is one
            // Year of width 4. An 'e' is always a four-digit year.
            const int n = run(i, lower);
            const Token::Type type = lower == QLatin1Char('y')   ? Token::Year
                                     : lower == QLatin1Char('e') ? Token::Year
                                     : lower == QLatin1Char('m') ? Token::Month
                                     : lower == QLatin1Char('d') ? Token::Day
                                     : lower == QLatin1Char('h') ? Token::Hour
                                                                 : Token::Second;
            s.tokens.append({type, {}, lower == QLatin1Char('e') ? 4 : n});
            i += n - 1;
        } else {
            // Any other character, such as '-', '/', ':' or a space, is copied as it stands.
            literal(QString(c));
        }
    }
    // "m" and "mm" next to hours or seconds are minutes.
    for (qsizetype t = 0; t < s.tokens.size(); ++t) {
        Token& token = s.tokens[t];
        if (token.type != Token::Month || token.width > 2)
            continue;
        auto neighbour = [&s](qsizetype from, int step) {
            for (qsizetype k = from + step; k >= 0 && k < s.tokens.size(); k += step)
                if (isDatePart(s.tokens[k].type))
                    return s.tokens[k];
            return Token{};
        };
        const Token before = neighbour(t, -1);
        const Token after = neighbour(t, 1);
        if (before.type == Token::Hour ||
            (before.type == Token::Elapsed && before.text == QLatin1String("h")) ||
            after.type == Token::Second || (after.type == Token::Elapsed && after.text == QLatin1String("s")))
            token.type = Token::Minute;
    }
    // Commas between digit places group thousands; commas after the last one divide by 1000.
    for (qsizetype t = 0; t < s.tokens.size(); ++t) {
        if (s.tokens[t].type != Token::Thousands)
            continue;
        bool digitBefore = false;
        for (qsizetype k = 0; k < t; ++k)
            digitBefore = digitBefore || s.tokens[k].type == Token::Digit;
        qsizetype next = t + 1;
        while (next < s.tokens.size() && s.tokens[next].type == Token::Thousands)
            ++next;
        const bool digitAfter = next < s.tokens.size() && s.tokens[next].type == Token::Digit;
        if (digitBefore && !digitAfter)
            s.scale += 1;
        else if (!(digitBefore && digitAfter))
            s.tokens[t] = {Token::Literal, QStringLiteral(","), 0};
    }
    const bool date =
        std::any_of(s.tokens.cbegin(), s.tokens.cend(), [](const Token& t) { return isDatePart(t.type); });
    s.kind = date ? Kind::Date : Kind::Number;
    return s;
}

// Fraction, AmPm and Elapsed count as date parts too, so "[h]:mm" and "ss.0" render as times.
bool NumberFormat::isDatePart(Token::Type type) {
    switch (type) {
    case Token::Year:
    case Token::Month:
    case Token::Day:
    case Token::Hour:
    case Token::Minute:
    case Token::Second:
    case Token::Fraction:
    case Token::AmPm:
    case Token::Elapsed:
        return true;
    default:
        return false;
    }
}

QString NumberFormat::render(double value, bool date1904) const {
    // Non-finite values give empty text, and a format without sections gives the general number
    // text.
    if (!std::isfinite(value))
        return {};
    if (m_sections.isEmpty())
        return CellText::fromNumber(value);
    // The sections for positive, negative and zero values; the text section is for texts.
    qsizetype numeric = m_sections.size();
    // A fourth section, or a last section that is exactly "@", is for text and is not used for
    // numbers. Example: with "0;(0)", -5 uses the second section, which adds no minus of its own,
    // and shows "(5)". Zero uses the third section only when there are at least three.
    if (numeric == 4 || (numeric > 1 && m_sections.last().tokens.size() == 1 &&
                         m_sections.last().tokens.first().type == Token::Text))
        --numeric;
    const Section* section = &m_sections.first();
    bool signShown = true;
    if (value < 0 && numeric >= 2) {
        section = &m_sections[1];
        signShown = false;
    } else if (value == 0 && numeric >= 3) {
        section = &m_sections[2];
    }
    if (section->kind == Kind::Date) {
        // Negative serials and serials from this bound upward fall back to the general number
        // text.
        if (value < 0 || value >= 2958466)
            return CellText::fromNumber(value);
        return renderDate(*section, value, date1904);
    }
    QString text = renderNumber(*section, std::fabs(value));
    // The sign is decided after rounding, so -0.001 with "0.00" shows "0.00", not "-0.00".
    const bool zero = !std::any_of(text.cbegin(), text.cend(),
                                   [](QChar c) { return c.isDigit() && c != QLatin1Char('0'); });
    if (value < 0 && signShown && !zero)
        text.prepend(QLatin1Char('-'));
    return text;
}

// First records the layout: integral digit places before the first point or exponent, decimal
// places between them, percent signs, grouping, and the positions of the first point and exponent.
// Then it rounds once, hands out the digits to the places, and writes the tokens in order.
QString NumberFormat::renderNumber(const Section& s, double value) const {
    int decimals = 0;
    int percent = 0;
    qsizetype point = -1;
    qsizetype exponent = -1;
    bool grouped = false;
    QList<qsizetype> places; // digit places before the point (or the exponent)
    for (qsizetype t = 0; t < s.tokens.size(); ++t) {
        const Token& token = s.tokens[t];
        if (token.type == Token::Percent)
            ++percent;
        else if (token.type == Token::Thousands)
            grouped = true;
        else if (token.type == Token::Point && point < 0 && exponent < 0)
            point = t;
        else if (token.type == Token::Exponent && exponent < 0)
            exponent = t;
        else if (token.type == Token::Digit && point < 0 && exponent < 0)
            places.append(t);
        else if (token.type == Token::Digit && exponent < 0)
            ++decimals;
    }
    const double given = value;
    // Each '%' multiplies by 100 and each scaling comma divides by 1000, so 0.256 with "0.0%"
    // becomes 25.6.
    value *= std::pow(100.0, percent);
    value /= std::pow(1000.0, s.scale);
    if (!std::isfinite(value))
        return CellText::fromNumber(given); // beyond what a double holds once scaled
    int power = 0;
    if (exponent >= 0 && value != 0) {
        // As many digits before the point as the format has places; with more than one place
        // the power is a multiple of that count (engineering notation).
        const int step = std::max<int>(1, int(places.size()));
        // Example with "0.00E+00": 12345 has first 4, so power is 4 and value 1.2345, shown as
        // 1.23E+04. With "##0.0E+0" there are three places, so power is 3 and value 12.345, shown
        // as 12.3E+3.
        const int first = int(std::floor(std::log10(value)));
        power = step > 1 ? int(std::floor(double(first) / step)) * step : first;
        value /= std::pow(10.0, power);
        // Rounding can add a digit. In "0.00E+00", 9.999 rounds to a whole part of "10", so the
        // power rises by one step, the value becomes 0.9999, and the result shows 1.00E+01.
        if (rounded(value, decimals).first.size() > step) {
            power += step > 1 ? step : 1;
            value /= step > 1 ? std::pow(10.0, step) : 10.0;
        }
    }
    const auto [whole, fraction] = rounded(value, decimals);
    // Integral digits fill the places from the right; the first place takes what is left.
    QList<QString> fill(s.tokens.size());
    QString digits = whole;
    // With grouping, all integral digits go into the first place, padded with zeros to the count
    // of '0' places, then grouped. 1234567 with "#,##0" gives "1,234,567"; 0 gives "0" because the
    // one '0' place needs one digit. The other places stay empty.
    if (grouped && !places.isEmpty()) {
        int zeros = 0;
        for (qsizetype p : std::as_const(places))
            zeros += s.tokens[p].text == QLatin1String("0");
        fill[places.first()] = withGroups(digits.rightJustified(zeros, QLatin1Char('0')));
    } else {
        // Without grouping, each place takes one digit from the right and the first place takes
        // all that remain, so 12345 with "00" fills "1234" and "5". A missing digit shows as 0 for
        // '0', a space for '?' and nothing for '#': 5 with "00" is "05", and 0 with "#" is empty.
        for (qsizetype k = places.size() - 1; k >= 0; --k) {
            const QString place = s.tokens[places[k]].text;
            QString& out = fill[places[k]];
            if (!digits.isEmpty()) {
                out = k == 0 ? digits : digits.right(1);
                digits.chop(out.size());
            } else {
                out = place == QLatin1String("0")   ? QStringLiteral("0")
                      : place == QLatin1String("?") ? QStringLiteral(" ")
                                                    : QString();
            }
        }
    }
    // Decimal places: "#" drops a trailing zero, "?" shows it as a space.
    qsizetype d = 0;
    QList<qsizetype> decimalPlaces;
    // Fraction digits go one per place in order; rounded returned exactly as many digits as there
    // are places.
    for (qsizetype t = point + 1; point >= 0 && t < s.tokens.size() && (exponent < 0 || t < exponent); ++t)
        if (s.tokens[t].type == Token::Digit) {
            decimalPlaces.append(t);
            fill[t] = fraction.mid(d++, 1);
        }
    // Trailing zeros are trimmed from the right until the first nonzero digit or '0' place.
    // Example: 1.5 with "0.0#" shows "1.5", and with "0.0?" it shows "1.5 ".
    for (qsizetype k = decimalPlaces.size() - 1; k >= 0; --k) {
        const qsizetype t = decimalPlaces[k];
        if (fill[t] != QLatin1String("0") || s.tokens[t].text == QLatin1String("0"))
            break;
        fill[t] = s.tokens[t].text == QLatin1String("?") ? QStringLiteral(" ") : QString();
    }
    QString out;
    for (qsizetype t = 0; t < s.tokens.size(); ++t) {
        const Token& token = s.tokens[t];
        switch (token.type) {
        case Token::Literal:
            out += token.text;
            break;
        case Token::Digit:
            out += fill[t];
            break;
        case Token::Point:
            // A format without integral places still shows the integral digits.
            if (t == point)
                out += (places.isEmpty() ? whole : QString()) + QLatin1Char('.');
            break;
        case Token::Percent:
            out += QLatin1Char('%');
            break;
        case Token::Exponent:
            out += QLatin1Char('E');
            // The power's sign is shown when negative, or as '+' when the code has E+. Its digits
            // are padded to the width that parse counted.
            out += power < 0                          ? QStringLiteral("-")
                   : token.text == QLatin1String("+") ? QStringLiteral("+")
                                                      : QString();
            out += QString::number(std::abs(power)).rightJustified(token.width, QLatin1Char('0'));
            break;
        case Token::General:
        case Token::Text:
            // General or @ inside a numeric section shows the value as scaled above, in general
            // form.
            out += CellText::fromNumber(value);
            break;
        default:
            break;
        }
    }
    return out;
}

QString NumberFormat::renderDate(const Section& s, double serial, bool date1904) const {
    int fractionDigits = 0;
    for (const Token& t : s.tokens)
        if (t.type == Token::Fraction)
            fractionDigits = std::max(fractionDigits, t.width);
    // Example: "ss.00" gives 100 units per second, so 1.5 seconds is 150 units, shown as second 1
    // and fraction 50.
    const qint64 unitsPerSecond = qint64(std::pow(10, std::min(fractionDigits, 3)));
    const qint64 units = qRound64(serial * 86400.0 * double(unitsPerSecond));
    const qint64 seconds = units / unitsPerSecond;
    const qint64 days = seconds / 86400;
    // Excel's 1900 system counts a 29 February 1900 that never was: serials before it are
    // one day later than the count from 30 December 1899 says.
    const QDate epoch = date1904 ? QDate(1904, 1, 1) : days < 61 ? QDate(1899, 12, 31) : QDate(1899, 12, 30);
    const QDate date = epoch.addDays(days);
    const int secondOfDay = int(seconds % 86400);
    const int hour = secondOfDay / 3600;
    QString out;
    for (const Token& t : s.tokens) {
        const int w = t.width;
        switch (t.type) {
        case Token::Literal:
            out += t.text;
            break;
        case Token::Year:
            // Width 1 or 2 shows the year modulo 100 as two digits; width 3 or more shows the full
            // year.
            out += w <= 2 ? QString::number(date.year() % 100).rightJustified(2, QLatin1Char('0'))
                          : QString::number(date.year());
            break;
        case Token::Month:
            // Widths 1 and 2 are numeric. Width 3 gives the short name, 4 the full name (9 letters
            // fit September) and 5 or more the first letter. A Chinese section writes the number
            // followed by 月.
            if (w <= 2)
                out += QString::number(date.month()).rightJustified(w, QLatin1Char('0'));
            else if (s.chinese)
                out += QStringLiteral("%1月").arg(date.month());
            else
                out += QLatin1String(MonthNames[date.month() - 1]).left(w == 3 ? 3 : w == 4 ? 9 : 1);
            break;
        case Token::Day:
            // Width 3 gives the short weekday and 4 or more the full one. A Chinese section writes
            // 周 for width 3 and 星期 for wider, followed by the weekday character.
            if (w <= 2)
                out += QString::number(date.day()).rightJustified(w, QLatin1Char('0'));
            else if (s.chinese)
                out += (w == 3 ? QStringLiteral("周") : QStringLiteral("星期")) +
                       QStringLiteral("一二三四五六日").mid(date.dayOfWeek() - 1, 1);
            else
                out += QLatin1String(DayNames[date.dayOfWeek() - 1]).left(w == 3 ? 3 : 9);
            break;
        case Token::Hour: {
            // In twelve-hour form, hour 0 shows as 12 and hour 13 as 1. Widths above 2 still pad
            // to two digits only.
            const int h = s.twelveHour ? (hour % 12 == 0 ? 12 : hour % 12) : hour;
            out += QString::number(h).rightJustified(std::min(w, 2), QLatin1Char('0'));
            break;
        }
        case Token::Minute:
            out += QString::number(secondOfDay / 60 % 60).rightJustified(std::min(w, 2), QLatin1Char('0'));
            break;
        case Token::Second:
            out += QString::number(secondOfDay % 60).rightJustified(std::min(w, 2), QLatin1Char('0'));
            break;
        case Token::Fraction:
            out += QLatin1Char('.') +
                   QString::number(units % unitsPerSecond).rightJustified(std::min(w, 3), QLatin1Char('0'));
            break;
        case Token::Elapsed: {
            // Elapsed units are totals, not wrapped at a day or an hour: [h] on serial 1.5 shows
            // 36, and [mm] on 90 seconds shows 01.
            const qint64 total = t.text == QLatin1String("h")   ? seconds / 3600
                                 : t.text == QLatin1String("m") ? seconds / 60
                                                                : seconds;
            out += QString::number(total).rightJustified(w, QLatin1Char('0'));
            break;
        }
        case Token::AmPm:
            // A Chinese section or the Chinese marker writes 上午 or 下午. Otherwise width 2 writes AM
            // or PM and width 1 writes A or P.
            if (s.chinese || t.text == QStringLiteral("上午"))
                out += hour < 12 ? QStringLiteral("上午") : QStringLiteral("下午");
            else
                out += (hour < 12 ? QStringLiteral("AM") : QStringLiteral("PM")).left(w);
            break;
        default:
            break;
        }
    }
    return out;
}

// Codes used when the file defines none for an id. An id missing from the table gives an empty
// code, which the NumberFormat constructor reads as General.
QString NumberFormat::builtIn(int id) {
    static const QHash<int, QString> codes{
        {1, "0"},
        {2, "0.00"},
        {3, "#,##0"},
        {4, "#,##0.00"},
        {5, "¥#,##0;¥-#,##0"},
        {6, "¥#,##0;[Red]¥-#,##0"},
        {7, "¥#,##0.00;¥-#,##0.00"},
        {8, "¥#,##0.00;[Red]¥-#,##0.00"},
        {9, "0%"},
        {10, "0.00%"},
        {11, "0.00E+00"},
        {14, "yyyy-mm-dd"},
        {15, "yyyy-mm-dd"},
        {16, "yyyy-mm-dd"},
        {17, "yyyy-mm"},
        {18, "h:mm AM/PM"},
        {19, "h:mm:ss AM/PM"},
        {20, "h:mm"},
        {21, "h:mm:ss"},
        {22, "yyyy-mm-dd h:mm"},
        {27, "yyyy\"年\"m\"月\""},
        {28, "m\"月\"d\"日\""},
        {29, "m\"月\"d\"日\""},
        {30, "m-d-yy"},
        {31, "yyyy\"年\"m\"月\"d\"日\""},
        {32, "h\"时\"mm\"分\""},
        {33, "h\"时\"mm\"分\"ss\"秒\""},
        {34, "上午/下午h\"时\"mm\"分\""},
        {35, "上午/下午h\"时\"mm\"分\"ss\"秒\""},
        {36, "yyyy\"年\"m\"月\""},
        {37, "#,##0 ;(#,##0)"},
        {38, "#,##0 ;[Red](#,##0)"},
        {39, "#,##0.00;(#,##0.00)"},
        {40, "#,##0.00;[Red](#,##0.00)"},
        {41, "_(* #,##0_);_(* \\(#,##0\\);_(* \"-\"_);_(@_)"},
        {42, "_(¥* #,##0_);_(¥* \\(#,##0\\);_(¥* \"-\"_);_(@_)"},
        {43, "_(* #,##0.00_);_(* \\(#,##0.00\\);_(* \"-\"??_);_(@_)"},
        {44, "_(¥* #,##0.00_);_(¥* \\(#,##0.00\\);_(¥* \"-\"??_);_(@_)"},
        {45, "mm:ss"},
        {46, "[h]:mm:ss"},
        {47, "mm:ss.0"},
        {48, "##0.0E+0"},
        {50, "yyyy\"年\"m\"月\""},
        {51, "m\"月\"d\"日\""},
        {52, "yyyy\"年\"m\"月\""},
        {53, "m\"月\"d\"日\""},
        {54, "m\"月\"d\"日\""},
        {55, "上午/下午h\"时\"mm\"分\""},
        {56, "上午/下午h\"时\"mm\"分\"ss\"秒\""},
        {57, "yyyy\"年\"m\"月\""},
        {58, "m\"月\"d\"日\""},
    };
    return codes.value(id);
}

QString CellFormats::render(double value, int style) const {
    // A style with no format entry uses id 0, which has no built-in code and so renders as General
    // unless the file defines a code for it.
    return format(m_styleFormats.value(style, 0)).render(value, m_date1904);
}

const NumberFormat& CellFormats::format(int id) const {
    // Parses each id's code on first use and keeps it in m_parsed. A code the file defines for an
    // id takes precedence over the built-in one.
    auto it = m_parsed.constFind(id);
    if (it == m_parsed.cend())
        it = m_parsed.insert(
            id, NumberFormat(m_codes.contains(id) ? m_codes.value(id) : NumberFormat::builtIn(id)));
    return *it;
}
