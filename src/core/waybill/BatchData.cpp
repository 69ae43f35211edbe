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

void Structure(MemDataSet& ds) {
    Contacts::LoadEmptyColumns(ds);
}

void AppendFromWaybill(const MemDataSet& waybill, MemDataSet& target, const QString& prefix) {
    target.Append();
    for (const QString& c : ContactFill::Columns())
        target.SetValue(c, waybill.Text(prefix + c));
    target.Post();
}

bool IsContactColumn(const QString& name) {
    for (const QString& c : ContactFill::Columns())
        if (c.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// The list's column for a field: "R_Mobile" is the contact column "Mobile".
QString ColumnOf(const QString& key) {
    if (key.startsWith(QLatin1String("R_")) && IsContactColumn(key.mid(2)))
        return key.mid(2);
    return key;
}

void AddColumns(MemDataSet& ds, const QStringList& names) {
    QStringList missing;
    for (const QString& n : names)
        if (!ds.HasField(n) && !missing.contains(n))
            missing << n;
    if (missing.isEmpty())
        return;
    MemDataSet grown;
    for (int f = 0; f < ds.FieldCount(); ++f)
        grown.AddField(ds.FieldAt(f).name, ds.FieldAt(f).type, ds.FieldAt(f).readOnly);
    for (const QString& n : missing)
        grown.AddField(n);
    grown.Open();
    QList<QList<QVariant>> rows;
    for (int r = 0; r < ds.RecordCount(); ++r) {
        QList<QVariant> row;
        for (int f = 0; f < ds.FieldCount(); ++f)
            row << ds.ValueAt(r, f);
        row.resize(grown.FieldCount());
        rows << row;
    }
    if (!rows.isEmpty())
        grown.AppendRows(rows);
    ds.Assign(grown);
}

} // namespace

const QList<std::pair<QString, QString>>& ExcelHeaders() {
    static const QList<std::pair<QString, QString>> headers{
        {"联系人", "man"},   {"公司名称", "comp"}, {"手机", "mobile"},  {"城市", "city"},
        {"地址", "A"},       {"电话", "Tel"},      {"地址(省)", "S"},   {"地址(市)", "X"},
        {"地址(镇)", "Z"},   {"邮编", "PostCode"}, {"备注01", "Oth01"}, {"备注02", "Oth02"},
        {"备注03", "Oth03"}, {"备注04", "Oth04"},  {"备注05", "Oth05"}};
    return headers;
}

void PrepareBatch(const MemDataSet& waybillRows, MemDataSet& senderRows, MemDataSet& receiverRows) {
    Structure(senderRows);
    Structure(receiverRows);
    AppendFromWaybill(waybillRows, senderRows, QStringLiteral("S_"));
    if (!waybillRows.Text(QStringLiteral("R_Man")).isEmpty() ||
        !waybillRows.Text(QStringLiteral("R_Comp")).isEmpty())
        AppendFromWaybill(waybillRows, receiverRows, QStringLiteral("R_"));
}

void AppendContact(const MemDataSet& contact, MemDataSet& target) {
    target.Append();
    for (const QString& c : ContactFill::Columns())
        target.SetValue(c, contact.Text(c));
    target.Post();
}

void AppendWorkbook(const SheetData& sheet, MemDataSet& receiverRows) {
    // The contact workbook's own titles, else the receiver titles every import knows
    // (姓名, 收货人, 联系电话, ...).
    const QStringList proposed = ColumnMapping::Propose(sheet.headers);
    QList<std::pair<int, QString>> columns; // workbook column -> receiverRows column
    for (int c = 0; c < sheet.headers.size(); ++c) {
        QString column;
        for (const auto& [title, contact] : ExcelHeaders())
            if (sheet.headers[c].compare(title, Qt::CaseInsensitive) == 0)
                column = contact;
        const QString key = proposed.value(c);
        if (column.isEmpty() && key.startsWith(QLatin1String("R_")))
            column = key.mid(2);
        const bool taken = std::any_of(columns.cbegin(), columns.cend(),
                                       [&column](const auto& c) { return c.second == column; });
        if (!column.isEmpty() && receiverRows.HasField(column) && !taken)
            columns.append({c, column});
    }
    if (columns.isEmpty()) {
        QStringList titles;
        for (const auto& [title, column] : ExcelHeaders())
            titles << title;
        throw AppError(
            QStringLiteral(
                "表格的第一行没有可识别的列标题，未导入任何收件人。\n应有这些标题中的一个或几个：%1")
                .arg(titles.join(QStringLiteral("、"))));
    }
    for (const SheetRow& row : sheet.rows) {
        receiverRows.Append();
        for (const auto& [c, column] : columns)
            receiverRows.SetValue(column, row.value(c));
        receiverRows.Post();
    }
    DropNameless(receiverRows);
}

void DropNameless(MemDataSet& receiverRows) {
    for (int row = receiverRows.RecordCount() - 1; row >= 0; --row) {
        receiverRows.SetCurrentRow(row);
        if (TrimBlanks(receiverRows.Text(QStringLiteral("Man"))).isEmpty() &&
            TrimBlanks(receiverRows.Text(QStringLiteral("Comp"))).isEmpty())
            receiverRows.Delete();
    }
    if (receiverRows.RecordCount() > 0)
        receiverRows.First();
}

int AppendRecords(const OrderRecords::Table& orders, MemDataSet& receiverRows) {
    QStringList columns;
    for (const QString& key : orders.keys)
        columns << ColumnOf(key);
    AddColumns(receiverRows, columns);
    for (const QStringList& order : orders.rows) {
        receiverRows.Append();
        for (int k = 0; k < columns.size(); ++k)
            receiverRows.SetValue(columns[k], order.value(k));
        receiverRows.Post();
    }
    const int before = receiverRows.RecordCount();
    DropNameless(receiverRows);
    return before - receiverRows.RecordCount();
}

QStringList OrderNumbers(const MemDataSet& receiverRows) {
    QStringList orders;
    const int column = receiverRows.FieldIndex(ColumnMapping::OrderNo);
    for (int r = 0; r < receiverRows.RecordCount(); ++r)
        orders << (column < 0 ? QString() : receiverRows.ValueAt(r, column).toString().trimmed());
    return orders;
}

QList<std::pair<QString, QString>> GridColumns(const MemDataSet& receiverRows) {
    QList<std::pair<QString, QString>> columns;
    for (const auto& [title, field] : ExcelHeaders())
        columns.append({field, title});
    for (int f = 0; f < receiverRows.FieldCount(); ++f) {
        const QString name = receiverRows.FieldAt(f).name;
        if (!IsContactColumn(name))
            columns.append(
                {name, ColumnMapping::CaptionOf(name).isEmpty() ? name : ColumnMapping::CaptionOf(name)});
    }
    return columns;
}

QString Confirm(MemDataSet& waybillRows, MemDataSet& senderRows, MemDataSet& receiverRows) {
    senderRows.Post();
    receiverRows.Post();
    if (senderRows.RecordCount() == 0)
        return QStringLiteral("寄件人不能为空，请选择寄件人");
    if (receiverRows.RecordCount() == 0)
        return QStringLiteral("收件人不能为空，请选择收件人或导入收件人");
    waybillRows.Post();
    // Every waybill starts as the open one (its first record), read-only columns aside.
    QList<QVariant> open;
    if (waybillRows.RecordCount() > 0)
        for (int f = 0; f < waybillRows.FieldCount(); ++f)
            open.append(waybillRows.FieldAt(f).readOnly ? QVariant() : waybillRows.ValueAt(0, f));
    senderRows.First();
    // Fields of the list beyond the contact columns that the waybill has (the order
    // number has no place on it).
    QList<std::pair<int, int>> extras;
    for (int f = 0; f < receiverRows.FieldCount(); ++f) {
        const QString name = receiverRows.FieldAt(f).name;
        const int to = waybillRows.FieldIndex(name);
        if (!IsContactColumn(name) && to >= 0 && !waybillRows.FieldAt(to).readOnly)
            extras.append({f, to});
    }
    struct Contact {
        QString sender; // the sender's value, the same on every waybill
        int senderTo;
        int receiverFrom;
        int receiverTo;
    };
    QList<Contact> contacts;
    for (const QString& c : ContactFill::Columns())
        contacts.append({senderRows.Text(c), waybillRows.FieldIndex(QStringLiteral("S_") + c),
                         receiverRows.FieldIndex(c), waybillRows.FieldIndex(QStringLiteral("R_") + c)});
    waybillRows.EmptyDataSet();
    // Appended a few hundred at a time: a whole batch of full-width records at once would
    // hold every empty column of every waybill.
    QList<QList<QVariant>> records;
    auto flush = [&] {
        waybillRows.AppendRows(records);
        records.clear();
    };
    for (int r = 0; r < receiverRows.RecordCount(); ++r) {
        QList<QVariant> record = open.isEmpty() ? QList<QVariant>(waybillRows.FieldCount()) : open;
        for (const Contact& c : std::as_const(contacts)) {
            record[c.senderTo] = c.sender;
            record[c.receiverTo] = receiverRows.ValueAt(r, c.receiverFrom).toString();
        }
        // A mapped column is the order's own field, empty or not: an empty remark cell
        // never prints the open waybill's (or another order's) remark.
        for (const auto& [from, to] : extras)
            record[to] = receiverRows.ValueAt(r, from).toString();
        records.append(record);
        if (records.size() == 256)
            flush();
    }
    flush();
    return {};
}

} // namespace BatchData
