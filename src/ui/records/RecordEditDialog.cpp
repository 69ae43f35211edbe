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
    pnlMain = new QWidget(this);
    pnlMain->setObjectName(QStringLiteral("pnlMain"));
    pnlMain->setAutoFillBackground(true);
    QPalette grey = pnlMain->palette();
    grey.setColor(QPalette::Window, QColor(0xE8, 0xE8, 0xE6));
    pnlMain->setPalette(grey);
    Fields = new QGridLayout(pnlMain);
    layout->addWidget(pnlMain, 1);
    auto* pnlDown = new QHBoxLayout;
    btnSaveAdd = new QPushButton(QStringLiteral("保存并新增记录(&A)"), this);
    btnSaveClose = new QPushButton(QStringLiteral("保存并关闭(&C)"), this);
    btnExit = new QPushButton(QStringLiteral("退出"), this);
    for (QPushButton* b : {btnSaveAdd, btnSaveClose, btnExit}) {
        b->setAutoDefault(false);
        pnlDown->addWidget(b);
    }
    layout->addLayout(pnlDown);
    Guarded::Connect(btnSaveAdd, &QPushButton::clicked, this, [this] { actSaveAddExecute(); });
    Guarded::Connect(btnSaveClose, &QPushButton::clicked, this, [this] { actSaveCloseExecute(); });
    connect(btnExit, &QPushButton::clicked, this, &QDialog::reject);
}

void RecordEditDialog::BindOnce() {
    if (!m_fieldsBound) {
        m_fieldsBound = true;
        BindFields();
    }
}

void RecordEditDialog::OpenNew(const QString& table) {
    m_table = table;
    TableRows::LoadEmpty(QMain, table);
    BindOnce();
    m_new = true;
    QMain.Append();
}

void RecordEditDialog::OpenRow(const QString& table, qint64 id) {
    m_table = table;
    TableRows::LoadRow(QMain, table, id);
    BindOnce();
    m_new = false;
    if (QMain.RecordCount() == 0)
        throw AppError(QStringLiteral("该记录已不存在"));
    QMain.Edit();
}

bool RecordEditDialog::SaveData() {
    BeforeSave();
    try {
        QMain.Post();
    } catch (const EAbort&) {
        return false;
    }
    if (!CanSave())
        return false;
    WriteRow();
    AfterSave();
    return true;
}

void RecordEditDialog::WriteRow() {
    if (m_new) {
        const qint64 id = TableRows::Insert(m_table, QMain);
        m_new = false;
        QMain.SetReadOnly(QStringLiteral("ID"), false);
        QMain.Edit();
        QMain.SetValue(QStringLiteral("ID"), id);
        QMain.Post();
        return;
    }
    TableRows::Update(m_table, QMain);
}

void RecordEditDialog::actSaveCloseExecute() {
    if (SaveData())
        accept();
}

void RecordEditDialog::actSaveAddExecute() {
    if (!SaveData())
        return;
    m_new = true;
    QMain.EmptyDataSet();
    QMain.Append();
}

void RecordEditDialog::showEvent(QShowEvent* event) {
    for (QWidget* w : findChildren<QWidget*>())
        w->installEventFilter(this);
    ModalWindow::showEvent(event);
}

bool RecordEditDialog::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && !qobject_cast<QPushButton*>(watched)) {
            focusNextChild();
            return true;
        }
    }
    return ModalWindow::eventFilter(watched, event);
}
