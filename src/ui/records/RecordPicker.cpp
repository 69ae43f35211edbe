/*
 * Lets the user choose one row, or tick several, from a table's rows loaded by key into a
 * PagedRowsModel, with add and edit through the ListQuery's editor. setQueryDef creates that model
 * and runs the first query, so setColumns, the all/none buttons and the filter depend on it being
 * called first. Picking copies the chosen rows into m_picks, a dataset with the table's columns
 * plus a tick column in multi mode, then accepts. Enter in the search box or grid picks or
 * toggles, and Up and Down in the box move the selection.
 */
#include "RecordPicker.h"

#include "Database.h"
#include "GridColumns.h"
#include "Guarded.h"
#include "Messages.h"
#include "PagedRowsModel.h"
#include "RecordEditDialog.h"
#include "TableRows.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

RecordPicker::RecordPicker(QWidget* parent) : ModalWindow(parent) {
    setWindowFlags(Qt::Window);
    resize(900, 560);
    auto* layout = new QVBoxLayout(this);
    m_topPanel = new QWidget(this);
    m_topPanel->setAutoFillBackground(true);
    QPalette grey = m_topPanel->palette();
    grey.setColor(QPalette::Window, QColor(0xE8, 0xE8, 0xE6));
    m_topPanel->setPalette(grey);
    m_topLayout = new QHBoxLayout(m_topPanel);
    layout->addWidget(m_topPanel);
    m_grid = new QTableView(this);
    m_grid->setObjectName(QStringLiteral("rows"));
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setAlternatingRowColors(true);
    m_grid->verticalHeader()->setDefaultSectionSize(20);
    // Mouse clicks on cells arrive at the viewport, not the view, so the Shift-tick handling
    // watches the viewport.
    m_grid->viewport()->installEventFilter(this);
    layout->addWidget(m_grid, 1);
    auto* lowerPanel = new QHBoxLayout;
    auto button = [this, lowerPanel](const QString& caption, std::function<void()> run) {
        auto* b = new QPushButton(caption, this);
        b->setAutoDefault(false);
        Guarded::connect(b, &QPushButton::clicked, this, run);
        lowerPanel->addWidget(b);
        return b;
    };
    button(QStringLiteral("新增"), [this] { addRow(); });
    button(QStringLiteral("编辑"), [this] { editRow(); });
    lowerPanel->addSpacing(16);
    m_pickAll = button(QStringLiteral("全选"), [this] { m_rows->setAllTicked(true); });
    m_pickNone = button(QStringLiteral("全不选"), [this] { m_rows->setAllTicked(false); });
    m_pickAll->setObjectName(QStringLiteral("allButton"));
    m_pickNone->setObjectName(QStringLiteral("noneButton"));
    lowerPanel->addStretch();
    button(QStringLiteral("选择"), [this] { pickChosen(); });
    // Escape triggers the exit button, which rejects with nothing picked.
    button(QStringLiteral("退出"), [this] { pickNothing(); })->setShortcut(Qt::Key_Escape);
    layout->addLayout(lowerPanel);
    m_status = new QLabel(this);
    layout->addWidget(m_status);
}

void RecordPicker::setColumns(const QStringList& fields, const QStringList& titles) {
    m_rows->setColumns(fields, titles);
    const int tick = m_rows->columnOf(PagedRowsModel::TickColumn);
    // The tick column stays in the model but is shown, like the all and none buttons, only in
    // multi mode. m_multiSelect must already be set when this runs.
    if (tick >= 0)
        m_grid->setColumnHidden(tick, !m_multiSelect);
    m_pickAll->setVisible(m_multiSelect);
    m_pickNone->setVisible(m_multiSelect);
}

void RecordPicker::setSearchBox(QLineEdit* box) {
    m_searchBox = box;
    // Both the box and the grid are filtered, so Enter picks from either one.
    box->installEventFilter(this);
    m_grid->installEventFilter(this);
}

void RecordPicker::pickCurrent() {
    if (!m_rows || m_rows->count() == 0)
        return;
    // In single mode Enter picks the current row at once; in multi mode it toggles that row's
    // tick.
    if (!m_multiSelect)
        return pickChosen();
    const int row = currentRow();
    m_rows->setTicked(row, !m_rows->ticked(row));
}

