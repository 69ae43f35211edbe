/*
 * Shows a maximised window over one table, whose rows are loaded by key into a PagedRowsModel from
 * the ListQuery's statement and binds. Each command is a QAction with a matching button in the
 * command row. runQuery asks buildWhere for the filter, reloads the keys, selects the first row
 * and fits the columns. It runs on first show and after each add, edit, delete or import. Adding
 * and editing use the ListQuery's editor class, and export writes the shown values of the visible
 * columns to a spreadsheet.
 */
#include "RecordListWindow.h"

#include "AppError.h"
#include "ContactImportDialog.h"
#include "Database.h"
#include "GridColumns.h"
#include "Guarded.h"
#include "Messages.h"
#include "PagedRowsModel.h"
#include "RecordEditDialog.h"
#include "Seam.h"
#include "SpreadsheetWriter.h"
#include "TableRows.h"

#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

RecordListWindow::RecordListWindow(const ListQuery& queryDef, QWidget* parent)
    : ModalWindow(parent), m_query(queryDef) {
    setWindowFlags(Qt::Window);
    resize(1000, 640);
    setWindowState(windowState() | Qt::WindowMaximized);
    auto* layout = new QVBoxLayout(this);
    auto* commands = new QWidget(this);
    m_buttons = new QHBoxLayout(commands);
    m_buttons->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(commands);
    m_searchPanel = new QWidget(this);
    m_searchLayout = new QHBoxLayout(m_searchPanel);
    m_searchLayout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_searchPanel);
    m_rows =
        new PagedRowsModel(Database::instance()->connection(), m_query.tableName, m_query.keyField, this);
    m_rows->setExtraColumns(m_query.extraColumns);
    connect(m_rows, &PagedRowsModel::failed, this, [](const QString& message) { showWarning(message); });
    m_grid = new QTableView(this);
    m_grid->setObjectName(QStringLiteral("rows"));
    m_grid->setModel(m_rows);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setAlternatingRowColors(true);
    m_grid->verticalHeader()->setDefaultSectionSize(20);
    m_grid->horizontalHeader()->setFixedHeight(24);
    layout->addWidget(m_grid, 1);
    m_status = new QLabel(this);
    layout->addWidget(m_status);

    m_queryAction = addCommand(QStringLiteral("查询"), Qt::Key_F5, [this] { runQuery(); });
    m_newAction = addCommand(QStringLiteral("新增"), {}, [this] { addRow(); });
    m_editAction = addCommand(QStringLiteral("修改"), {}, [this] { editRow(); });
    m_deleteAction = addCommand(QStringLiteral("删除"), {}, [this] { deleteRows(); });
    m_importAction = addCommand(QStringLiteral("Excel导入"), {}, [this] { importSheet(); });
    m_exportAction = addCommand(QStringLiteral("数据导出"), {}, [this] { exportSheet(); });
    m_exitAction = addCommand(QStringLiteral("退出"), {}, [this] { reject(); });
    m_buttons->addStretch();
    // Without an editor class, add and edit are hidden. addRow and editRow also return at once, so
    // a double-click does nothing.
    if (!m_query.editClass) {
        m_newAction->setVisible(false);
        m_editAction->setVisible(false);
    }
    Guarded::connect(m_grid, &QTableView::doubleClicked, this, [this] { editRow(); });
    connect(m_rows, &QAbstractItemModel::modelReset, this, &RecordListWindow::updateStatus);
    connect(m_grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            &RecordListWindow::updateStatus);
    updateStatus();
}

QAction* RecordListWindow::insertCommand(QAction* before, const QString& caption, std::function<void()> run) {
    return addCommand(caption, {}, std::move(run), before);
}

void RecordListWindow::addSearchBox(QLineEdit* box) {
    m_searchLayout->addWidget(box, 1);
    Guarded::connect(box, &QLineEdit::returnPressed, this, [this] { runQuery(); });
}

// With no current index, row() is -1 and the first row is used. Callers check hasRows before
// relying on it.
int RecordListWindow::currentRow() const {
    return std::max(0, m_grid->currentIndex().row());
}

QAction* RecordListWindow::addCommand(const QString& caption, const QKeySequence& shortcut,
                                      std::function<void()> run, QAction* before) {
    auto* action = new QAction(caption, this);
    if (!shortcut.isEmpty())
        action->setShortcut(shortcut);
    addAction(action);
    Guarded::connect(action, &QAction::triggered, this, run);
    auto* button = new QPushButton(caption, this);
    button->setAutoDefault(false);
    connect(button, &QPushButton::clicked, action, &QAction::trigger);
    // The button follows the action's enabled and visible state, so hiding an action, as
    // makeReportList does, hides its button too.
    connect(action, &QAction::changed, button, [button, action] {
        button->setEnabled(action->isEnabled());
        button->setVisible(action->isVisible());
    });
    // The property ties each button to its action, so a later command can be placed before the
    // button of a given action.
    button->setProperty("action", QVariant::fromValue<QObject*>(action));
    // With no `before`, or no button matching it, the button goes at the end. After the
    // constructor that end lies past the stretch.
    int at = m_buttons->count();
    for (int i = 0; before && i < m_buttons->count(); ++i)
        if (QWidget* w = m_buttons->itemAt(i)->widget();
            w && w->property("action").value<QObject*>() == before)
            at = i;
    m_buttons->insertWidget(at, button);
    return action;
}

