/*
 * Runs the three-step contact import. The user gets the empty format workbook, chooses sender or
 * receiver, and then loads a filled workbook. The SheetPreview shows the sheet, and the
 * ColumnMapView shows which field each column fills. loadWorkbook loads the sheet (asking for the
 * file when no path is given), drops blank rows, and fills the mapping from the titles and from up
 * to 50 rows. confirmImport checks the mapping, runs the import through the preview's
 * confirmation, and remembers the mapping only after a completed import.
 */
#include "ContactImportDialog.h"

#include "AppError.h"
#include "ColumnMapView.h"
#include "ContactImport.h"
#include "Guarded.h"
#include "ImportWorkbooks.h"
#include "SheetPreview.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

ContactImportDialog::ContactImportDialog(QWidget* parent) : ModalWindow(parent) {
    setWindowTitle(QStringLiteral("从Excel导入联系人"));
    resize(980, 760);
    auto* grid = new QGridLayout(this);
    auto* getFormat = new QPushButton(QStringLiteral("获取Excel格式"), this);
    grid->addWidget(new QLabel(QStringLiteral("第一步： 获取Excel格式"), this), 0, 0);
    grid->addWidget(getFormat, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("保存后为一个空的Excel格式文件"), this), 0, 2);
    m_receiver = new QRadioButton(QStringLiteral("收件人"), this);
    m_sender = new QRadioButton(QStringLiteral("寄件人"), this);
    m_receiver->setChecked(true);
    grid->addWidget(new QLabel(QStringLiteral("第二步： 选择导入联系人类型"), this), 1, 0);
    grid->addWidget(m_receiver, 1, 1);
    grid->addWidget(m_sender, 1, 2);
    auto* load = new QPushButton(QStringLiteral("选择Excel并导入"), this);
    grid->addWidget(new QLabel(QStringLiteral("第三步： 导入操作"), this), 2, 0);
    grid->addWidget(load, 2, 1);
    grid->addWidget(new QLabel(QStringLiteral("选择整理好的Excel格式文件，导入到系统"), this), 2, 2);
    m_preview = new SheetPreview(this);
    grid->addWidget(m_preview, 3, 0, 1, 4);
    grid->addWidget(new QLabel(QStringLiteral("各列填入的字段（可以改选；列名相同的表格下次沿用）："), this),
                    4, 0, 1, 4);
    m_map = new ColumnMapView(ColumnMapping::contactTargets(), this);
    grid->addWidget(m_map, 5, 0, 1, 4);
    grid->setRowStretch(3, 3);
    grid->setRowStretch(5, 2);
    auto* confirm = new QPushButton(QStringLiteral("确认导入"), this);
    auto* exit = new QPushButton(QStringLiteral("退出"), this);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(confirm);
    bottom->addWidget(exit);
    grid->addLayout(bottom, 6, 0, 1, 4);
    grid->setColumnStretch(2, 1);
    // None of the buttons becomes the default on focus, so Enter presses none of them.
    for (QPushButton* b : {getFormat, load, confirm, exit})
        b->setAutoDefault(false);
    // The format workbook needs nothing from this dialog, so the lambda captures nothing.
    Guarded::connect(getFormat, &QPushButton::clicked, this, [] { saveLinkExcel(); });
    Guarded::connect(load, &QPushButton::clicked, this, [this] { loadWorkbook(); });
    Guarded::connect(confirm, &QPushButton::clicked, this, [this] { confirmImport(); });
    connect(exit, &QPushButton::clicked, this, &QDialog::reject);
}

bool ContactImportDialog::loadWorkbook(const QString& path) {
    if (path.isEmpty()) {
        // A cancelled file choice returns false and leaves the mapping as it was.
        if (!m_preview->chooseAndLoad())
            return false;
    } else {
        m_preview->load(path);
    }
    // Blank rows are removed from the preview's rows in place, before titles and samples are taken
    // from them.
    ContactImport::dropBlankRows(m_preview->rows());
    const QStringList titles = ContactImport::titles(m_preview->rows());
    // Up to 50 rows are handed over as samples; the map shows at most three non-empty values per
    // column from them. The starting keys are those ColumnMapping proposes for these titles.
    m_map->setColumns(titles, ContactImport::rows(m_preview->rows(), 50), ColumnMapping::propose(titles));
    return true;
}

bool ContactImportDialog::confirmImport() {
    const QString type = m_sender->isChecked() ? QStringLiteral("S") : QStringLiteral("R");
    const QStringList keys = m_map->keys();
    // The receiver-column rule is applied only when the sheet has records; an empty sheet goes
    // straight to the preview.
    if (m_preview->rows().recordCount() > 0)
        ColumnMapping::requireReceiver(keys);
    // The preview calls this lambda with a progress callback. It returns the added count and a
    // note only when rows were skipped; for example, 2 skipped rows give "2 行没有联系人信息，已跳过。".
    if (!m_preview->confirmAndImport([this, &type, &keys](const SheetPreview::Progress& progress) {
            const ContactImport::Outcome done =
                ContactImport::import(m_preview->rows(), type, keys, progress);
            return SheetPreview::Outcome{
                done.added, done.skipped > 0
                                ? QStringLiteral("%1 行没有联系人信息，已跳过。").arg(done.skipped)
                                : QString()};
        }))
        return false;
    // The mapping is remembered only after confirmAndImport returned true, so a cancelled or
    // failed import keeps the earlier one.
    ColumnMapping::remember(m_map->titles(), keys);
    accept();
    return true;
}
