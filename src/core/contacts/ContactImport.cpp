#include "ContactImport.h"

#include "ColumnMapping.h"
#include "Database.h"
#include "DbTransaction.h"
#include "MemDataSet.h"
#include "OrderRecords.h"
#include "SheetData.h"
#include "TableInserter.h"
#include "TextTrim.h"

namespace ContactImport {

QStringList Titles(const MemDataSet& preview) {
    QStringList titles;
    for (int f = 0; f < preview.FieldCount(); ++f)
        titles << preview.FieldAt(f).name;
    return titles;
}

void ToDataSet(const SheetData& sheet, MemDataSet& ds) {
    ds.ClearFields();
    QStringList names;
    for (qsizetype c = 0; c < sheet.headers.size(); ++c) {
        QString name = sheet.headers[c];
        if (name.isEmpty() || names.contains(name, Qt::CaseInsensitive))
            name = QStringLiteral("列%1").arg(sheet.FileColumn(c));
        names << name;
        ds.AddField(name);
    }
    ds.Open();
    QList<QList<QVariant>> rows;
    rows.reserve(sheet.rows.size());
    for (const SheetRow& row : sheet.rows) {
        QList<QVariant> values;
        values.reserve(sheet.headers.size());
        for (qsizetype c = 0; c < sheet.headers.size(); ++c)
            values.append(row.value(c));
        rows.append(values);
    }
    ds.AppendRows(rows);
}

QList<SheetRow> Rows(const MemDataSet& preview, int limit) {
    const int count = limit < 0 ? preview.RecordCount() : std::min(limit, preview.RecordCount());
    QList<SheetRow> rows;
    rows.reserve(count);
    for (int row = 0; row < count; ++row) {
        SheetRow cells;
        for (int f = 0; f < preview.FieldCount(); ++f)
            cells.set(f, preview.ValueAt(row, f).toString());
        rows << cells;
    }
    return rows;
}

void DropBlankRows(MemDataSet& preview) {
    const int man = preview.FieldIndex(QStringLiteral("联系人"));
    const int comp = preview.FieldIndex(QStringLiteral("公司名称"));
    if (man < 0 || comp < 0)
        return;
    for (int row = preview.RecordCount() - 1; row >= 0; --row) {
        if (TrimBlanks(preview.ValueAt(row, man).toString()).isEmpty() &&
            TrimBlanks(preview.ValueAt(row, comp).toString()).isEmpty()) {
            preview.SetCurrentRow(row);
            preview.Delete();
        }
    }
    if (preview.RecordCount() > 0)
        preview.First();
}

Outcome Import(MemDataSet& preview, const QString& type, const QStringList& keys,
               const std::function<bool(int, int)>& progress) {
    ColumnMapping::RequireReceiver(keys);
    // Only the contact's own fields; the rest of an order export stays out.
    QStringList contactKeys;
    for (const QString& k : keys) {
        bool contact = false;
        for (const ColumnMapping::Target& t : ColumnMapping::ContactTargets())
            contact = contact || t.key == k;
        contactKeys << (contact ? k : QString());
    }
    SheetData sheet;
    sheet.headers = Titles(preview);
    sheet.rows = Rows(preview);
    const OrderRecords::Table contacts = OrderRecords::Build(sheet, contactKeys);
    QStringList columns{QStringLiteral("Type")};
    for (const QString& k : contacts.keys)
        columns << k.mid(2); // "R_Mobile" -> "Mobile"
    DbTransaction tx(Database::Instance()->Connection());
    TableInserter links(Database::Instance()->Connection(), QStringLiteral("Links"), columns);
    const int total = int(contacts.rows.size());
    QVariantList values;
    for (int row = 0; row < total; ++row) {
        if (progress && row % 200 == 0 && !progress(row, total))
            return {};
        values.clear();
        values << type;
        for (const QString& v : contacts.rows[row])
            values << v;
        links.Insert(values);
    }
    tx.Commit();
    return {total, preview.RecordCount() - total};
}

} // namespace ContactImport
