#pragma once

#include <QList>
#include <QStringList>
#include <QVariant>

// The first sheet of a workbook as the imports use it: the first row's texts as column
// names (trimmed), every following row as texts the way a user typed them.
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
// A number cell as its text: integral values with every digit and no exponent or ".0",
// others with up to 15 significant digits.
QString FromNumber(double value);
// A spreadsheet date serial (days since 1899-12-30) as "YYYY-MM-DD" or, with a time of
// day, "YYYY-MM-DD HH:MM:SS".
QString FromDateSerial(double serial);
} // namespace CellText
