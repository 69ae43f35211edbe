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

void PrepareBatch(const MemDataSet& cdsMain, MemDataSet& cdsS, MemDataSet& cdsR) {
    Structure(cdsS);
    Structure(cdsR);
    AppendFromWaybill(cdsMain, cdsS, QStringLiteral("S_"));
    if (!cdsMain.Text(QStringLiteral("R_Man")).isEmpty() || !cdsMain.Text(QStringLiteral("R_Comp")).isEmpty())
        AppendFromWaybill(cdsMain, cdsR, QStringLiteral("R_"));
}

void AppendContact(const MemDataSet& contact, MemDataSet& target) {
    target.Append();
    for (const QString& c : ContactFill::Columns())
        target.SetValue(c, contact.Text(c));
    target.Post();
}

void AppendWorkbook(const SheetData& sheet, MemDataSet& cdsR) {
    // The contact workbook's own titles, else the receiver titles every import knows
    // (姓名, 收货人, 联系电话, ...).
    const QStringList proposed = ColumnMapping::Propose(sheet.headers);
    QList<std::pair<int, QString>> columns; // workbook column -> cdsR column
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
        if (!column.isEmpty() && cdsR.HasField(column) && !taken)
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
        cdsR.Append();
        for (const auto& [c, column] : columns)
            cdsR.SetValue(column, row.value(c));
        cdsR.Post();
    }
    DropNameless(cdsR);
}

void DropNameless(MemDataSet& cdsR) {
    for (int row = cdsR.RecordCount() - 1; row >= 0; --row) {
        cdsR.SetCurrentRow(row);
        if (TrimBlanks(cdsR.Text(QStringLiteral("Man"))).isEmpty() &&
            TrimBlanks(cdsR.Text(QStringLiteral("Comp"))).isEmpty())
            cdsR.Delete();
    }
    if (cdsR.RecordCount() > 0)
        cdsR.First();
}

int AppendRecords(const OrderRecords::Table& orders, MemDataSet& cdsR) {
    QStringList columns;
    for (const QString& key : orders.keys)
        columns << ColumnOf(key);
    AddColumns(cdsR, columns);
    for (const QStringList& order : orders.rows) {
        cdsR.Append();
        for (int k = 0; k < columns.size(); ++k)
            cdsR.SetValue(columns[k], order.value(k));
        cdsR.Post();
    }
    const int before = cdsR.RecordCount();
    DropNameless(cdsR);
    return before - cdsR.RecordCount();
}

QStringList OrderNumbers(const MemDataSet& cdsR) {
    QStringList orders;
    const int column = cdsR.FieldIndex(ColumnMapping::OrderNo);
    for (int r = 0; r < cdsR.RecordCount(); ++r)
        orders << (column < 0 ? QString() : cdsR.ValueAt(r, column).toString().trimmed());
    return orders;
}

QList<std::pair<QString, QString>> GridColumns(const MemDataSet& cdsR) {
    QList<std::pair<QString, QString>> columns;
    for (const auto& [title, field] : ExcelHeaders())
        columns.append({field, title});
    for (int f = 0; f < cdsR.FieldCount(); ++f) {
        const QString name = cdsR.FieldAt(f).name;
        if (!IsContactColumn(name))
            columns.append(
                {name, ColumnMapping::CaptionOf(name).isEmpty() ? name : ColumnMapping::CaptionOf(name)});
    }
    return columns;
}

QString Confirm(MemDataSet& cdsMain, MemDataSet& cdsS, MemDataSet& cdsR) {
    cdsS.Post();
    cdsR.Post();
    if (cdsS.RecordCount() == 0)
        return QStringLiteral("寄件人不能为空，请选择寄件人");
    if (cdsR.RecordCount() == 0)
        return QStringLiteral("收件人不能为空，请选择收件人或导入收件人");
    cdsMain.Post();
    // Every waybill starts as the open one (its first record), read-only columns aside.
    QList<QVariant> open;
    if (cdsMain.RecordCount() > 0)
        for (int f = 0; f < cdsMain.FieldCount(); ++f)
            open.append(cdsMain.FieldAt(f).readOnly ? QVariant() : cdsMain.ValueAt(0, f));
    cdsS.First();
    // Fields of the list beyond the contact columns that the waybill has (the order
    // number has no place on it).
    QList<std::pair<int, int>> extras;
    for (int f = 0; f < cdsR.FieldCount(); ++f) {
        const QString name = cdsR.FieldAt(f).name;
        const int to = cdsMain.FieldIndex(name);
        if (!IsContactColumn(name) && to >= 0 && !cdsMain.FieldAt(to).readOnly)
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
        contacts.append({cdsS.Text(c), cdsMain.FieldIndex(QStringLiteral("S_") + c), cdsR.FieldIndex(c),
                         cdsMain.FieldIndex(QStringLiteral("R_") + c)});
    cdsMain.EmptyDataSet();
    // Appended a few hundred at a time: a whole batch of full-width records at once would
    // hold every empty column of every waybill.
    QList<QList<QVariant>> records;
    auto flush = [&] {
        cdsMain.AppendRows(records);
        records.clear();
    };
    for (int r = 0; r < cdsR.RecordCount(); ++r) {
        QList<QVariant> record = open.isEmpty() ? QList<QVariant>(cdsMain.FieldCount()) : open;
        for (const Contact& c : std::as_const(contacts)) {
            record[c.senderTo] = c.sender;
            record[c.receiverTo] = cdsR.ValueAt(r, c.receiverFrom).toString();
        }
        // A mapped column is the order's own field, empty or not: an empty remark cell
        // never prints the open waybill's (or another order's) remark.
        for (const auto& [from, to] : extras)
            record[to] = cdsR.ValueAt(r, from).toString();
        records.append(record);
        if (records.size() == 256)
            flush();
    }
    flush();
    return {};
}

} // namespace BatchData
