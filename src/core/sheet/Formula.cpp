/*
 * Turns simple cell formulas, given either as A1-style text or as binary Excel 97-2003 tokens,
 * into a list of reverse Polish operations, then works them out against cell values supplied by a
 * lookup. FormulaParser reads text by recursive descent with one method per precedence level,
 * appending an Op as each operand or operator finishes. fromBiff maps each token straight to an
 * Op, since the token stream is already postfix. Any construct either reader does not know leaves
 * the op list empty, which makes the Formula invalid. evaluate runs the list on a stack and
 * returns nullopt as soon as a lookup, conversion or operation fails.
 */
#include "Formula.h"

#include "SheetData.h"

#include <QtEndian>

#include <cmath>
#include <cstring>

namespace {

// Largest number of cells one range such as A1:Z100 may cover. A larger range makes the formula
// invalid, so evaluate never looks up more than this many cells for one range.
constexpr qint64 MaxRangeCells = 10000;
// Nesting limit, checked on entry to each precedence level. The depth grows with parentheses and
// function arguments, so deeply nested text fails instead of recursing without bound.
constexpr int MaxDepth = 100;

} // namespace

// Reads an A1-style formula by recursive descent into reverse Polish operations; any part
// it does not know leaves the formula invalid.
class FormulaParser {
public:
    // text is held by reference, so it must outlive the parser. The shifts are added to every
    // reference not fixed with '$'.
    FormulaParser(const QString& text, qint64 rowShift, qint64 columnShift)
        : m_text(text), m_rowShift(rowShift), m_columnShift(columnShift) {}

    // A leading '=' is optional. The whole text must be consumed: trailing text such as the ')' in
    // "A1)" gives an empty list, which Formula reports as invalid.
    QList<Formula::Op> parse() {
        skipBlanks();
        if (peek() == QLatin1Char('='))
            ++m_at;
        if (!concatenation(0))
            return {};
        skipBlanks();
        return m_at == m_text.size() ? m_ops : QList<Formula::Op>();
    }

private:
    using Op = Formula::Op;

    QChar peek() const { return m_at < m_text.size() ? m_text[m_at] : QChar(); }
    void skipBlanks() {
        while (m_at < m_text.size() && m_text[m_at].isSpace())
            ++m_at;
    }
    // Blanks before the character are skipped even when it then does not match.
    bool take(QChar c) {
        skipBlanks();
        if (peek() != c)
            return false;
        ++m_at;
        return true;
    }
    void push(Op::Code code) { m_ops.append(Op(code)); }

