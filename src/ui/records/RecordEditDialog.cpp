/*
 * Loads one row of a table into a dataset, lets subclasses bind controls to its columns once, and
 * writes the row back by insert or update. A save runs beforeSave, posts the dataset, checks
 * canSave, writes the row, then runs afterSave. Save-and-add then starts a fresh row in the same
 * dialog. Enter moves focus like Tab, except on buttons.
 */
#include "RecordEditDialog.h"

#include "AppError.h"
#include "Guarded.h"
#include "TableRows.h"

#include <QGridLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QVBoxLayout>

RecordEditDialog::RecordEditDialog(QWidget* parent) : ModalWindow(parent) {
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowCloseButtonHint);
    auto* layout = new QVBoxLayout(this);
    m_body = new QWidget(this);
    m_body->setObjectName(QStringLiteral("body"));
    m_body->setAutoFillBackground(true);
    QPalette grey = m_body->palette();
    grey.setColor(QPalette::Window, QColor(0xE8, 0xE8, 0xE6));
    m_body->setPalette(grey);
    m_fields = new QGridLayout(m_body);
    layout->addWidget(m_body, 1);
    auto* lowerPanel = new QHBoxLayout;
    m_saveAdd = new QPushButton(QStringLiteral("保存并新增记录(&A)"), this);
    m_saveClose = new QPushButton(QStringLiteral("保存并关闭(&C)"), this);
    m_exitButton = new QPushButton(QStringLiteral("退出"), this);
    for (QPushButton* b : {m_saveAdd, m_saveClose, m_exitButton}) {
        b->setAutoDefault(false);
        lowerPanel->addWidget(b);
    }
    layout->addLayout(lowerPanel);
    Guarded::connect(m_saveAdd, &QPushButton::clicked, this, [this] { saveAndAdd(); });
    Guarded::connect(m_saveClose, &QPushButton::clicked, this, [this] { saveAndClose(); });
    connect(m_exitButton, &QPushButton::clicked, this, &QDialog::reject);
}

void RecordEditDialog::bindOnce() {
    // Binding happens only on the first open, because the controls need the columns that loading
    // supplies. Later opens reuse the same controls.
    if (!m_fieldsBound) {
        m_fieldsBound = true;
        bindFields();
    }
}

void RecordEditDialog::openNew(const QString& table) {
    m_table = table;
    TableRows::loadEmpty(m_rows, table);
    bindOnce();
    m_new = true;
    m_rows.append();
}

void RecordEditDialog::openRow(const QString& table, qint64 id) {
    m_table = table;
    TableRows::loadRow(m_rows, table, id);
    bindOnce();
    m_new = false;
    // An ID with no row left in the table raises an AppError instead of opening an empty editor.
    if (m_rows.recordCount() == 0)
        throw AppError(QStringLiteral("该记录已不存在"));
    m_rows.edit();
}

bool RecordEditDialog::saveData() {
    beforeSave();
    try {
        m_rows.post();
    } catch (const EAbort&) {
        return false;
    }
    if (!canSave())
        return false;
    writeRow();
    afterSave();
    return true;
}

void RecordEditDialog::writeRow() {
    if (m_new) {
        // The ID column is briefly unlocked to write back the generated key. Once m_new is false,
        // the next save updates this row instead of inserting it again.
        const qint64 id = TableRows::insert(m_table, m_rows);
        m_new = false;
        m_rows.setReadOnly(QStringLiteral("ID"), false);
        m_rows.edit();
        m_rows.setValue(QStringLiteral("ID"), id);
        m_rows.post();
        return;
    }
    TableRows::update(m_table, m_rows);
}

void RecordEditDialog::saveAndClose() {
    if (saveData())
        accept();
}

void RecordEditDialog::saveAndAdd() {
    if (!saveData())
        return;
    m_new = true;
    // The saved row is dropped and a blank one appended, and m_new makes the next save an insert.
    m_rows.emptyDataSet();
    m_rows.append();
}

void RecordEditDialog::showEvent(QShowEvent* event) {
    // Filters are installed at show time, after openNew or openRow has run bindFields, so the
    // subclass's controls are covered too.
    for (QWidget* w : findChildren<QWidget*>())
        w->installEventFilter(this);
    ModalWindow::showEvent(event);
}

bool RecordEditDialog::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Buttons are left out so that Enter still presses them.
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && !qobject_cast<QPushButton*>(watched)) {
            focusNextChild();
            return true;
        }
    }
    return ModalWindow::eventFilter(watched, event);
}
