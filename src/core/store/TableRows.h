#pragma once

#include <QString>
#include <QVariant>

class MemDataSet;

// Whole rows of one table for the list, edit and picker windows. Table and column names
// come from the program, never from what the user typed; values are bound.
namespace TableRows {
// No row, with the table's columns: the start of a new row or of a selection.
void loadEmpty(MemDataSet& into, const QString& table);
// The table's columns only, the set open for new rows (a waybill's record).
void createEmpty(MemDataSet& into, const QString& table);
// The row with that ID (none when it was deleted meanwhile).
void loadRow(MemDataSet& into, const QString& table, qint64 id);
void remove(const QString& table, const QString& keyField, const QVariant& key);
// The current row of that dataset as a new row of the table (its ID column left to the
// database); answers the new ID.
qint64 insert(const QString& table, const MemDataSet& row);
// The current row of that dataset over the table's row of the same ID.
void update(const QString& table, const MemDataSet& row);
void setValue(const QString& table, const QString& field, const QVariant& value, const QVariant& id);
} // namespace TableRows