    // The operators of two values, loosest first: "&", then + -, then * /, then ^; each
    // level's operands are the next level's.
    bool binary(int level, int depth) {
        // Index 0 is the loosest level. Within a level operators associate to the left, so "1-2-3"
        // pushes 1 2 Sub 3 Sub and "2^3^2" is (2^3)^2.
        static const std::vector<std::vector<std::pair<char, Op::Code>>> levels{
            {{'&', Op::Concat}},
            {{'+', Op::Add}, {'-', Op::Sub}},
            {{'*', Op::Mul}, {'/', Op::Div}},
            {{'^', Op::Pow}}};
        // Operands of the last level are signed primaries.
        auto operand = [this, level, depth] {
            return size_t(level) + 1 < levels.size() ? binary(level + 1, depth) : unary(depth);
        };
        if (depth > MaxDepth || !operand())
            return false;
        for (;;) {
            const auto& ops = levels[size_t(level)];
            const auto found = std::find_if(ops.begin(), ops.end(),
                                            [this](const auto& op) { return take(QLatin1Char(op.first)); });
            if (found == ops.end())
                return true;
            if (!operand())
                return false;
            // The operator is pushed after its right operand, which gives postfix order.
            push(found->second);
        }
    }
    bool concatenation(int depth) { return binary(0, depth); }
    // A sign binds closer than "^" in spreadsheets: -2^2 is 4.
    bool unary(int depth) {
        // Signs nest, so "--A1" is Neg of Neg. "-2^2" yields 2 Neg 2 Pow, which evaluates to 4.
        if (take(QLatin1Char('-'))) {
            if (!unary(depth + 1))
                return false;
            push(Op::Neg);
            return true;
        }
        // A plus sign adds no operation.
        if (take(QLatin1Char('+')))
            return unary(depth + 1);
        return primary(depth);
    }
    bool primary(int depth) {
        skipBlanks();
        const QChar c = peek();
        // A parenthesized expression restarts at the loosest level and pushes no operation of its
        // own.
        if (c == QLatin1Char('(')) {
            ++m_at;
            return concatenation(depth + 1) && take(QLatin1Char(')'));
        }
        if (c == QLatin1Char('"'))
            return string();
        if (c.isDigit() || c == QLatin1Char('.'))
            return number();
        // Letters, '$' or '_' start either a cell reference or a function name; nameOrReference
        // tries the reference first.
        if (c == QLatin1Char('$') || c.isLetter() || c == QLatin1Char('_'))
            return nameOrReference(depth);
        return false;
    }
    // A doubled quote inside stands for one quote, so "say ""hi""" yields say "hi". An
    // unterminated string returns false.
    bool string() {
        QString text;
        for (++m_at; m_at < m_text.size(); ++m_at) {
            if (m_text[m_at] != QLatin1Char('"')) {
                text += m_text[m_at];
            } else if (m_at + 1 < m_text.size() && m_text[m_at + 1] == QLatin1Char('"')) {
                text += QLatin1Char('"');
                ++m_at;
            } else {
                ++m_at;
                Op op{Op::Text};
                op.text = text;
                m_ops.append(op);
                return true;
            }
        }
        return false;
    }
    bool number() {
        qsizetype end = m_at;
        while (end < m_text.size() && (m_text[end].isDigit() || m_text[end] == QLatin1Char('.')))
            ++end;
        if (end < m_text.size() && m_text[end].toLower() == QLatin1Char('e')) {
            qsizetype e = end + 1;
            if (e < m_text.size() && (m_text[e] == QLatin1Char('+') || m_text[e] == QLatin1Char('-')))
                ++e;
            if (e < m_text.size() && m_text[e].isDigit()) {
                end = e;
                while (end < m_text.size() && m_text[end].isDigit())
                    ++end;
            }
        }
        bool ok = false;
        Op op{Op::Number};
        op.number = QStringView(m_text).mid(m_at, end - m_at).toDouble(&ok);
        m_at = end;
        if (ok)
            m_ops.append(op);
        return ok;
    }
    // A cell reference ("B2", "$B$2"): false when the text there is none.
    bool reference(qint64& row, qint64& column) {
        // Up to four letters are read so that a fourth one can reject the text below, which limits
        // columns to three letters.
        qsizetype at = m_at;
        const bool fixedColumn = at < m_text.size() && m_text[at] == QLatin1Char('$');
        at += fixedColumn;
        qint64 col = 0;
        int letters = 0;
        while (at < m_text.size() && letters < 4 && m_text[at].toUpper() >= QLatin1Char('A') &&
               m_text[at].toUpper() <= QLatin1Char('Z')) {
            // Letters are base-26 digits counted from 1: "AB" is 1*26+2 = 28, which is column 27
            // once made zero-based.
            col = col * 26 + (m_text[at].toUpper().unicode() - 'A' + 1);
            ++at;
            ++letters;
        }
        const bool fixedRow = at < m_text.size() && m_text[at] == QLatin1Char('$');
        at += fixedRow;
        qint64 r = 0;
        int digits = 0;
        // At most eight digits are read, so the row cannot overflow. A ninth digit is then a
        // following character and rejects the reference.
        while (at < m_text.size() && m_text[at].isDigit() && digits < 8) {
            r = r * 10 + m_text[at].digitValue();
            ++at;
            ++digits;
        }
        // A letter, digit, '(' or '!' right after the reference means the text is a longer name, a
        // function call such as LOG10( or a sheet-qualified reference, none of which counts as a
        // cell here. Row 0 is rejected too.
        if (letters == 0 || letters > 3 || digits == 0 || r == 0 ||
            (at < m_text.size() && (m_text[at].isLetterOrNumber() || m_text[at] == QLatin1Char('(') ||
                                    m_text[at] == QLatin1Char('!'))))
            return false;
        m_at = at;
        // Example: "B2" with shifts (3, 0) gives row 4, column 1 (zero-based), while "$B$2"
        // ignores the shifts and gives row 1, column 1.
        row = r - 1 + (fixedRow ? 0 : m_rowShift);
        column = col - 1 + (fixedColumn ? 0 : m_columnShift);
        // A shift that moves a reference above the first row or left of the first column fails.
        // nameOrReference then rereads the text as a name, which is not an accepted function name
        // either.
        return row >= 0 && column >= 0;
    }
    bool nameOrReference(int depth) {
        const qsizetype start = m_at;
        qint64 row = 0;
        qint64 column = 0;
        if (reference(row, column)) {
            skipBlanks();
            // Blanks are allowed around the ':' of a range.
            if (peek() != QLatin1Char(':')) {
                Op op{Op::Ref};
                op.row = row;
                op.column = column;
                m_ops.append(op);
                return true;
            }
            ++m_at;
            skipBlanks();
            Op op{Op::Range};
            if (!reference(op.lastRow, op.lastColumn))
                return false;
            // Corners are normalised, so "B3:A1" covers the same cells as "A1:B3".
            op.row = std::min(row, op.lastRow);
            op.column = std::min(column, op.lastColumn);
            op.lastRow = std::max(row, op.lastRow);
            op.lastColumn = std::max(column, op.lastColumn);
            // Example: A1:Z100 is 100 × 26 = 2600 cells and passes; A1:Z1000 is 26000 cells and
            // fails.
            if ((op.lastRow - op.row + 1) * (op.lastColumn - op.column + 1) > MaxRangeCells)
                return false;
            m_ops.append(op);
            return true;
        }
        // Not a reference, so the text is rescanned from its start as a function name, which may
        // contain dots and underscores.
        m_at = start;
        while (m_at < m_text.size() && (m_text[m_at].isLetterOrNumber() || m_text[m_at] == QLatin1Char('.') ||
                                        m_text[m_at] == QLatin1Char('_')))
            ++m_at;
        QString name = m_text.mid(start, m_at - start).toUpper();
        // Removing the prefix makes "_xlfn.CONCAT" read as CONCAT.
        name.remove(QLatin1String("_XLFN."));
        if (name != QLatin1String("CONCATENATE") && name != QLatin1String("CONCAT"))
            return false;
        if (!take(QLatin1Char('(')))
            return false;
        int arguments = 0;
        // An empty argument list is allowed. It yields a Join of zero arguments, which evaluates
        // to empty text.
        if (!take(QLatin1Char(')'))) {
            do {
                if (!concatenation(depth + 1))
                    return false;
                ++arguments;
            } while (take(QLatin1Char(',')));
            if (!take(QLatin1Char(')')))
                return false;
        }
        // Join is pushed after all its arguments and records how many stack entries it takes.
        Op op{Op::Join};
        op.arguments = arguments;
        m_ops.append(op);
        return true;
    }

