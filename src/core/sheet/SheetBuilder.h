#pragma once

#include "Formula.h"
#include "SheetData.h"

#include <QHash>
#include <QMap>

class CellFormats;

// Collects the cells of a sheet as a reader finds them, keeping only cells that hold a
// value, so a stray cell far away or a huge repeat count costs nothing. Positions beyond
// the format's limits, and more cells than any real sheet holds, are refused with a clear
// message instead of filling the memory.
class SheetBuilder {
public:
    SheetBuilder(QString fileName, qint64 maxRows, qint64 maxColumns);

    // Rows and columns count from 0. An empty text is no value.
    void put(qint64 row, qint64 column, const QString& text);
    // A number the cell shows in a format: formulas that read the cell take the number.
    void putNumber(qint64 row, qint64 column, double value, const QString& shown);
    // A formula whose result the file does not hold (`fallback` null) or holds only as what
    // a writer may have put there without working it out: its result is worked out from the
    // other cells when the sheet is finished, shown in the cell style's number format.
    void putFormula(qint64 row, qint64 column, const Formula& formula, const QString& fallback, int style);
    // The number formats of the workbook's cell styles; they must outlive Finish().
    void setFormats(const CellFormats* formats) { m_formats = formats; }

    // Refuses at once (AppError) when that many more values would pass the limit: a repeat
    // count is checked before it is expanded.
    void reserve(qint64 values) const;
    // Whether the position lies inside the format's limits.
    bool inside(qint64 row, qint64 column) const;
    qint64 maxRows() const { return m_maxRows; }
    qint64 maxColumns() const { return m_maxColumns; }

    // The first row as the titles, then every later row that holds a value, in order.
    SheetData finish(const QString& sheetName = {});

    // Values held at most, far beyond any import (a hostile file's repeat counts).
    static constexpr qint64 MaxCells = 4'000'000;
    // Cells of the table that columns without a title may make, at most.
    static constexpr qint64 UntitledCells = 1'000'000;
    // A table larger than MaxCells is refused when it is this many times emptier than full.
    static constexpr qint64 SparseFactor = 16;
    // Characters of one cell at most, as in Excel.
    static constexpr int MaxCellChars = 32767;

    [[noreturn]] void outOfRange(qint64 row, qint64 column) const;

private:
    using Cell = std::pair<qint64, qint64>;
    struct PendingFormula {
        Formula formula;
        QString fallback;
        int style = 0;
        enum { Waiting, Working, Done } state = Waiting;
        std::optional<Formula::Value> value;
    };
    std::optional<Formula::Value> valueAt(qint64 row, qint64 column, int depth);
    // A cell's text as formulas read it: a number when it reads as one.
    static Formula::Value valueOfText(const QString& text);
    std::optional<Formula::Value> resolve(const Cell& cell, PendingFormula& pending, int depth);
    // Works the pending formulas out; the cells left without a result.
    QList<Cell> resolveFormulas();
    static QString unresolvedNote(const QList<Cell>& cells, const SheetData& data,
                                  const QMap<qsizetype, qsizetype>& columnOf);

    QString m_fileName;
    qint64 m_maxRows;
    qint64 m_maxColumns;
    qint64 m_cells = 0;
    QMap<qint64, SheetRow> m_rows;
    QHash<Cell, double> m_numbers;
    QMap<Cell, PendingFormula> m_formulas;
    const CellFormats* m_formats = nullptr;
};
