#include "SheetBuilder.h"

#include "AppError.h"

SheetBuilder::SheetBuilder(QString fileName, qint64 maxRows, qint64 maxColumns)
    : m_fileName(std::move(fileName)), m_maxRows(maxRows), m_maxColumns(maxColumns) {}

bool SheetBuilder::Inside(qint64 row, qint64 column) const {
    return row >= 0 && row < m_maxRows && column >= 0 && column < m_maxColumns;
}

void SheetBuilder::OutOfRange(qint64 row, qint64 column) const {
    throw AppError(
        QStringLiteral("无法读取表格文件 %1：单元格位置超出表格的范围（第 %2 行，第 %3 列），文件已损坏。")
            .arg(m_fileName)
            .arg(row + 1)
            .arg(column + 1));
}

void SheetBuilder::Reserve(qint64 values) const {
    if (values > MaxCells - m_cells)
        throw AppError(QStringLiteral("表格文件 %1 的数据过多（超过 %2 个单元格），不能导入。")
                           .arg(m_fileName)
                           .arg(MaxCells));
}

void SheetBuilder::Put(qint64 row, qint64 column, const QString& text) {
    if (!Inside(row, column))
        OutOfRange(row, column);
    if (text.isEmpty())
        return;
    SheetRow& cells = m_rows[row];
    if (cells.value(column).isEmpty()) {
        Reserve(1);
        ++m_cells;
    }
    cells.set(column, CellText::Unwrap(text.left(MaxCellChars)));
}

SheetData SheetBuilder::Finish(const QString& sheetName) {
    // The columns that hold something, in order: a value far to the right makes one
    // column, not thousands.
    QMap<qsizetype, qsizetype> columnOf; // column in the file -> column kept
    for (const SheetRow& row : std::as_const(m_rows))
        for (const auto& [column, text] : row.cells())
            columnOf.insert(column, 0);
    SheetData data;
    data.sheetName = sheetName;
    for (auto it = columnOf.begin(); it != columnOf.end(); ++it) {
        it.value() = data.fileColumns.size();
        data.fileColumns << it.key();
    }
    data.headers = QStringList(data.fileColumns.size());
    data.rows.reserve(m_rows.size());
    for (auto it = m_rows.cbegin(); it != m_rows.cend(); ++it) {
        SheetRow row;
        for (const auto& [column, text] : it.value().cells())
            row.set(columnOf.value(column), text);
        if (it.key() == 0)
            for (const auto& [column, text] : row.cells())
                data.headers[column] = text;
        else
            data.rows.append(row);
    }
    m_rows.clear();
    return data;
}