    const QString& m_text;
    qint64 m_rowShift;
    qint64 m_columnShift;
    qsizetype m_at = 0;
    QList<Op> m_ops;
};

// A failed parse gives an empty op list, so isValid reports false.
Formula Formula::fromText(const QString& text, qint64 rowShift, qint64 columnShift) {
    Formula f;
    f.m_ops = FormulaParser(text, rowShift, columnShift).parse();
    return f;
}

// Tokens arrive in postfix order, so each maps to at most one Op. An unknown token, a truncated
// operand or an unsupported function returns f before its ops are set, so the whole formula
// becomes invalid rather than partly read.
Formula Formula::fromBiff(const QByteArray& tokens, qint64 row, qint64 column) {
    Formula f;
    QList<Op> ops;
    const auto* p = reinterpret_cast<const uchar*>(tokens.constData());
    const qsizetype size = tokens.size();
    qsizetype at = 0;
    // has(n) checks that n more bytes remain past the token byte before an operand is read.
    auto has = [&](qsizetype n) { return at + n <= size; };
    while (at < size) {
        const uchar token = p[at++];
        switch (token) {
        case 0x03:
        case 0x04:
        case 0x05:
        case 0x06:
        case 0x07:
        case 0x08: {
            // The token byte minus 0x03 indexes this table, so the case labels and the table order
            // must match.
            static const Op::Code codes[] = {Op::Add, Op::Sub, Op::Mul, Op::Div, Op::Pow, Op::Concat};
            ops.append(Op(codes[token - 0x03]));
            break;
        }
        // Both tokens leave the value stack as it is, so they add no Op.
        case 0x12: // unary plus
        case 0x15: // parentheses
            break;
        case 0x13:
            ops.append(Op(Op::Neg));
            break;
        case 0x17: { // a string constant
            if (!has(2))
                return f;
            // One count byte and one flag byte; bit 0 of the flag selects two little-endian bytes
            // per character instead of one.
            const int count = p[at];
            const bool wide = p[at + 1] & 0x01;
            at += 2;
            if (!has(qsizetype(count) * (wide ? 2 : 1)))
                return f;
            Op op{Op::Text};
            for (int i = 0; i < count; ++i)
                op.text += QChar(wide ? qFromLittleEndian<quint16>(p + at + 2 * i) : p[at + i]);
            at += qsizetype(count) * (wide ? 2 : 1);
            ops.append(op);
            break;
        }
        case 0x19: { // attributes: spacing and the like change nothing; control flow is not followed
            if (!has(3))
                return f;
            const uchar flags = p[at];
            at += 3;
            // Any flag bit outside 0x41 makes the formula invalid.
            if (flags & ~0x41)
                return f;
            break;
        }
        case 0x1E: // an integer
            if (!has(2))
                return f;
            // The two-byte operand is read as an unsigned little-endian integer.
            ops.append(Op(Op::Number, double(qFromLittleEndian<quint16>(p + at))));
            at += 2;
            break;
        case 0x1F: { // a number
            if (!has(8))
                return f;
            Op op{Op::Number};
            std::memcpy(&op.number, p + at, 8);
            ops.append(op);
            at += 8;
            break;
        }
        case 0x24:
        case 0x44:
        case 0x64: // a cell
        case 0x2C:
        case 0x4C:
        case 0x6C: { // a cell relative to the formula's own (shared formulas)
            if (!has(4))
                return f;
            const quint16 r = qFromLittleEndian<quint16>(p + at);
            const quint16 c = qFromLittleEndian<quint16>(p + at + 2);
            at += 4;
            Op op{Op::Ref};
            // Tokens whose low five bits are 0x0C hold offsets from (row, column), and the flag
            // bits in c decide per coordinate whether the value is an offset. Example: row 5 with
            // r = 0xFFFF gives qint16 -1 and op.row 4; column 3 with low byte 0xFE gives qint8 -2
            // and op.column 1. Results wrap within 16 bits for rows and 8 bits for columns.
            const bool relative = (token & 0x1F) == 0x0C;
            const bool rowRelative = c & 0x8000;
            const bool columnRelative = c & 0x4000;
            op.row = relative && rowRelative ? (row + qint16(r)) & 0xFFFF : r;
            op.column = relative && columnRelative ? (column + qint8(c & 0xFF)) & 0xFF : c & 0x3FFF;
            ops.append(op);
            break;
        }
        case 0x22:
        case 0x42:
        case 0x62: { // a function with a count of arguments
            if (!has(3))
                return f;
            // The low seven bits of the first byte hold the argument count; the next two bytes
            // hold the function number with its top bit masked off.
            const int arguments = p[at] & 0x7F;
            const int function = qFromLittleEndian<quint16>(p + at + 1) & 0x7FFF;
            at += 3;
            if (function != 336) // CONCATENATE
                return f;
            Op op{Op::Join};
            op.arguments = arguments;
            ops.append(op);
            break;
        }
        default:
            return f;
        }
    }
    f.m_ops = ops;
    return f;
}

