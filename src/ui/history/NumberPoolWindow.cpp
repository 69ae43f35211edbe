#include "NumberPoolWindow.h"

#include "AppError.h"
#include "Database.h"
#include "Guarded.h"
#include "Messages.h"
#include "NumberImportDialog.h"
#include "NumberPool.h"
#include "PagedRowsModel.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTableView>

NumberPoolWindow::NumberPoolWindow(QWidget* parent)
    : RecordListWindow(ListQuery::OfTable(QStringLiteral("CODES")), parent) {
    setWindowTitle(QStringLiteral("编码导入"));
    deleteAction()->setVisible(false);
    insertCommand(importAction(), QStringLiteral("回收"), [this] { Recycle(); });
    insertCommand(importAction(), QStringLiteral("丢弃"), [this] { Discard(); });
    insertCommand(importAction(), QStringLiteral("清空"), [this] { clearAll(); });
    m_all = new QRadioButton(QStringLiteral("全部"), this);
    m_free = new QRadioButton(QStringLiteral("未使用"), this);
    m_used = new QRadioButton(QStringLiteral("已使用"), this);
    m_free->setChecked(true);
    m_search = new QLineEdit(this);
    m_search->setObjectName(QStringLiteral("edtWhere"));
    for (QRadioButton* rb : {m_all, m_free, m_used}) {
        searchLayout()->addWidget(rb);
        Guarded::Connect(rb, &QRadioButton::clicked, this, [this] { runQuery(); });
    }
    searchLayout()->addWidget(new QLabel(QStringLiteral("编码"), this));
    addSearchBox(m_search);
    SetColumns({"ID", "CODE", "FLAG", "UPDATE"}, {"序号", "编码", "状态", "更新时间"});
    grid()->setColumnWidth(rows()->ColumnOf(QStringLiteral("UPDATE")), 150);
    rows()->SetDisplay(QStringLiteral("FLAG"),
                       [](const QVariant& v) { return NumberPool::FlagText(v.toString()); });
}

void NumberPoolWindow::buildWhere() {
    queryDef().SetSearch({QStringLiteral("CODE")}, m_search->text());
    if (m_free->isChecked())
        queryDef().RequireEqual(QStringLiteral("Flag"), QStringLiteral("N"));
    else if (m_used->isChecked())
        queryDef().RequireEqual(QStringLiteral("Flag"), QStringLiteral("Y"));
}

void NumberPoolWindow::SetFlag(const QString& question, const QString& flag) {
    if (rows()->Count() == 0)
        return;
    const QString code = rows()->Value(CurrentRow(), QStringLiteral("CODE")).toString();
    const bool blank = code.trimmed().isEmpty();
    if (blank && flag != QLatin1String("E")) {
        ShowInfo(QStringLiteral("该行没有编码，不能回收；请用“丢弃”删除它。"));
        return;
    }
    if (!AskYesNo(question, flag == QLatin1String("E") ? Answer::No : Answer::Yes))
        return;
    try {
        // A row without a number can never be drawn: discarding it removes it.
        if (blank)
            NumberPool::RemoveRow(rows()->Value(CurrentRow(), QStringLiteral("ID")).toLongLong());
        else
            NumberPool::SetFlag(Database::Instance()->Connection(), code, flag);
    } catch (const AppError& e) {
        ShowWarning(QStringLiteral("删除失败：信息") + e.text());
        return;
    }
    runQuery();
}

void NumberPoolWindow::Recycle() {
    SetFlag(QStringLiteral("确定回收当前编码吗?"), QStringLiteral("N"));
}

void NumberPoolWindow::Discard() {
    SetFlag(QStringLiteral("确定丢弃当前编码吗?"), QStringLiteral("E"));
}

void NumberPoolWindow::clearAll() {
    if (!AskYesNo(QStringLiteral("确定清空所有的编码吗?"), Answer::No))
        return;
    try {
        NumberPool::Clear();
    } catch (const AppError& e) {
        ShowWarning(QStringLiteral("删除失败：信息") + e.text());
        return;
    }
    runQuery();
}

void NumberPoolWindow::importSheet() {
    NumberImportDialog window(this);
    window.exec();
    runQuery();
}
