#pragma once

class QTableView;

// Columns of a list widened to what their first rows and their title need (a long number
// is never cut), never narrower than set. Only the rows already loaded are measured, so a
// list of a million rows costs nothing.
namespace GridColumns {
void fit(QTableView* grid);
}
