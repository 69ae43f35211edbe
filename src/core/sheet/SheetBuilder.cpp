/*
 * Gathers a sheet's cells, as a reader meets them, into sparse rows keyed by row number, counting
 * stored values in m_cells against MaxCells and refusing positions outside the limits. Formulas
 * wait in m_formulas until finish() works them out through resolveFormulas(). Each evaluation
 * reads other cells through valueAt(), which first resolves any formula it meets, so a formula may
 * read cells that come after it. m_numbers keeps the exact number of a cell whose shown text
 * differs from the plain rendering. finish() then packs the used columns and clears the collected
 * rows.
 */
#include "SheetBuilder.h"

#include "AppError.h"
#include "NumberFormat.h"

namespace {
// Formulas reading formulas: a chain longer than this is worked out from its start, as the
// sheet is read top to bottom.
constexpr int MaxChain = 200;
} // namespace

SheetBuilder::SheetBuilder(QString fileName, qint64 maxRows, qint64 maxColumns)
    : m_fileName(std::move(fileName)), m_maxRows(maxRows), m_maxColumns(maxColumns) {}

bool SheetBuilder::inside(qint64 row, qint64 column) const {
    return row >= 0 && row < m_maxRows && column >= 0 && column < m_maxColumns;
}

void SheetBuilder::outOfRange(qint64 row, qint64 column) const {
    throw AppError(
        QStringLiteral("无法读取表格文件 %1：单元格位置超出表格的范围（第 %2 行，第 %3 列），文件已损坏。")
            .arg(m_fileName)
            .arg(row + 1)
            .arg(column + 1));
}

// Written as a subtraction so that a huge repeat count cannot overflow m_cells + values: with
// 3,999,990 cells held, 20 more throws and 10 more pass.
void SheetBuilder::reserve(qint64 values) const {
    if (values > MaxCells - m_cells)
        throw AppError(QStringLiteral("表格文件 %1 的数据过多（超过 %2 个单元格），不能导入。")
                           .arg(m_fileName)
                           .arg(MaxCells));
}

void SheetBuilder::put(qint64 row, qint64 column, const QString& text) {
    if (!inside(row, column))
        outOfRange(row, column);
    // Checked after the bounds, so an empty value at a bad position still throws, but an empty one
    // in range is neither stored nor counted.
    if (text.isEmpty())
        return;
    SheetRow& cells = m_rows[row];
    // Only a newly filled cell is counted; overwriting one leaves m_cells as it is.
    if (cells.value(column).isEmpty()) {
        reserve(1);
        ++m_cells;
    }
    cells.set(column, CellText::unwrap(text.left(MaxCellChars)));
}

// The exact number is kept only when the shown text would not read back as it: 0.5 shown as "50%"
// is kept, 42 shown as "42" is not.
void SheetBuilder::putNumber(qint64 row, qint64 column, double value, const QString& shown) {
    put(row, column, shown);
    if (shown != CellText::fromNumber(value))
        m_numbers.insert({row, column}, value);
}

void SheetBuilder::putFormula(qint64 row, qint64 column, const Formula& formula, const QString& fallback,
                              int style) {
    if (!inside(row, column))
        outOfRange(row, column);
    // Only checks that there is room for the cell; nothing is counted until resolve() puts its
    // result. A second formula at the same cell replaces the first.
    reserve(1);
    PendingFormula pending;
    pending.formula = formula;
    pending.fallback = fallback;
    pending.style = style;
    m_formulas.insert({row, column}, pending);
}

// A formula in the cell wins over any text put there, then a kept exact number, then the text
// itself.
std::optional<Formula::Value> SheetBuilder::valueAt(qint64 row, qint64 column, int depth) {
    const Cell cell{row, column};
    if (auto it = m_formulas.find(cell); it != m_formulas.end())
        return resolve(cell, it.value(), depth + 1);
    if (auto it = m_numbers.constFind(cell); it != m_numbers.cend())
        return Formula::Value{{}, it.value(), false};
    return valueOfText(m_rows.value(row).value(column));
}

Formula::Value SheetBuilder::valueOfText(const QString& text) {
    bool number = false;
    const double value = text.toDouble(&number);
    return number ? Formula::Value{{}, value, false} : Formula::Value{text, 0, true};
}

std::optional<Formula::Value> SheetBuilder::resolve(const Cell& cell, PendingFormula& pending, int depth) {
    if (pending.state == PendingFormula::Done)
        return pending.value;
    // Working means the evaluation came back round to this formula. Past MaxChain the formula
    // stays Waiting; resolveFormulas() walks m_formulas by row, then column, and reaches it again
    // from depth 0, with the cells before it already Done.
    if (pending.state == PendingFormula::Working || depth > MaxChain)
        return std::nullopt; // a circle, or a chain to work out from its start
    pending.state = PendingFormula::Working;
    std::optional<Formula::Value> value =
        pending.formula.isValid()
            ? pending.formula.evaluate([this, depth](qint64 r, qint64 c) { return valueAt(r, c, depth); })
            : std::nullopt;
    // A text result is shown as it is, a number in the style's format when formats were given, and
    // with no result the cached fallback; with neither, the text stays empty.
    QString text;
    if (value)
        text = value->isText ? value->text
               : m_formats   ? m_formats->render(value->number, pending.style)
                             : CellText::fromNumber(value->number);
    else if (!pending.fallback.isNull())
        text = pending.fallback;
    if (value && !value->isText && text != CellText::fromNumber(value->number))
        m_numbers.insert(cell, value->number);
    if (text.isEmpty()) {
        // A result that is empty takes the place of what a writer cached there.
        if (auto row = m_rows.find(cell.first); row != m_rows.end() && !row->value(cell.second).isEmpty()) {
            row->set(cell.second, QString());
            --m_cells;
        }
    } else {
        put(cell.first, cell.second, text);
    }
    pending.state = PendingFormula::Done;
    // Later readers of this cell get the result, else the fallback read as a value, else nothing.
    pending.value = value                       ? value
                    : pending.fallback.isNull() ? std::nullopt
                                                : std::optional(valueOfText(pending.fallback));
    return pending.value;
}

