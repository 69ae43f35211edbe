/*
 * Builds the in-memory sender and receiver lists for batch printing and turns them into waybill
 * records. prepareBatch seeds both lists from the open waybill's S_ and R_ contact columns.
 * appendContact, appendWorkbook and appendRecords add receivers from contacts, a spreadsheet or
 * order records, dropping rows with neither a name nor a company. confirm then replaces the
 * waybill data set with one record per receiver, each copied from the open waybill's first record,
 * with the first sender, that receiver's contact, and the receiver's extra columns filled in.
 */
#include "BatchData.h"

#include "AppError.h"
#include "ColumnMapping.h"
#include "ContactFill.h"
#include "Contacts.h"
#include "Database.h"
#include "MemDataSet.h"
#include "OrderRecords.h"
#include "SheetData.h"
#include "TextTrim.h"

namespace BatchData {

namespace {

void structure(MemDataSet& ds) {
    Contacts::loadEmptyColumns(ds);
}

void appendFromWaybill(const MemDataSet& waybill, MemDataSet& target, const QString& prefix) {
    // This reads the waybill's current record, one prefixed column per contact column.
    target.append();
    for (const QString& c : ContactFill::columns())
        target.setValue(c, waybill.text(prefix + c));
    target.post();
}

bool isContactColumn(const QString& name) {
    for (const QString& c : ContactFill::columns())
        if (c.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// The list's column for a field: "R_Mobile" is the contact column "Mobile".
QString columnOf(const QString& key) {
    // A key such as "R_Foo" whose remainder is not a contact column is kept whole.
    if (key.startsWith(QLatin1String("R_")) && isContactColumn(key.mid(2)))
        return key.mid(2);
    return key;
}

void addColumns(MemDataSet& ds, const QStringList& names) {
    QStringList missing;
    for (const QString& n : names)
        if (!ds.hasField(n) && !missing.contains(n))
            missing << n;
    if (missing.isEmpty())
        return;
    // Existing columns keep their order and flags, and the missing ones are appended at the end.
    // Each row is padded with null values to the new width before the whole set is swapped in with
    // assign.
    MemDataSet grown;
    for (int f = 0; f < ds.fieldCount(); ++f)
        grown.addField(ds.fieldAt(f).name, ds.fieldAt(f).type, ds.fieldAt(f).readOnly);
    for (const QString& n : missing)
        grown.addField(n);
    grown.open();
    QList<QList<QVariant>> rows;
    for (int r = 0; r < ds.recordCount(); ++r) {
        QList<QVariant> row;
        for (int f = 0; f < ds.fieldCount(); ++f)
            row << ds.valueAt(r, f);
        row.resize(grown.fieldCount());
        rows << row;
    }
    if (!rows.isEmpty())
        grown.appendRows(rows);
    ds.assign(grown);
}

} // namespace

const QList<std::pair<QString, QString>>& excelHeaders() {
    // The list is built once. Its order sets both the grid's leading columns and the titles listed
    // in the import error.
    static const QList<std::pair<QString, QString>> headers{
        {"联系人", "man"},   {"公司名称", "comp"}, {"手机", "mobile"},  {"城市", "city"},
        {"地址", "A"},       {"电话", "Tel"},      {"地址(省)", "S"},   {"地址(市)", "X"},
        {"地址(镇)", "Z"},   {"邮编", "PostCode"}, {"备注01", "Oth01"}, {"备注02", "Oth02"},
        {"备注03", "Oth03"}, {"备注04", "Oth04"},  {"备注05", "Oth05"}};
    return headers;
}

void prepareBatch(const MemDataSet& waybillRows, MemDataSet& senderRows, MemDataSet& receiverRows) {
    structure(senderRows);
    structure(receiverRows);
    appendFromWaybill(waybillRows, senderRows, QStringLiteral("S_"));
    // The sender row is always added, even when empty. A receiver is added only when the waybill
    // has a receiver name or company.
    if (!waybillRows.text(QStringLiteral("R_Man")).isEmpty() ||
        !waybillRows.text(QStringLiteral("R_Comp")).isEmpty())
        appendFromWaybill(waybillRows, receiverRows, QStringLiteral("R_"));
}

void appendContact(const MemDataSet& contact, MemDataSet& target) {
    target.append();
    for (const QString& c : ContactFill::columns())
        target.setValue(c, contact.text(c));
    target.post();
}

void appendWorkbook(const SheetData& sheet, MemDataSet& receiverRows) {
    // The contact workbook's own titles, else the receiver titles every import knows
    // (姓名, 收货人, 联系电话, ...).
    const QStringList proposed = ColumnMapping::propose(sheet.headers);
    QList<std::pair<int, QString>> columns; // workbook column -> receiverRows column
    for (int c = 0; c < sheet.headers.size(); ++c) {
        QString column;
        // Later matching titles in excelHeaders overwrite earlier ones. Only when no title matches
        // is the proposed R_ key used, without its prefix.
        for (const auto& [title, contact] : excelHeaders())
            if (sheet.headers[c].compare(title, Qt::CaseInsensitive) == 0)
                column = contact;
        const QString key = proposed.value(c);
        if (column.isEmpty() && key.startsWith(QLatin1String("R_")))
            column = key.mid(2);
        const bool taken = std::any_of(columns.cbegin(), columns.cend(),
                                       [&column](const auto& c) { return c.second == column; });
        // A receiver column is filled from only the first workbook column mapped to it. A column
        // that receiverRows lacks is skipped.
        if (!column.isEmpty() && receiverRows.hasField(column) && !taken)
            columns.append({c, column});
    }
    // This throws before any row is appended, so an unrecognised sheet leaves receiverRows as it
    // was.
    if (columns.isEmpty()) {
        QStringList titles;
        for (const auto& [title, column] : excelHeaders())
            titles << title;
        throw AppError(
            QStringLiteral(
                "表格的第一行没有可识别的列标题，未导入任何收件人。\n应有这些标题中的一个或几个：%1")
                .arg(titles.join(QStringLiteral("、"))));
    }
    for (const SheetRow& row : sheet.rows) {
        receiverRows.append();
        for (const auto& [c, column] : columns)
            receiverRows.setValue(column, row.value(c));
        receiverRows.post();
    }
    dropNameless(receiverRows);
}

void dropNameless(MemDataSet& receiverRows) {
    // Walking backwards means a deletion never shifts a row that has not been visited yet. The
    // current row is left on the first record when any remain.
    for (int row = receiverRows.recordCount() - 1; row >= 0; --row) {
        receiverRows.setCurrentRow(row);
        if (trimBlanks(receiverRows.text(QStringLiteral("Man"))).isEmpty() &&
            trimBlanks(receiverRows.text(QStringLiteral("Comp"))).isEmpty())
            receiverRows.deleteCurrent();
    }
    if (receiverRows.recordCount() > 0)
        receiverRows.first();
}

int appendRecords(const OrderRecords::Table& orders, MemDataSet& receiverRows) {
    QStringList columns;
    for (const QString& key : orders.keys)
        columns << columnOf(key);
    addColumns(receiverRows, columns);
    for (const QStringList& order : orders.rows) {
        receiverRows.append();
        for (int k = 0; k < columns.size(); ++k)
            receiverRows.setValue(columns[k], order.value(k));
        receiverRows.post();
    }
    // This is counted after the orders are appended, so the result also counts nameless rows that
    // were already in the list.
    const int before = receiverRows.recordCount();
    dropNameless(receiverRows);
    return before - receiverRows.recordCount();
}

QStringList orderNumbers(const MemDataSet& receiverRows) {
    QStringList orders;
    const int column = receiverRows.fieldIndex(ColumnMapping::OrderNo);
    for (int r = 0; r < receiverRows.recordCount(); ++r)
        orders << (column < 0 ? QString() : receiverRows.valueAt(r, column).toString().trimmed());
    return orders;
}

QList<std::pair<QString, QString>> gridColumns(const MemDataSet& receiverRows) {
    QList<std::pair<QString, QString>> columns;
    for (const auto& [title, field] : excelHeaders())
        columns.append({field, title});
    for (int f = 0; f < receiverRows.fieldCount(); ++f) {
        const QString name = receiverRows.fieldAt(f).name;
        if (!isContactColumn(name))
            columns.append(
                {name, ColumnMapping::captionOf(name).isEmpty() ? name : ColumnMapping::captionOf(name)});
    }
    return columns;
}

QString confirm(MemDataSet& waybillRows, MemDataSet& senderRows, MemDataSet& receiverRows) {
    // Pending edits are posted first. Either empty list returns its message with waybillRows
    // untouched.
    senderRows.post();
    receiverRows.post();
    if (senderRows.recordCount() == 0)
        return QStringLiteral("寄件人不能为空，请选择寄件人");
    if (receiverRows.recordCount() == 0)
        return QStringLiteral("收件人不能为空，请选择收件人或导入收件人");
    waybillRows.post();
    // Every waybill starts as the open one (its first record), read-only columns aside.
    QList<QVariant> open;
    if (waybillRows.recordCount() > 0)
        for (int f = 0; f < waybillRows.fieldCount(); ++f)
            open.append(waybillRows.fieldAt(f).readOnly ? QVariant() : waybillRows.valueAt(0, f));
    // Only the first sender is used, for every waybill.
    senderRows.first();
    // Fields of the list beyond the contact columns that the waybill has (the order
    // number has no place on it).
    QList<std::pair<int, int>> extras;
    for (int f = 0; f < receiverRows.fieldCount(); ++f) {
        const QString name = receiverRows.fieldAt(f).name;
        const int to = waybillRows.fieldIndex(name);
        // Contact columns are left out because the contact loop below fills them. Read-only
        // waybill columns are never overwritten.
        if (!isContactColumn(name) && to >= 0 && !waybillRows.fieldAt(to).readOnly)
            extras.append({f, to});
    }
    struct Contact {
        QString sender; // the sender's value, the same on every waybill
        int senderTo;
        int receiverFrom;
        int receiverTo;
    };
    QList<Contact> contacts;
    // Field indices and the sender's values are taken before emptyDataSet, while the open record
    // still exists.
    for (const QString& c : ContactFill::columns())
        contacts.append({senderRows.text(c), waybillRows.fieldIndex(QStringLiteral("S_") + c),
                         receiverRows.fieldIndex(c), waybillRows.fieldIndex(QStringLiteral("R_") + c)});
    // Every existing waybill record is removed. The open one survives only as the copied values in
    // open.
    waybillRows.emptyDataSet();
    // Appended a few hundred at a time: a whole batch of full-width records at once would
    // hold every empty column of every waybill.
    QList<QList<QVariant>> records;
    auto flush = [&] {
        waybillRows.appendRows(records);
        records.clear();
    };
    for (int r = 0; r < receiverRows.recordCount(); ++r) {
        QList<QVariant> record = open.isEmpty() ? QList<QVariant>(waybillRows.fieldCount()) : open;
        for (const Contact& c : std::as_const(contacts)) {
            record[c.senderTo] = c.sender;
            record[c.receiverTo] = receiverRows.valueAt(r, c.receiverFrom).toString();
        }
        // A mapped column is the order's own field, empty or not: an empty remark cell
        // never prints the open waybill's (or another order's) remark.
        for (const auto& [from, to] : extras)
            record[to] = receiverRows.valueAt(r, from).toString();
        records.append(record);
        // Rows are flushed in blocks of 256, with the last partial block flushed after the loop.
        if (records.size() == 256)
            flush();
    }
    flush();
    return {};
}

} // namespace BatchData
