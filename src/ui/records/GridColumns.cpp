/*
 * Widens the visible columns of a table view to fit their header and the text of their first rows,
 * never narrowing them.
 */
#include "GridColumns.h"

#include <QHeaderView>
#include <QTableView>

namespace GridColumns {

void fit(QTableView* grid) {
    const QAbstractItemModel* model = grid->model();
    if (!model)
        return;
    const QFontMetrics metrics(grid->font());
    const int rows = std::min(model->rowCount(), 100);
    for (int c = 0; c < model->columnCount(); ++c) {
        if (grid->isColumnHidden(c))
            continue;
        int wanted = grid->horizontalHeader()->sectionSizeHint(c);
        for (int r = 0; r < rows; ++r)
            wanted = std::max(wanted, metrics.horizontalAdvance(model->index(r, c).data().toString()) + 12);
        // The width is the widest of the header hint and each cell's text plus 12, capped at 400.
        // For example, a hint of 60 and a widest cell of 90 give 102.
        if (wanted > grid->columnWidth(c))
            grid->setColumnWidth(c, std::min(wanted, 400));
    }
}

} // namespace GridColumns
