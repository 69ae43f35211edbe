#pragma once

#include <QString>
#include <QStringList>
#include <QVariantList>
#include <functional>

class QWidget;
class RecordEditDialog;

// What a list, picker or report window lists: its table, base statement, filter, order,
// key and editor. Values travel as bound parameters beside the statement text.
struct ListQuery {
    QString tableName;
    QString where; // each condition begins with " and "
    QVariantList whereBinds;
    QString extraWhere;
    QString selectSql; // always ends in a where clause
    QVariantList selectBinds;
    QString orderBy;
    QString keyField = QStringLiteral("ID");
    // Columns computed beside the table's own for each row shown ("expr as \"Name\", ...").
    QString extraColumns;
    // Creates the edit window of a row of the table; empty: no adding or editing.
    std::function<RecordEditDialog*(QWidget* parent)> editClass;

    // Every row of the table, by ID.
    static ListQuery ofTable(const QString& table);
    // The print history: every row of Bills, with the order it shipped as column "OrderNo".
    static ListQuery ofHistory();
    // The contacts of that type ("S" or "R") in that order (an " order by ..." clause).
    static ListQuery ofContacts(const QString& type, const QString& orderBy);

    QString statement() const { return selectSql + where + extraWhere + orderBy; }
    QVariantList binds() const { return selectBinds + whereBinds; }

    // " and ((c1 like ?) or (c2 like ?) ...)" matching the text anywhere in any of the
    // columns; "%", "_" and quotes typed by the user are plain characters.
    void setSearch(const QStringList& columns, const QString& text);
    // Narrows the rows further, after SetSearch: column equal to value; column from from
    // up to, not including, to.
    void requireEqual(const QString& column, const QVariant& value);
    void requireRange(const QString& column, const QVariant& from, const QVariant& to);
};