void RecordListWindow::setColumns(const QStringList& fields, const QStringList& titles) {
    m_rows->setColumns(fields, titles);
}

void RecordListWindow::makeReportList() {
    m_reportList = true;
    m_newAction->setVisible(false);
    m_editAction->setVisible(false);
    m_importAction->setVisible(false);
}

bool RecordListWindow::hasRows() const {
    return m_rows->count() > 0;
}

void RecordListWindow::runQuery() {
    m_queried = true;
    // buildWhere runs first, so the statement and binds reflect the current search controls.
    buildWhere();
    m_rows->clear();
    m_rows->loadKeys(m_query.statement(), m_query.binds());
    if (hasRows())
        m_grid->selectRow(0);
    // Widths are fitted to the rows just loaded. Since fit never narrows a column, a narrower
    // result keeps the earlier widths.
    GridColumns::fit(m_grid);
}

void RecordListWindow::addRow() {
    if (!m_query.editClass)
        return;
    std::unique_ptr<RecordEditDialog> editor(m_query.editClass(this));
    editor->openNew(m_query.tableName);
    editor->exec();
    // The editor is destroyed before the list is queried again, and the query runs whether or not
    // the editor saved.
    editor.reset();
    runQuery();
}

void RecordListWindow::editRow() {
    if (!m_query.editClass || !hasRows())
        return;
    const int row = currentRow();
    std::unique_ptr<RecordEditDialog> editor(m_query.editClass(this));
    editor->openRow(m_query.tableName, m_rows->keyAt(row));
    editor->exec();
    editor.reset();
    runQuery();
}

void RecordListWindow::deleteRows() {
    if (!hasRows() || !askYesNo(QStringLiteral("确定删除当前记录吗？"), Answer::No))
        return;
    const int row = currentRow();
    try {
        TableRows::remove(m_query.tableName, m_query.keyField, m_rows->keyAt(row));
    } catch (const AppError& e) {
        showWarning(QStringLiteral("删除失败：信息") + e.text());
        return;
    }
    // Only report lists confirm a successful deletion; other lists just show the updated rows.
    if (m_reportList)
        showInfo(QStringLiteral("删除成功"));
    runQuery();
}

void RecordListWindow::importSheet() {
    ContactImportDialog window(this);
    window.exec();
    runQuery();
}

void RecordListWindow::exportSheet() {
    // Export needs a query to have run, even one with no rows. m_queried is set by runQuery, which
    // first runs when the window is shown.
    if (!m_queried) {
        showInfo(QStringLiteral("请查询数据"));
        return;
    }
    if (!hasRows()) {
        showInfo(QStringLiteral("没有数据"));
        return;
    }
    const QString file =
        Seam::current().saveFileName(QStringLiteral("数据导出"), SpreadsheetWriter::saveFilter(),
                                     windowTitle() + QStringLiteral(".xls"), QStringLiteral("xls"));
    // An empty file name ends the export with nothing written.
    if (file.isEmpty())
        return;
    SheetOut sheet;
    sheet.sheetName = windowTitle();
    QList<int> columns;
    for (int c = 0; c < m_rows->columnCount(); ++c) {
        // Hidden columns and the tick column are skipped. columns keeps the model index of each
        // exported column, so the headers and values line up.
        if (m_grid->isColumnHidden(c) || m_rows->fields().at(c) == PagedRowsModel::TickColumn)
            continue;
        columns << c;
        sheet.headers << m_rows->headerData(c, Qt::Horizontal).toString();
    }
    QProgressDialog progress(QStringLiteral("正在导出…"), QStringLiteral("取消"), 0, m_rows->count(), this);
    progress.setWindowModality(Qt::ApplicationModal);
    progress.setMinimumDuration(500);
    for (int row = 0; row < m_rows->count(); ++row) {
        // Every 500 rows the progress value is set and events are processed, so the dialog can
        // appear and its cancel button can be read. Cancelling returns before anything is written.
        if (row % 500 == 0) {
            progress.setValue(row);
            QApplication::processEvents();
            if (progress.wasCanceled())
                return;
        }
        QVariantList values;
        for (int c : std::as_const(columns))
            values << m_rows->shown(row, m_rows->fields().at(c));
        sheet.rows.append(values);
    }
    progress.reset();
    SpreadsheetWriter::write(file, sheet);
}

QString RecordListWindow::statusText() const {
    // Rows are numbered from 1, and an empty list reads 0 of 0.
    const int row = hasRows() ? currentRow() + 1 : 0;
    return QStringLiteral("第 %1 笔  共 %2 笔").arg(row).arg(m_rows->count());
}

void RecordListWindow::updateStatus() {
    m_status->setText(statusText());
}
