/*
 * Turns the rows of a previewed workbook into rows of the Links table. Mapping pairs each workbook
 * title with a Links column. RequireKnownTitles refuses a sheet that matches none of them, and
 * Import calls it before anything else. DropBlankRows removes rows whose name and company are both
 * blank, and Import writes every remaining row inside one transaction.
 */
#include "ContactImport.h"

#include "AppError.h"
#include "DbTransaction.h"
#include "MemDataSet.h"
#include "TDM.h"
#include "TableInserter.h"
#include "TextTrim.h"

namespace ContactImport {

const QList<std::pair<QString, QString>>& Mapping()
{
    static const QList<std::pair<QString, QString>> mapping{
        {"联系人", "man"},     {"公司名称", "comp"},   {"手机", "mobile"},     {"城市", "city"},
        {"地址", "A"},         {"电话", "Tel"},        {"地址(省)", "S"},      {"地址(市)", "X"},
        {"地址(镇)", "Z"},     {"邮编", "PostCode"},   {"备注01", "Oth01"},    {"备注02", "Oth02"},
        {"备注03", "Oth03"},   {"备注04", "Oth04"},    {"备注05", "Oth05"}};
    return mapping;
}

void RequireKnownTitles(const MemDataSet& preview)
{
    QStringList titles;
    // Returns at the first title the preview has, so the titles are only all collected when none
    // matched, and the message then lists every one.
    for (const auto& [title, column] : Mapping()) {
        if (preview.FieldIndex(title) >= 0)
            return;
        titles << title;
    }
    throw AppError(QStringLiteral("表格的第一行没有可识别的列标题，未导入任何联系人。\n应有这些标题中的一个或几个：%1")
                       .arg(titles.join(QStringLiteral("、"))));
}

void DropBlankRows(MemDataSet& preview)
{
    const int man = preview.FieldIndex(QStringLiteral("联系人"));
    const int comp = preview.FieldIndex(QStringLiteral("公司名称"));
    // Without both columns a row cannot be judged blank, so nothing is dropped.
    if (man < 0 || comp < 0)
        return;
    // Walks backwards so that deleting a row does not shift the rows still to be visited.
    for (int row = preview.RecordCount() - 1; row >= 0; --row) {
        if (TrimBlanks(preview.ValueAt(row, man).toString()).isEmpty() &&
            TrimBlanks(preview.ValueAt(row, comp).toString()).isEmpty()) {
            preview.SetCurrentRow(row);
            preview.Delete();
        }
    }
    // Puts the cursor back on the first row after the deletions moved it.
    if (preview.RecordCount() > 0)
        preview.First();
}

int Import(MemDataSet& preview, const QString& type, const std::function<bool(int, int)>& progress)
{
    RequireKnownTitles(preview);
    QStringList columns{QStringLiteral("Type")};
    // columns and sources stay parallel, in Mapping order: a preview with 联系人 at 0 and 手机 at 2
    // gives columns Type, man, mobile and sources 0, 2.
    QList<int> sources; // preview column per Links column after Type
    for (const auto& [title, column] : Mapping()) {
        const int source = preview.FieldIndex(title);
        if (source >= 0) {
            columns << column;
            sources << source;
        }
    }
    DbTransaction tx(DM->ADOCon());
    TableInserter links(DM->ADOCon(), QStringLiteral("Links"), columns);
    const int total = preview.RecordCount();
    QVariantList values;
    for (int row = 0; row < total; ++row) {
        // Asked at rows 0, 200, 400 and so on; answering false returns 0 before Commit is reached.
        if (progress && row % 200 == 0 && !progress(row, total))
            return 0;
        values.clear();
        values << type;
        for (int source : std::as_const(sources))
            values << preview.ValueAt(row, source).toString();
        links.Insert(values);
    }
    tx.Commit();
    // No row is skipped, so the count is every row of the preview.
    return total;
}

} // namespace ContactImport
