/*
 * Runs a non-modal, always-on-top scan window that writes each number typed or scanned into the
 * HistoryWindow's current row and moves that list on. Enter in the box runs scanStep, while the
 * show and activation handlers keep the box focused for the next scan.
 */
#include "ScanNumberTool.h"

#include "AppError.h"
#include "Guarded.h"
#include "HistoryWindow.h"
#include "Messages.h"

#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

ScanNumberTool::ScanNumberTool(HistoryWindow* bills) : QDialog(bills), m_bills(bills) {
    setWindowTitle(QStringLiteral("扫描/录入运单号"));
    setWindowFlags(Qt::Tool | Qt::WindowStaysOnTopHint | Qt::MSWindowsFixedSizeDialogHint);
    // Not modal, so the history list underneath can still be clicked to pick another row.
    setModal(false);
    auto* layout = new QVBoxLayout(this);
    m_barcode = new QLineEdit(this);
    QFont big = m_barcode->font();
    big.setPointSize(18);
    m_barcode->setFont(big);
    QPalette pale = m_barcode->palette();
    pale.setColor(QPalette::Base, QColor(0xFF, 0xFF, 0xC8)); // 13172735
    m_barcode->setPalette(pale);
    layout->addWidget(m_barcode);
    layout->addWidget(new QLabel(QStringLiteral("手动录入直接回车，更新数据"), this));
    auto* exit = new QPushButton(QStringLiteral("退出"), this);
    exit->setAutoDefault(false);
    layout->addWidget(exit, 0, Qt::AlignRight);
    // 退出 only hides the window, so it can be shown again with its state intact.
    connect(exit, &QPushButton::clicked, this, &QWidget::hide);
    Guarded::connect(m_barcode, &QLineEdit::returnPressed, this, [this] { scanStep(); });
}

void ScanNumberTool::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    raise();
    activateWindow();
    m_barcode->setFocus(Qt::ActiveWindowFocusReason);
}

// Activation refocuses too, for a window brought forward without being shown again.
bool ScanNumberTool::event(QEvent* event) {
    if (event->type() == QEvent::WindowActivate)
        m_barcode->setFocus(Qt::ActiveWindowFocusReason);
    return QDialog::event(event);
}

void ScanNumberTool::scanStep() {
    if (m_bills->isEmpty()) {
        showInfo(QStringLiteral("数据为空，请刷新数据"));
        return;
    }
    // A row that already has a number is overwritten only after a Yes; the default is No.
    if (!m_bills->currentValue(QStringLiteral("BillBarCode")).toString().isEmpty() &&
        !askYesNo(QStringLiteral("该记录有单号，是否覆盖当前记录？"), Answer::No))
        return;
    if (m_barcode->text().isEmpty()) {
        showInfo(QStringLiteral("单号为空"));
        return;
    }
    m_bills->writeCurrent(QStringLiteral("BillBarCode"), m_barcode->text());
    // At the last row the number is written but the box is not cleared and the list stays put, so
    // another Enter would ask to overwrite that same row.
    if (m_bills->atEnd()) {
        showInfo(QStringLiteral("已是最后一条记录"));
        return;
    }
    // The box is cleared before advancing so the next scan starts empty.
    m_barcode->clear();
    m_bills->advance();
}
