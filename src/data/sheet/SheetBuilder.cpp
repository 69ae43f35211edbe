/*
 * Collects the cells of one sheet row by row within row and column limits fixed at construction
 * and the overall cell budget MaxCells. Put throws AppError for positions outside the limits,
 * ignores empty text and stores at most MaxCellChars characters, passed through CellText::Unwrap.
 * Finish moves row 0 into the headers, the other rows into rows, and empties the builder.
 */
#include "SheetBuilder.h"

#include "AppError.h"

SheetBuilder::SheetBuilder(QString fileName, qint64 maxRows, qint64 maxColumns)
    : m_fileName(std::move(fileName)), m_maxRows(maxRows), m_maxColumns(maxColumns)
{
}

bool SheetBuilder::Inside(qint64 row, qint64 column) const
{
    return row >= 0 && row < m_maxRows && column >= 0 && column < m_maxColumns;
}

void SheetBuilder::OutOfRange(qint64 row, qint64 column) const
{
    throw AppError(QStringLiteral("无法读取表格文件 %1：单元格位置超出表格的范围（第 %2 行，第 %3 列），文件已损坏。")
                       .arg(m_fileName)
                       .arg(row + 1)
                       .arg(column + 1));
}

void SheetBuilder::Reserve(qint64 values) const
{
    // The subtraction form keeps the comparison from overflowing near the limit.
    if (values > MaxCells - m_cells)
        throw AppError(QStringLiteral("表格文件 %1 的数据过多（超过 %2 个单元格），不能导入。").arg(m_fileName).arg(MaxCells));
}

void SheetBuilder::Put(qint64 row, qint64 column, const QString& text)
{
    if (!Inside(row, column))
        OutOfRange(row, column);
    if (text.isEmpty())
        return;
    QStringList& cells = m_rows[row];
    if (cells.size() <= column)
        cells.resize(column + 1);
    QString& cell = cells[column];
    // Only a cell receiving its first text counts; overwriting one does not count again.
    if (cell.isEmpty()) {
        Reserve(1);
        ++m_cells;
    }
    cell = CellText::Unwrap(text.left(MaxCellChars));
}

SheetData SheetBuilder::Finish(const QString& sheetName)
{
    SheetData data;
    data.sheetName = sheetName;
    data.rows.reserve(m_rows.size());
    for (auto it = m_rows.begin(); it != m_rows.end(); ++it) {
        if (it.key() == 0)
            data.headers = it.value();
        else
            data.rows.append(it.value());
    }
    m_rows.clear();
    return data;
}
