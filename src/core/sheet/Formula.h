#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

// A cell formula simple enough to work out without the spreadsheet program, for files that
// hold no trustworthy result of it: constants, references to cells of the same sheet, "&",
// arithmetic, CONCATENATE and CONCAT. Anything else makes an invalid formula.
class Formula {
public:
    struct Value {
        QString text;
        double number = 0;
        bool isText = false;
    };
    // A cell's value; nullopt when it cannot be known (a formula that cannot be worked out).
    using Lookup = std::function<std::optional<Value>(qint64 row, qint64 column)>;

    Formula() = default;
    // An A1-style formula ("=G2&H2"); a shared formula's relative references move by the
    // distance of its cell from the cell it was written for.
    static Formula fromText(const QString& text, qint64 rowShift = 0, qint64 columnShift = 0);
    // Excel 97-2003 formula tokens of the cell at (row, column), which relative references
    // of a shared formula count from.
    static Formula fromBiff(const QByteArray& tokens, qint64 row, qint64 column);

    bool isValid() const { return !m_ops.isEmpty(); }
    std::optional<Value> evaluate(const Lookup& lookup) const;

private:
    struct Op {
        enum Code { Number, Text, Ref, Range, Concat, Add, Sub, Mul, Div, Pow, Neg, Join };
        explicit Op(Code c = Number, double n = 0) : code(c), number(n) {}
        Code code;
        double number;
        QString text;
        qint64 row = 0;
        qint64 column = 0;
        qint64 lastRow = 0;
        qint64 lastColumn = 0;
        int arguments = 0; // of Join
    };
    friend class FormulaParser;

    QList<Op> m_ops; // in evaluation order (reverse Polish)
};
