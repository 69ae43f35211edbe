/*
 * Builds the step where a sheet's columns are mapped to order fields before an import. The view is
 * seeded with the sheet's headers, its first 50 rows as a sample and a mapping that ColumnMapping
 * proposes from the headers. "导入" goes to confirm, which closes the dialog only after the mapping
 * passes the receiver check and is remembered under the column titles.
 */
#include "OrderImportDialog.h"

#include "AppError.h"
#include "ColumnMapView.h"
#include "Guarded.h"
#include "SheetData.h"

#include <QDialogButtonBox>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

OrderImportDialog::OrderImportDialog(const SheetData& sheet, const QString& fileName, QWidget* parent)
    : QDialog(parent) {
    setWindowTitle(QStringLiteral("导入订单"));
    resize(720, 560);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(
        QStringLiteral("%1：共 %2 行。请为每一列选择要填入的字段；同一订单号的多行商品合并为一张快递单。")
            .arg(QFileInfo(fileName).fileName())
            .arg(sheet.rows.size()),
        this));
    m_map = new ColumnMapView(ColumnMapping::targets(), this);
    // Only the first 50 rows go to the view as a sample; the label above still counts every row of
    // the sheet.
    m_map->setColumns(sheet.headers, sheet.rows.mid(0, 50), ColumnMapping::propose(sheet.headers));
    layout->addWidget(m_map, 1);
    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(QStringLiteral("导入"), QDialogButtonBox::AcceptRole)
        ->setObjectName(QStringLiteral("importButton"));
    buttons->addButton(QStringLiteral("取消"), QDialogButtonBox::RejectRole);
    layout->addWidget(buttons);
    // Accept goes to confirm rather than straight to accept, so a mapping that fails its check
    // leaves the dialog open.
    connect(buttons, &QDialogButtonBox::accepted, this, &OrderImportDialog::confirm);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

QStringList OrderImportDialog::keys() const {
    return m_map->keys();
}

void OrderImportDialog::confirm() {
    if (Guarded::run([this] {
            // The check comes before remember, so a mapping that throws here is never stored;
            // Guarded::run reports the error and returns false, and accept is skipped.
            ColumnMapping::requireReceiver(keys());
            ColumnMapping::remember(m_map->titles(), keys());
        }))
        accept();
}
