/*
 * Shows rows read from a spreadsheet in a read-only grid and runs an import over them.
 * chooseAndLoad asks for a file and calls load, which fills m_rows through ContactImport. The
 * grid's model and the status label follow m_rows through its signals. confirmAndImport gives the
 * caller's import function a progress callback tied to a dialog that can cancel, then reports the
 * Outcome it returns.
 */
#include "SheetPreview.h"

#include "AppError.h"
#include "ContactImport.h"
#include "Guarded.h"
#include "MemDataSetModel.h"
#include "Messages.h"
#include "Seam.h"
#include "SpreadsheetReader.h"

#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QProgressDialog>
#include <QTableView>
#include <QVBoxLayout>

SheetPreview::SheetPreview(QWidget* parent) : QWidget(parent) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_grid = new QTableView(this);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->horizontalHeader()->setDefaultSectionSize(68);
    // The model reads m_rows itself, so refilling m_rows in load changes what the grid shows.
    m_grid->setModel(new MemDataSetModel(&m_rows, this));
    layout->addWidget(m_grid, 1);
    m_status = new QLabel(this);
    layout->addWidget(m_status);
    connect(&m_rows, &MemDataSet::currentChanged, this, &SheetPreview::updateStatus);
    connect(&m_rows, &MemDataSet::rowsChanged, this, &SheetPreview::updateStatus);
    connect(m_grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& i) {
                // Selection flows one way, from the grid into m_rows; the comparison skips the
                // call when the row is already current.
                if (i.isValid() && i.row() != m_rows.currentRow())
                    m_rows.setCurrentRow(i.row());
            });
    updateStatus();
}

bool SheetPreview::chooseAndLoad() {
    const QString file =
        Seam::current().openFileName(QStringLiteral("选择Excel文件"), SpreadsheetReader::openFilter());
    // An empty name means the file dialog was dismissed.
    if (file.isEmpty())
        return false;
    return Guarded::run([&] { load(file); });
}

void SheetPreview::load(const QString& path) {
    const SheetData sheet = SpreadsheetReader::read(path);
    ContactImport::toDataSet(sheet, m_rows);
    // Widths are set again after each load because the new sheet may bring columns the grid did
    // not have.
    for (int c = 0; c < m_rows.fieldCount(); ++c)
        m_grid->setColumnWidth(c, 68);
    if (!sheet.notes.isEmpty())
        showWarning(sheet.notes.join(QLatin1Char('\n')));
}

bool SheetPreview::confirmAndImport(const std::function<Outcome(const Progress&)>& import) {
    const int count = m_rows.recordCount();
    if (!m_rows.active() || count == 0 || !askYesNo(QStringLiteral("确定导入数据吗？共%1条").arg(count)))
        return false;
    QProgressDialog progress(QStringLiteral("正在导入…"), QStringLiteral("取消"), 0, count, this);
    progress.setWindowModality(Qt::ApplicationModal);
    progress.setMinimumDuration(500);
    // The callback returns false once Cancel is pressed; processEvents lets the dialog repaint and
    // receive that click while the import runs.
    const Outcome outcome = import([&progress](int done, int) {
        progress.setValue(done);
        QApplication::processEvents();
        return !progress.wasCanceled();
    });
    // Read before the dialog is reset, so the outcome is judged by what the user did during the
    // import.
    const bool cancelled = progress.wasCanceled();
    progress.reset();
    // When nothing was added after a cancel, no message is shown at all.
    if (outcome.added == 0) {
        if (!cancelled && !outcome.note.isEmpty())
            showWarning(QStringLiteral("没有导入任何数据。") + outcome.note);
        return false;
    }
    showInfo(outcome.note.isEmpty() ? QStringLiteral("导入成功")
                                    : QStringLiteral("导入成功。") + outcome.note);
    return true;
}

QString SheetPreview::statusText() const {
    // With 5 rows and current row 2 this gives 第3条 共5条; with no rows it gives 第0条 共0条.
    return QStringLiteral("第%1条 共%2条")
        .arg(m_rows.recordCount() ? m_rows.currentRow() + 1 : 0)
        .arg(m_rows.recordCount());
}

void SheetPreview::updateStatus() {
    m_status->setText(statusText());
}
