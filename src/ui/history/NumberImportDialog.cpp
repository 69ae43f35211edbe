/*
 * Builds the two-step import dialog for pool numbers: one button saves an empty workbook layout,
 * another loads a chosen workbook into the SheetPreview, and 确认导入 hands the previewed rows to
 * NumberPool::import. The preview holds the loaded rows between loadWorkbook and confirmImport, so
 * confirming works on whatever was last loaded. A successful import closes the dialog with accept.
 */
#include "NumberImportDialog.h"

#include "Guarded.h"
#include "ImportWorkbooks.h"
#include "NumberPool.h"
#include "SheetPreview.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

NumberImportDialog::NumberImportDialog(QWidget* parent) : ModalWindow(parent) {
    setWindowTitle(QStringLiteral("编码导入"));
    resize(720, 520);
    auto* grid = new QGridLayout(this);
    auto* getFormat = new QPushButton(QStringLiteral("获取Excel格式"), this);
    grid->addWidget(new QLabel(QStringLiteral("第一步： 获取Excel格式"), this), 0, 0);
    grid->addWidget(getFormat, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("保存后为一个空的Excel格式文件"), this), 0, 2);
    auto* load = new QPushButton(QStringLiteral("选择Excel并导入"), this);
    grid->addWidget(new QLabel(QStringLiteral("第二步：导入操作"), this), 1, 0);
    grid->addWidget(load, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("选择整理好的Excel格式文件，导入到系统"), this), 1, 2);
    m_preview = new SheetPreview(this);
    grid->addWidget(m_preview, 2, 0, 1, 4);
    auto* confirm = new QPushButton(QStringLiteral("确认导入"), this);
    auto* exit = new QPushButton(QStringLiteral("退出"), this);
    grid->addWidget(confirm, 3, 2);
    grid->addWidget(exit, 3, 3);
    grid->setColumnStretch(2, 1);
    // Without auto-default, pressing Enter in the dialog does not click whichever of these buttons
    // has focus.
    for (QPushButton* b : {getFormat, load, confirm, exit})
        b->setAutoDefault(false);
    Guarded::connect(getFormat, &QPushButton::clicked, this, [] { saveCodeExcel(); });
    Guarded::connect(load, &QPushButton::clicked, this, [this] { loadWorkbook(); });
    Guarded::connect(confirm, &QPushButton::clicked, this, [this] { confirmImport(); });
    connect(exit, &QPushButton::clicked, this, &QDialog::reject);
}

// With no path the preview asks for the file and its answer is passed on; a given path is loaded
// directly and the call reports true.
bool NumberImportDialog::loadWorkbook(const QString& path) {
    if (path.isEmpty())
        return m_preview->chooseAndLoad();
    m_preview->load(path);
    return true;
}

bool NumberImportDialog::confirmImport() {
    // The lambda does the actual import from the preview's rows, passing on its progress callback.
    // It turns NumberPool's result into the number added plus a note about skipped rows, which the
    // preview reports. When confirmAndImport returns false the dialog stays open.
    if (!m_preview->confirmAndImport([this](const SheetPreview::Progress& progress) {
            const NumberPool::Imported result = NumberPool::import(m_preview->rows(), progress);
            return SheetPreview::Outcome{result.added, NumberPool::skippedNote(result.skipped)};
        }))
        return false;
    accept();
    return true;
}
