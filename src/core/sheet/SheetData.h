#pragma once

#include <QList>
#include <QStringList>
#include <QVariant>

// One row of a sheet: the cells that hold a value, by column. A value far to the right
// costs what the value costs, not every empty cell before it.
class SheetRow {
public:
    SheetRow() = default;
    // The texts of columns 0, 1, ...; empty ones are no cells.
    SheetRow(const QStringList& texts);
    SheetRow(std::initializer_list<QString> texts) : SheetRow(QStringList(texts)) {}

    // The column's text; empty when it holds none.
    QString value(qsizetype column) const;
    QString operator[](qsizetype column) const { return value(column); }
    void set(qsizetype column, const QString& text);
    // One past the last column that holds a value.
    qsizetype size() const { return m_cells.isEmpty() ? 0 : m_cells.constLast().first + 1; }
    bool isEmpty() const { return m_cells.isEmpty(); }
    // The cells in column order.
    const QList<std::pair<qsizetype, QString>>& cells() const { return m_cells; }
    // As a list of texts from column 0 to the last value (for a row known to be short).
    QStringList toList() const;
    bool operator==(const SheetRow& other) const { return m_cells == other.m_cells; }

private:
    QList<std::pair<qsizetype, QString>> m_cells;
};

// The first sheet of a workbook as the imports use it: the first row's texts as column
// names (trimmed), every following row that holds a value as texts the way the
// spreadsheet program shows them. Only columns with a title or a value are kept.
struct SheetData {
    QString sheetName;
    QStringList headers;
    QList<SheetRow> rows;
    // Where each column stood in the file (0 is column A); empty: where it stands.
    QList<qsizetype> fileColumns;
    // What could not be read as the spreadsheet program shows it, said to the user.
    QStringList notes;

    int columnOf(const QString& header) const; // ignoring case, -1 when missing
    // The column's number as the spreadsheet program shows it (1 for column A).
    qsizetype fileColumn(qsizetype column) const { return fileColumns.value(column, column) + 1; }
};

// What the writer takes: a sheet of cells; strings are written as text (identifiers such
// as phones and waybill numbers included), numbers as numbers.
struct SheetOut {
    QString sheetName;
    QStringList headers;
    QList<QVariantList> rows;
};

namespace CellText {
// A number cell as the spreadsheet program shows it: 15 significant digits, integral
// values without exponent or ".0" (digits beyond the 15th are zeros, as a double holds no
// more), others with up to 15 significant digits.
QString fromNumber(double value);
// A value exported as a formula that keeps digits as text, ="13800138000", unwrapped.
QString unwrap(const QString& text);
// OOXML string text with its "_xHHHH_" escapes (characters XML cannot hold, "_x005F_" for
// an underscore that would start one) turned back into the characters.
QString fromEscapedXml(const QString& text);
// An ISO date-time cell ("2024-03-05T00:00:00") as a date cell shows it.
QString fromIsoDate(const QString& text);
} // namespace CellText
