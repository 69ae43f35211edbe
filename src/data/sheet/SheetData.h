#pragma once

#include <QList>
#include <QStringList>
#include <QVariant>

// The first sheet of a workbook as the imports use it: the first row's texts as column
// names (trimmed), every following row that holds a value as texts the way the
// spreadsheet program shows them. Rows end at their last value (read them with value()).
struct SheetData {
    QString sheetName;
    QStringList headers;
    QList<QStringList> rows;

    int ColumnOf(const QString& header) const; // ignoring case, -1 when missing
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
QString FromNumber(double value);
// A spreadsheet date serial as "YYYY-MM-DD", with a time of day as "YYYY-MM-DD HH:MM:SS",
// a time alone (serial below 1) as "HH:MM:SS". Serials count days since 1899-12-30, or
// since 1904-01-01 in workbooks using the 1904 date system.
QString FromDateSerial(double serial, bool date1904 = false);
// A value exported as a formula that keeps digits as text, ="13800138000", unwrapped.
QString Unwrap(const QString& text);
// Whether a number format code shows a date or time.
bool IsDateFormat(const QString& code);
// Built-in number formats that show a date or time (including those of CJK locales).
bool IsBuiltInDateFormat(int id);
} // namespace CellText
