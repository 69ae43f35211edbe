#pragma once

#include <QHash>
#include <QList>
#include <QString>

// A spreadsheet number format code ("000000", "#,##0.00", "0.0%", "yyyy年m月d日",
// "[h]:mm:ss", "@") and the text a cell of that format shows for a number. Sections for
// positive, negative and zero values, quoted and escaped literals, colours, locale and
// currency tags, padding and fill characters are understood; what a format shows beyond
// these families (fractions, conditions) falls back to the General rule.
class NumberFormat {
public:
    NumberFormat() = default;
    explicit NumberFormat(const QString& code);

    QString render(double value, bool date1904) const;

    bool isGeneral() const { return m_sections.isEmpty(); }

    // Excel's code for a built-in id as a Chinese Excel shows it, the short date as an ISO
    // date; empty for General.
    static QString builtIn(int id);

private:
    enum class Kind { General, Number, Date };
    struct Token {
        enum Type {
            Literal,
            Digit,
            Point,
            Thousands,
            Percent,
            Exponent,
            Year,
            Month,
            Day,
            Hour,
            Minute,
            Second,
            Fraction,
            AmPm,
            Elapsed,
            General,
            Text
        };
        Type type = Literal;
        QString text;  // a literal, or the placeholder characters
        int width = 0; // letters of a date part, digits of an exponent or a fraction
    };
    struct Section {
        Kind kind = Kind::General;
        QList<Token> tokens;
        bool twelveHour = false;
        bool chinese = false; // a Chinese locale tag: 上午/下午 and Chinese names
        int scale = 0;        // thousands divided away by trailing commas
    };

    static Section parse(const QString& code);
    static bool isDatePart(Token::Type type);
    QString renderNumber(const Section& s, double value) const;
    QString renderDate(const Section& s, double serial, bool date1904) const;

    QList<Section> m_sections;
};

// The number formats of one workbook: its own definitions first, then the built-in ones,
// and the format of each cell style.
class CellFormats {
public:
    void setDate1904(bool on) { m_date1904 = on; }
    void define(int id, const QString& code) { m_codes.insert(id, code); }
    void addStyle(int formatId) { m_styleFormats.append(formatId); }

    // A number in a cell of that style (its index among the workbook's cell styles).
    QString render(double value, int style) const;
    // Whether the style shows numbers the General way.
    bool isGeneral(int style) const { return format(m_styleFormats.value(style, 0)).isGeneral(); }

private:
    const NumberFormat& format(int id) const;

    bool m_date1904 = false;
    QHash<int, QString> m_codes;
    QList<int> m_styleFormats;
    mutable QHash<int, NumberFormat> m_parsed;
};