// Runs the ops on a stack. Each operation checks its operands and returns nullopt on a failed
// lookup, text that is not a number, division by zero or a non-finite result.
std::optional<Formula::Value> Formula::evaluate(const Lookup& lookup) const {
    // A stack entry holds either one value or, with range set, the texts of a range's cells in
    // row-major order. Only Join accepts range entries.
    struct Entry {
        Entry(Value v = {}) : value(std::move(v)) {}
        Value value;
        QStringList cells; // a range's texts, for CONCAT
        bool range = false;
    };
    // Numbers used as text go through CellText::fromNumber.
    auto textOf = [](const Value& v) { return v.isText ? v.text : CellText::fromNumber(v.number); };
    // Blank or all-space text counts as 0. Other text must parse as a number after trimming, so "
    // 12 " is 12 and "12a" fails.
    auto numberOf = [](const Value& v) -> std::optional<double> {
        if (!v.isText)
            return v.number;
        if (v.text.trimmed().isEmpty())
            return 0.0;
        bool ok = false;
        const double n = v.text.trimmed().toDouble(&ok);
        return ok ? std::optional<double>(n) : std::nullopt;
    };
    QList<Entry> stack;
    for (const Op& op : m_ops) {
        switch (op.code) {
        case Op::Number:
            stack.append(Entry(Value{{}, op.number, false}));
            break;
        case Op::Text:
            stack.append(Entry(Value{op.text, 0, true}));
            break;
        case Op::Ref: {
            const std::optional<Value> v = lookup(op.row, op.column);
            if (!v)
                return std::nullopt;
            stack.append(Entry(*v));
            break;
        }
        case Op::Range: {
            Entry e;
            e.range = true;
            // Cells are read row by row; one unknown cell makes the whole formula unknown.
            for (qint64 r = op.row; r <= op.lastRow; ++r)
                for (qint64 c = op.column; c <= op.lastColumn; ++c) {
                    const std::optional<Value> v = lookup(r, c);
                    if (!v)
                        return std::nullopt;
                    e.cells << textOf(*v);
                }
            stack.append(e);
            break;
        }
        case Op::Neg: {
            if (stack.isEmpty() || stack.last().range)
                return std::nullopt;
            const std::optional<double> n = numberOf(stack.last().value);
            if (!n)
                return std::nullopt;
            stack.last() = Entry(Value{{}, -*n, false});
            break;
        }
        case Op::Join: {
            // Example: CONCAT(A1:B1, "x") with A1 = a and B1 = b leaves a range entry [a, b] and
            // the text x on the stack. Join with 2 arguments replaces both with "abx".
            if (op.arguments > stack.size())
                return std::nullopt;
            QString text;
            for (qsizetype i = stack.size() - op.arguments; i < stack.size(); ++i)
                text += stack[i].range ? stack[i].cells.join(QString()) : textOf(stack[i].value);
            stack.resize(stack.size() - op.arguments);
            stack.append(Entry(Value{text, 0, true}));
            break;
        }
        default: { // the operators of two values
            // Ranges cannot be operands of arithmetic or '&', so "=A1:B2+1" fails.
            if (stack.size() < 2 || stack.last().range || stack[stack.size() - 2].range)
                return std::nullopt;
            // The right operand is popped first because it was pushed last.
            const Value right = stack.takeLast().value;
            const Value left = stack.takeLast().value;
            if (op.code == Op::Concat) {
                // '&' works on the text forms and cannot fail on content: 1&"a" joins the number's
                // text with a.
                stack.append(Entry(Value{textOf(left) + textOf(right), 0, true}));
                break;
            }
            const std::optional<double> a = numberOf(left);
            const std::optional<double> b = numberOf(right);
            if (!a || !b)
                return std::nullopt;
            double result = 0;
            switch (op.code) {
            case Op::Add:
                result = *a + *b;
                break;
            case Op::Sub:
                result = *a - *b;
                break;
            case Op::Mul:
                result = *a * *b;
                break;
            case Op::Div:
                if (*b == 0)
                    return std::nullopt;
                result = *a / *b;
                break;
            default:
                result = std::pow(*a, *b);
                break;
            }
            // Overflow such as 10^400 and invalid powers such as (-8)^0.5 give non-finite results,
            // which return nullopt.
            if (!std::isfinite(result))
                return std::nullopt;
            stack.append(Entry(Value{{}, result, false}));
        }
        }
    }
    // The ops must leave exactly one plain value; a lone range such as "=A1:B2" is not a value.
    if (stack.size() != 1 || stack.first().range)
        return std::nullopt;
    return stack.first().value;
}
