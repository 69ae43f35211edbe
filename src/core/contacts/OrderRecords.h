#pragma once

#include <QList>
#include <QString>
#include <QStringList>

struct SheetData;

// A workbook's rows turned into one record per order, by a column mapping: values
// cleaned as marketplaces write them, goods lines under an order's first row filled down
// from it, and the lines of one order joined (goods with "、", quantities added).
namespace OrderRecords {

struct Table {
    QStringList keys;        // the fields the records hold, in mapping order
    QList<QStringList> rows; // one per order, values by key position
    int linesRead = 0;       // workbook rows with a value
    int skipped = 0;         // rows with neither receiver nor goods (totals, blank lines)
};

// ="…" and a leading apostrophe unwrapped; a number written with exponent or ".0"
// given as its digits when it has at most 15 of them; blanks trimmed.
QString clean(const QString& cell);

// Columns whose key is empty are left out; several columns of one field are joined.
// A full address in one column is split into province, city and district when no
// column gives them.
Table build(const SheetData& sheet, const QStringList& columnKeys);

} // namespace OrderRecords
