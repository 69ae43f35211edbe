#pragma once

#include "SheetData.h"

#include <QMap>

// Collects the cells of a sheet as a reader finds them, keeping only cells that hold a
// value, so a stray cell far away or a huge repeat count costs nothing. Positions beyond
// the format's limits, and more cells than any real sheet holds, are refused with a clear
// message instead of filling the memory.
class SheetBuilder {
public:
    SheetBuilder(QString fileName, qint64 maxRows, qint64 maxColumns);

    // Rows and columns count from 0. An empty text is no value.
    void Put(qint64 row, qint64 column, const QString& text);
    // Refuses at once (AppError) when that many more values would pass the limit: a repeat
    // count is checked before it is expanded.
    void Reserve(qint64 values) const;
    // Whether the position lies inside the format's limits.
    bool Inside(qint64 row, qint64 column) const;
    qint64 MaxRows() const { return m_maxRows; }
    qint64 MaxColumns() const { return m_maxColumns; }

    // The first row as the titles, then every later row that holds a value, in order.
    SheetData Finish(const QString& sheetName = {});

    // Values held at most, far beyond any import (a hostile file's repeat counts).
    static constexpr qint64 MaxCells = 4'000'000;
    // Characters of one cell at most, as in Excel.
    static constexpr int MaxCellChars = 32767;

    [[noreturn]] void OutOfRange(qint64 row, qint64 column) const;

private:
    QString m_fileName;
    qint64 m_maxRows;
    qint64 m_maxColumns;
    qint64 m_cells = 0;
    QMap<qint64, SheetRow> m_rows;
};
