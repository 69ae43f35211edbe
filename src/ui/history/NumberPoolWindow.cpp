/*
 * Lists the CODES table as the waybill-number pool, with commands to recycle, discard or clear
 * numbers and to import a workbook. Every command that changes the table ends with runQuery, which
 * rebuilds the filter in buildWhere from the state radio buttons and the search box. Free numbers
 * carry flag N, used ones Y, and 丢弃 sets E.
 */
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
    : RecordListWindow(ListQuery::ofTable(QStringLiteral("CODES")), parent) {
    setWindowTitle(QStringLiteral("编码导入"));
    // Rows leave the pool only through 丢弃 or 清空, and each of these asks first.
    deleteAction()->setVisible(false);
    insertCommand(importAction(), QStringLiteral("回收"), [this] { recycle(); });
    insertCommand(importAction(), QStringLiteral("丢弃"), [this] { discard(); });
    insertCommand(importAction(), QStringLiteral("清空"), [this] { clearAll(); });
    m_all = new QRadioButton(QStringLiteral("全部"), this);
    m_free = new QRadioButton(QStringLiteral("未使用"), this);
    m_used = new QRadioButton(QStringLiteral("已使用"), this);
    // The window opens listing only free numbers.
    m_free->setChecked(true);
    m_search = new QLineEdit(this);
    m_search->setObjectName(QStringLiteral("searchBox"));
    for (QRadioButton* rb : {m_all, m_free, m_used}) {
        searchLayout()->addWidget(rb);
        // A radio click requeries at once, so the list always follows the chosen state.
        Guarded::connect(rb, &QRadioButton::clicked, this, [this] { runQuery(); });
    }
    searchLayout()->addWidget(new QLabel(QStringLiteral("编码"), this));
    addSearchBox(m_search);
    setColumns({"ID", "CODE", "FLAG", "UPDATE"}, {"序号", "编码", "状态", "更新时间"});
    // The column is found by field name, so the width stays on UPDATE if setColumns changes order.
    grid()->setColumnWidth(rows()->columnOf(QStringLiteral("UPDATE")), 150);
    rows()->setDisplay(QStringLiteral("FLAG"),
                       [](const QVariant& v) { return NumberPool::flagText(v.toString()); });
}

void NumberPoolWindow::buildWhere() {
    queryDef().setSearch({QStringLiteral("CODE")}, m_search->text());
    // 全部 adds no flag condition, so rows of every flag, E included, are listed.
    if (m_free->isChecked())
        queryDef().requireEqual(QStringLiteral("Flag"), QStringLiteral("N"));
    else if (m_used->isChecked())
        queryDef().requireEqual(QStringLiteral("Flag"), QStringLiteral("Y"));
}

// Shared by recycle and discard, with flag as the new state; an empty list does nothing.
void NumberPoolWindow::setFlag(const QString& question, const QString& flag) {
    if (rows()->count() == 0)
        return;
    const QString code = rows()->value(currentRow(), QStringLiteral("CODE")).toString();
    const bool blank = code.trimmed().isEmpty();
    // A row without a code can only be discarded; recycling it is refused with a hint.
    if (blank && flag != QLatin1String("E")) {
        showInfo(QStringLiteral("该行没有编码，不能回收；请用“丢弃”删除它。"));
        return;
    }
    // Discarding defaults to No and recycling to Yes, so a hasty Enter never discards.
    if (!askYesNo(question, flag == QLatin1String("E") ? Answer::No : Answer::Yes))
        return;
    try {
        // A row without a number can never be drawn: discarding it removes it.
        if (blank)
            NumberPool::removeRow(rows()->value(currentRow(), QStringLiteral("ID")).toLongLong());
        else
            NumberPool::setFlag(Database::instance()->connection(), code, flag);
    } catch (const AppError& e) {
        showWarning(QStringLiteral("删除失败：信息") + e.text());
        return;
    }
    // Requerying after success lets a row leave a filtered view: recycling a number while 已使用 is
    // checked makes it disappear.
    runQuery();
}

void NumberPoolWindow::recycle() {
    setFlag(QStringLiteral("确定回收当前编码吗？"), QStringLiteral("N"));
}

void NumberPoolWindow::discard() {
    setFlag(QStringLiteral("确定丢弃当前编码吗？"), QStringLiteral("E"));
}

void NumberPoolWindow::clearAll() {
    // Clearing everything defaults to No.
    if (!askYesNo(QStringLiteral("确定清空所有的编码吗？"), Answer::No))
        return;
    try {
        NumberPool::clear();
    } catch (const AppError& e) {
        showWarning(QStringLiteral("删除失败：信息") + e.text());
        return;
    }
    runQuery();
}

void NumberPoolWindow::importSheet() {
    // The dialog is modal; the list is requeried afterwards whatever happened, so newly added
    // numbers show.
    NumberImportDialog window(this);
    window.exec();
    runQuery();
}
