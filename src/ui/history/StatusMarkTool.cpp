/*
 * Runs a non-modal, always-on-top status window that writes 已送出, 已签收 or a typed status into the
 * HistoryWindow's current row and then moves the list on, so rows can be marked one after another.
 */
#include "StatusMarkTool.h"

#include "AppError.h"
#include "Guarded.h"
#include "HistoryWindow.h"
#include "Messages.h"

#include <QGridLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

StatusMarkTool::StatusMarkTool(HistoryWindow* bills) : QDialog(bills), m_bills(bills) {
    setWindowTitle(QStringLiteral("状态标识"));
    setWindowFlags(Qt::Tool | Qt::WindowStaysOnTopHint | Qt::MSWindowsFixedSizeDialogHint);
    setModal(false);
    auto* grid = new QGridLayout(this);
    m_sent = new QRadioButton(QStringLiteral("已送出"), this);
    m_signed = new QRadioButton(QStringLiteral("已签收"), this);
    m_other = new QRadioButton(QStringLiteral("其它"), this);
    // 已签收 is the choice on opening.
    m_signed->setChecked(true);
    m_statusEdit = new QLineEdit(this);
    grid->addWidget(m_sent, 0, 0);
    grid->addWidget(m_signed, 1, 0);
    grid->addWidget(m_other, 2, 0);
    grid->addWidget(m_statusEdit, 2, 1);
    auto* update = new QPushButton(QStringLiteral("更新"), this);
    auto* exit = new QPushButton(QStringLiteral("退出"), this);
    grid->addWidget(update, 3, 0);
    grid->addWidget(exit, 3, 1);
    // 退出 only hides the window, so the chosen status remains for the next time.
    connect(exit, &QPushButton::clicked, this, &QWidget::hide);
    Guarded::connect(update, &QPushButton::clicked, this, [this] { updateStep(); });
}

void StatusMarkTool::updateStep() {
    if (m_bills->isEmpty()) {
        showInfo(QStringLiteral("数据为空，请刷新数据"));
        return;
    }
    // 其它 writes the edit's text as it stands, empty text included.
    const QString value = m_sent->isChecked()     ? QStringLiteral("已送出")
                          : m_signed->isChecked() ? QStringLiteral("已签收")
                                                  : m_statusEdit->text();
    m_bills->writeCurrent(QStringLiteral("Status"), value);
    // At the last row the status is written and the list stays on that row.
    if (m_bills->atEnd())
        showInfo(QStringLiteral("已是最后一条记录"));
    else
        m_bills->advance();
}
