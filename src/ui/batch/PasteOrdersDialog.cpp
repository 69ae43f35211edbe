/*
 * Lets the user paste free text holding one or more orders, and re-reads all of it on every edit.
 * The text is split into blocks, each block is parsed into a PastedAddress, and each parsed block
 * is shown in a read-only nine-column grid with what it lacks; a status line counts the outcomes.
 * Only blocks that parsed and are not several orders run together go into m_orders, which orders()
 * hands back once "添加" accepts the dialog.
 */
#include "PasteOrdersDialog.h"

#include "PastedOrders.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

PasteOrdersDialog::PasteOrdersDialog(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("粘贴地址"));
    resize(900, 600);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("将一个或多个订单的收货信息粘贴于此（一行一单，或每单之间空一"
                                                "行；姓名、电话、地址各占一行也可以）"),
                                 this));
    m_pastedText = new QPlainTextEdit(this);
    m_pastedText->setObjectName(QStringLiteral("pastedText"));
    QPalette pale = m_pastedText->palette();
    pale.setColor(QPalette::Base, QColor(0xFB, 0xEF, 0xC8));
    m_pastedText->setPalette(pale);
    layout->addWidget(m_pastedText, 2);
    m_grid = new QTableWidget(this);
    m_grid->setObjectName(QStringLiteral("orders"));
    // The nine columns match, in order, the nine cells reparse builds for each row; the last
    // column holds the row's problem text.
    m_grid->setColumnCount(9);
    m_grid->setHorizontalHeaderLabels(
        {QStringLiteral("联系人"), QStringLiteral("手机号码"), QStringLiteral("固定电话"),
         QStringLiteral("省"), QStringLiteral("市/县"), QStringLiteral("镇/区"), QStringLiteral("地址"),
         QStringLiteral("邮编"), QStringLiteral("未能识别")});
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    // Column 6, the address, takes the spare width; every other column fits its content.
    m_grid->horizontalHeader()->setSectionResizeMode(6, QHeaderView::Stretch);
    layout->addWidget(m_grid, 3);
    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("status"));
    layout->addWidget(m_status);
    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(QStringLiteral("添加"), QDialogButtonBox::AcceptRole)
        ->setObjectName(QStringLiteral("addButton"));
    buttons->addButton(QStringLiteral("取消"), QDialogButtonBox::RejectRole);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Every keystroke re-parses the whole text; the direct call after it fills the grid and status
    // line for the empty start.
    connect(m_pastedText, &QPlainTextEdit::textChanged, this, &PasteOrdersDialog::reparse);
    reparse();
    m_pastedText->setFocus();
}

void PasteOrdersDialog::reparse() {
    // m_orders is rebuilt from scratch on each pass, so orders() only ever reflects the text as it
    // stands now.
    m_orders.clear();
    // Every order read is shown; those that run into another are marked and not added.
    QList<PastedAddress> shown;
    int unread = 0;
    int mixed = 0;
    for (const QString& text : splitOrders(m_pastedText->toPlainText())) {
        const PastedAddress a = PastedAddress::parse(text);
        // A block that yields no parse is only counted for the status line and never gets a grid
        // row.
        if (!a.parsed) {
            ++unread;
            continue;
        }
        shown << a;
        if (a.severalOrders)
            ++mixed;
        else
            m_orders << a;
    }
    // The row count is reset on each pass, so rows left from an earlier, longer paste disappear.
    m_grid->setRowCount(int(shown.size()));
    for (int r = 0; r < shown.size(); ++r) {
        const PastedAddress& a = shown[r];
        // For run-together blocks a fixed hint; otherwise the missing parts joined with "、", which
        // is empty when nothing lacks, leaving that row without red text.
        const QString problem = a.severalOrders ? QStringLiteral("像是几单连在一起，请在上面把它们分开")
                                                : a.missing().join(QStringLiteral("、"));
        const QStringList cells{a.man,  a.mobile,  a.tel,      a.province, a.city,
                                a.town, a.address, a.postCode, problem};
        for (int c = 0; c < cells.size(); ++c)
            m_grid->setItem(r, c, new QTableWidgetItem(cells[c]));
        if (!problem.isEmpty())
            m_grid->item(r, 8)->setForeground(QColor(0xB0, 0, 0));
        // Run-together rows are tinted across every cell, on top of the red problem text.
        if (a.severalOrders)
            for (int c = 0; c < cells.size(); ++c)
                m_grid->item(r, c)->setBackground(QColor(0xFF, 0xE0, 0xE0));
    }
    // Example: five blocks where three parse cleanly, one runs several orders together and one is
    // unreadable; the status counts 3 orders, then adds the mixed clause with 1 and the unread
    // clause with 1, then the closing sentence.
    QString status = QStringLiteral("共识别 %1 单").arg(m_orders.size());
    if (mixed > 0)
        status += QStringLiteral("；%1 单未能识别（几单连在一起，红色标出），不会添加").arg(mixed);
    if (unread > 0)
        status += QStringLiteral("；%1 段文字没有识别出姓名、电话或地址，不会添加").arg(unread);
    m_status->setText(status + QStringLiteral("。添加后可在收件人列表中修改。"));
}

QList<PastedAddress> PasteOrdersDialog::orders() const {
    return m_orders;
}