bool RecordPicker::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress && m_rows && (watched == m_searchBox || watched == m_grid)) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            Guarded::run([this] { pickCurrent(); });
            return true;
        }
        if (watched == m_searchBox && (key == Qt::Key_Down || key == Qt::Key_Up) && m_rows->count() > 0) {
            // The row is clamped to the list, so Up on the first row and Down on the last stay
            // put. For example, with 3 rows, Down from row 2 stays at 2.
            const int row = std::clamp(currentRow() + (key == Qt::Key_Down ? 1 : -1), 0, m_rows->count() - 1);
            m_grid->selectRow(row);
            return true;
        }
    }
    // A tick with Shift held ticks (or unticks) every row from the previous tick to this one.
    if (m_multiSelect && m_rows && watched == m_grid->viewport() &&
        event->type() == QEvent::MouseButtonRelease) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        const QModelIndex index = m_grid->indexAt(mouse->position().toPoint());
        if (index.isValid() && index.column() == m_rows->columnOf(PagedRowsModel::TickColumn)) {
            const int row = index.row();
            const int anchor = m_tickAnchor;
            const bool shift = mouse->modifiers() & Qt::ShiftModifier;
            // The range is applied on the next turn of the event loop, after the click itself has
            // been handled, and copies the clicked row's new state. For example, an anchor of 2
            // and a Shift-click on row 6 set rows 2 to 6 alike.
            QTimer::singleShot(0, this, [this, row, anchor, shift] {
                if (shift && anchor >= 0 && anchor < m_rows->count() && row < m_rows->count())
                    m_rows->setRangeTicked(anchor, row, m_rows->ticked(row));
            });
            // Each click on a tick, with or without Shift, becomes the anchor for the next range.
            m_tickAnchor = row;
        }
    }
    return ModalWindow::eventFilter(watched, event);
}

void RecordPicker::setQueryDef(const ListQuery& def) {
    m_query = def;
    m_rows = new PagedRowsModel(Database::instance()->connection(), def.tableName, def.keyField, this);
    m_grid->setModel(m_rows);
    connect(m_rows, &PagedRowsModel::failed, this, [](const QString& message) { showWarning(message); });
    connect(m_rows, &QAbstractItemModel::modelReset, this, &RecordPicker::updateStatus);
    connect(m_grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            &RecordPicker::updateStatus);
    // A double-click picks at once in single mode and toggles the clicked row's tick in multi
    // mode.
    connect(m_grid, &QTableView::doubleClicked, this, [this](const QModelIndex& index) {
        Guarded::run([this, index] {
            if (!m_multiSelect)
                pickChosen();
            else if (index.isValid())
                m_rows->setTicked(index.row(), !m_rows->ticked(index.row()));
        });
    });
    runQuery();
}

void RecordPicker::loadRows() {
    // Each load drops the anchor, since the same row index may now hold a different record.
    m_tickAnchor = -1;
    m_rows->loadKeys(m_query.statement(), m_query.binds());
}

void RecordPicker::runQuery() {
    buildWhere();
    loadRows();
    if (m_rows->count() > 0)
        m_grid->selectRow(0);
    GridColumns::fit(m_grid);
}

int RecordPicker::currentRow() const {
    return std::max(0, m_grid->currentIndex().row());
}

void RecordPicker::pickChosen() {
    if (!m_rows || m_rows->count() == 0)
        return;
    const QVector<qint64> keys =
        m_multiSelect ? m_rows->tickedKeys() : QVector<qint64>{m_rows->keyAt(currentRow())};
    m_picks.clearFields();
    if (m_multiSelect)
        m_picks.addField(PagedRowsModel::TickColumn, QMetaType::Bool);
    MemDataSet rows;
    // An empty load gives the table's column names and types, so m_picks carries every column,
    // including those the list does not show.
    TableRows::loadEmpty(rows, m_query.tableName);
    for (int f = 0; f < rows.fieldCount(); ++f)
        m_picks.addField(rows.fieldAt(f).name, rows.fieldAt(f).type);
    m_picks.open();
    for (qint64 key : keys) {
        // Each key is looked up again by its position in the model's keys, to read its full
        // record.
        const int row = int(m_rows->keys().indexOf(key));
        const QSqlRecord record = m_rows->record(row);
        m_picks.append();
        if (m_multiSelect)
            m_picks.setValue(PagedRowsModel::TickColumn, true);
        for (int f = 0; f < record.count(); ++f)
            m_picks.setValue(record.fieldName(f), record.value(f));
    }
    m_picks.post();
    // The dataset is left on its first pick for the caller to read.
    m_picks.first();
    m_picked = true;
    accept();
}

void RecordPicker::pickNothing() {
    m_picked = false;
    reject();
}

void RecordPicker::openEditor(qint64 id) {
    if (!m_query.editClass)
        return;
    std::unique_ptr<RecordEditDialog> editor(m_query.editClass(this));
    // A negative ID opens a new row, which is how addRow calls this.
    if (id < 0)
        editor->openNew(m_query.tableName);
    else
        editor->openRow(m_query.tableName, id);
    editor->exec();
    editor.reset();
    // afterEdit runs before the list is queried again, so a subclass can first drop cached data,
    // as the contact picker does with its index.
    afterEdit();
    runQuery();
}

void RecordPicker::addRow() {
    openEditor(-1);
}

void RecordPicker::editRow() {
    if (m_rows && m_rows->count() > 0)
        openEditor(m_rows->keyAt(currentRow()));
}

QString RecordPicker::statusText() const {
    const int count = m_rows ? m_rows->count() : 0;
    // Rows are numbered from 1; with no model or no rows the text reads 0 of 0.
    return QStringLiteral("第%1条 共%2条").arg(count > 0 ? currentRow() + 1 : 0).arg(count);
}

void RecordPicker::updateStatus() {
    m_status->setText(statusText());
}