QList<SheetBuilder::Cell> SheetBuilder::resolveFormulas() {
    QList<Cell> unresolved;
    for (auto it = m_formulas.begin(); it != m_formulas.end(); ++it)
        if (!resolve(it.key(), it.value(), 0) && it.value().fallback.isNull())
            unresolved << it.key();
    // Dropped once everything is resolved, so valueAt() afterwards sees only text.
    m_formulas.clear();
    m_numbers.clear();
    return unresolved;
}

QString SheetBuilder::unresolvedNote(const QList<Cell>& cells, const SheetData& data,
                                     const QMap<qsizetype, qsizetype>& columnOf) {
    QStringList named;
    // At most three cells are named. A cell in row 0 is itself a title and is named by its column
    // number, as is one whose column was dropped, because headers.value(-1) is empty.
    for (const Cell& cell : cells.first(std::min<qsizetype>(cells.size(), 3))) {
        const QString title =
            cell.first > 0 ? data.headers.value(columnOf.value(cell.second, -1)) : QString();
        named << QStringLiteral("第 %1 行“%2”")
                     .arg(cell.first + 1)
                     .arg(title.isEmpty() ? QStringLiteral("第 %1 列").arg(cell.second + 1) : title);
    }
    if (cells.size() == 1)
        return named.first() + QStringLiteral("是公式，文件中没有它的结果；请用表格程序打开并另存一次");
    return QStringLiteral("%1等 %2 个单元格是公式，文件中没有它们的结果；请用表格程序打开并另存一次")
        .arg(named.join(QStringLiteral("、")))
        .arg(cells.size());
}

SheetData SheetBuilder::finish(const QString& sheetName) {
    const QList<Cell> unresolved = resolveFormulas();
    // The columns that hold something, in order: a value far to the right makes one
    // column, not thousands.
    QMap<qsizetype, qsizetype> columnOf; // column in the file -> column kept
    for (const SheetRow& row : std::as_const(m_rows))
        for (const auto& [column, text] : row.cells())
            columnOf.insert(column, 0);
    // Columns without a title are kept while the table they make stays small: a stray value
    // in each row, each in a column of its own, would make a table of rows times columns.
    const SheetRow titles = m_rows.value(0);
    // Rows below the title row, at least 1 so that the division below is never by zero.
    const qint64 dataRows = std::max<qint64>(1, m_rows.size() - (m_rows.contains(0) ? 1 : 0));
    // Untitled columns allowed: with 50,000 data rows, 1,000,000 / 50,000 = 20.
    qint64 untitledRoom = UntitledCells / dataRows;
    qsizetype dropped = 0;
    for (auto it = columnOf.begin(); it != columnOf.end();) {
        // Titled columns are always kept; untitled ones are kept in file order while room lasts,
        // so with room 20 the 21st untitled column is the first one dropped.
        if (titles.value(it.key()).isEmpty() && untitledRoom-- <= 0) {
            it = columnOf.erase(it);
            ++dropped;
        } else {
            ++it;
        }
    }
    const qint64 tableCells = qint64(columnOf.size()) * dataRows;
    // Refused only when the table is both past MaxCells and more than SparseFactor times the
    // values held: 100,000 rows by 100 columns is 10,000,000 cells, refused when fewer than
    // 625,000 values fill it.
    if (tableCells > MaxCells && tableCells > SparseFactor * m_cells)
        throw AppError(QStringLiteral("表格文件 %1 的数据过于分散（%2 行、%3 列），不能导入。")
                           .arg(m_fileName)
                           .arg(dataRows)
                           .arg(columnOf.size()));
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
            if (const auto kept = columnOf.constFind(column); kept != columnOf.cend())
                row.set(kept.value(), text);
        // A row whose values all lay in dropped columns is skipped.
        if (row.isEmpty())
            continue;
        if (it.key() == 0)
            for (const auto& [column, text] : row.cells())
                data.headers[column] = text;
        else
            data.rows.append(row);
    }
    m_rows.clear();
    // Built after the headers are filled, since the note names cells by their titles.
    if (!unresolved.isEmpty())
        data.notes << unresolvedNote(unresolved, data, columnOf);
    if (dropped > 0)
        data.notes << QStringLiteral("表格中另有 %1 列没有列标题、只有零散的数据，未读入。").arg(dropped);
    return data;
}
