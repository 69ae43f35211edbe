/*
 * Loads a workbook sheet into a MemDataSet preview and imports its contacts into the address book.
 * toDataSet fills the preview, titles and rows read it back as texts, and dropBlankRows thins it.
 * import blanks every key that is not a contact field, builds a table with OrderRecords::build
 * from the preview's texts, and inserts its rows into Links inside one DbTransaction, committing
 * only after the last row.
 */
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

QStringList titles(const MemDataSet& preview) {
    QStringList titles;
    for (int f = 0; f < preview.fieldCount(); ++f)
        titles << preview.fieldAt(f).name;
    return titles;
}

void toDataSet(const SheetData& sheet, MemDataSet& ds) {
    ds.clearFields();
    QStringList names;
    for (qsizetype c = 0; c < sheet.headers.size(); ++c) {
        QString name = sheet.headers[c];
        // An empty title, or one already used in any letter case, becomes "列" plus
        // sheet.fileColumn(c), so every field name is distinct and fieldIndex can find each one.
        if (name.isEmpty() || names.contains(name, Qt::CaseInsensitive))
            name = QStringLiteral("列%1").arg(sheet.fileColumn(c));
        names << name;
        ds.addField(name);
    }
    ds.open();
    QList<QList<QVariant>> rows;
    rows.reserve(sheet.rows.size());
    for (const SheetRow& row : sheet.rows) {
        QList<QVariant> values;
        values.reserve(sheet.headers.size());
        for (qsizetype c = 0; c < sheet.headers.size(); ++c)
            values.append(row.value(c));
        rows.append(values);
    }
    ds.appendRows(rows);
}

QList<SheetRow> rows(const MemDataSet& preview, int limit) {
    const int count = limit < 0 ? preview.recordCount() : std::min(limit, preview.recordCount());
    QList<SheetRow> rows;
    rows.reserve(count);
    for (int row = 0; row < count; ++row) {
        SheetRow cells;
        for (int f = 0; f < preview.fieldCount(); ++f)
            cells.set(f, preview.valueAt(row, f).toString());
        rows << cells;
    }
    return rows;
}

void dropBlankRows(MemDataSet& preview) {
    const int man = preview.fieldIndex(QStringLiteral("联系人"));
    const int comp = preview.fieldIndex(QStringLiteral("公司名称"));
    if (man < 0 || comp < 0)
        return;
    // Walks from the last row down, so deleting a row never shifts a row not yet visited.
    for (int row = preview.recordCount() - 1; row >= 0; --row) {
        if (trimBlanks(preview.valueAt(row, man).toString()).isEmpty() &&
            trimBlanks(preview.valueAt(row, comp).toString()).isEmpty()) {
            preview.setCurrentRow(row);
            preview.deleteCurrent();
        }
    }
    // Puts the cursor back on the first row, but only when any row is left.
    if (preview.recordCount() > 0)
        preview.first();
}

Outcome import(MemDataSet& preview, const QString& type, const QStringList& keys,
               const std::function<bool(int, int)>& progress) {
    // Checked on the whole mapping before the non-contact keys are dropped, so it throws before
    // anything is written.
    ColumnMapping::requireReceiver(keys);
    // Only the contact's own fields; the rest of an order export stays out.
    QStringList contactKeys;
    for (const QString& k : keys) {
        bool contact = false;
        for (const ColumnMapping::Target& t : ColumnMapping::contactTargets())
            contact = contact || t.key == k;
        // A non-contact key is blanked, not removed, so contactKeys stays aligned position by
        // position with the preview's columns.
        contactKeys << (contact ? k : QString());
    }
    SheetData sheet;
    sheet.headers = titles(preview);
    sheet.rows = rows(preview);
    const OrderRecords::Table contacts = OrderRecords::build(sheet, contactKeys);
    QStringList columns{QStringLiteral("Type")};
    for (const QString& k : contacts.keys)
        columns << k.mid(2); // "R_Mobile" -> "Mobile"
    DbTransaction tx(Database::instance()->connection());
    TableInserter links(Database::instance()->connection(), QStringLiteral("Links"), columns);
    const int total = int(contacts.rows.size());
    QVariantList values;
    for (int row = 0; row < total; ++row) {
        // Asked at row 0 and at every 200th row after it; a false answer returns an empty Outcome
        // before tx.commit() runs.
        if (progress && row % 200 == 0 && !progress(row, total))
            return {};
        values.clear();
        values << type;
        for (const QString& v : contacts.rows[row])
            values << v;
        links.insert(values);
    }
    tx.commit();
    // skipped is the number of preview rows the built table did not keep: 120 records giving 115
    // contacts report 115 added and 5 skipped.
    return {total, preview.recordCount() - total};
}

} // namespace ContactImport
