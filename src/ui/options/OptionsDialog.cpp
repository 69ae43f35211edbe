/*
 * Builds the system-settings window: the operator name, two radio groups for the new-waybill and
 * after-print rules, checkboxes for saving history, splitting print jobs and the web print
 * service, and a box for a new access token. The constructor fills every control from the stored
 * Options and ServiceOptions values. On accept, saveOptions reads the settings file once, puts
 * each value into that one document, writes it back and closes the window. A radio choice is
 * stored as "OPn", and the button with id n in its group stands for it, in both directions.
 */
#include "OptionsDialog.h"

#include "AccessToken.h"
#include "Guarded.h"
#include "Options.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// Button ids start at 1, so id n is the code "OPn". preset must be one of those ids, because the
// button it names is dereferenced. For example, four captions with preset 2 check "默认寄件人开新单". The
// button group's parent is the dialog, not the group box.
QButtonGroup* group(QWidget* parent, QVBoxLayout* layout, const QString& title, const QStringList& captions,
                    int preset) {
    auto* box = new QGroupBox(title, parent);
    auto* boxLayout = new QVBoxLayout(box);
    auto* group = new QButtonGroup(parent);
    for (int i = 0; i < captions.size(); ++i) {
        auto* rb = new QRadioButton(captions[i], box);
        group->addButton(rb, i + 1);
        boxLayout->addWidget(rb);
    }
    group->button(preset)->setChecked(true);
    layout->addWidget(box);
    return group;
}

// "OP3" (any case) selects button 3; anything else leaves the preset.
void select(QButtonGroup* group, const QString& code) {
    // Examples: "op2" becomes "OP2" and checks button 2. "OP9" finds no button and leaves the
    // preset. "OP12" has four characters and is ignored. "OPx" converts to 0, and id 0 never
    // exists.
    const QString c = code.toUpper();
    if (c.size() == 3 && c.startsWith(QLatin1String("OP")))
        if (QAbstractButton* b = group->button(c.mid(2).toInt()))
            b->setChecked(true);
}
} // namespace

OptionsDialog::OptionsDialog(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("系统参数设置"));
    auto* layout = new QVBoxLayout(this);
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("操作员"), this));
    m_operator = new QLineEdit(this);
    row->addWidget(m_operator, 1);
    layout->addLayout(row);
    m_newWaybill =
        group(this, layout, QStringLiteral("  默认 [开单] 规则  "),
              {"空白单", "默认寄件人开新单", "按界面保存内容开新单", "界面保存内容 +  默认寄件人 开新单"}, 2);
    m_afterPrint = group(this, layout, QStringLiteral("  打印后处理  "), {"开单", "不做处理"}, 2);
    m_saveHistory = new QCheckBox(QStringLiteral("打印时保存快递单历史 "), this);
    m_saveHistory->setToolTip(QStringLiteral("打印时，是否保存到单据历史"));
    layout->addWidget(m_saveHistory);
    m_splitJobs = new QCheckBox(QStringLiteral("超过200张时分批送到打印机（每批最多200张）"), this);
    m_splitJobs->setObjectName(QStringLiteral("splitJobsBox"));
    m_splitJobs->setToolTip(
        QStringLiteral("打印机收到第一批就开始打印；中途取消时，只有已送出的批次记为已打印"));
    layout->addWidget(m_splitJobs);
    auto* service = new QGroupBox(QStringLiteral("  网页打印  "), this);
    auto* serviceLayout = new QVBoxLayout(service);
    // The port shown in the caption is read once, when the window is built.
    m_serviceBox = new QCheckBox(QStringLiteral("打印服务：本程序打开时，允许本机网页订单系统打印（端口 %1）")
                                     .arg(ServiceOptions::Port.read()),
                                 service);
    m_serviceBox->setObjectName(QStringLiteral("serviceBox"));
    m_serviceBox->setToolTip(
        QStringLiteral("网页第一次连接时会询问是否允许；端口在 config.ini 的 [service] 节中设置"));
    serviceLayout->addWidget(m_serviceBox);
    auto* tokenRow = new QHBoxLayout;
    tokenRow->addWidget(new QLabel(QStringLiteral("访问口令"), service));
    m_token = new QLineEdit(service);
    m_token->setObjectName(QStringLiteral("tokenEdit"));
    m_token->setEchoMode(QLineEdit::Password);
    // The box itself always starts empty; only the placeholder tells whether a token is already
    // stored.
    m_token->setPlaceholderText(ServiceOptions::Token.read().isEmpty() ? QStringLiteral("不设口令")
                                                                       : QStringLiteral("已设置，留空不变"));
    tokenRow->addWidget(m_token, 1);
    serviceLayout->addLayout(tokenRow);
    layout->addWidget(service);
    auto* buttons = new QDialogButtonBox(this);
    QPushButton* ok = buttons->addButton(QStringLiteral("确认"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QStringLiteral("退出"), QDialogButtonBox::RejectRole);
    ok->setDefault(true);
    layout->addWidget(buttons);
    // What was chosen stays in the window when it cannot be saved.
    Guarded::connect(buttons, &QDialogButtonBox::accepted, this, [this] { saveOptions(); });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    // The stored values are applied after every group exists, so select() finds its buttons.
    m_operator->setText(Options::PrintedBy.read());
    select(m_newWaybill, Options::NewWaybill.read());
    select(m_afterPrint, Options::AfterPrint.read());
    m_saveHistory->setChecked(Options::SaveHistory.read());
    m_splitJobs->setChecked(Options::SplitJobs.read());
    m_serviceBox->setChecked(ServiceOptions::Enabled.read());
}

void OptionsDialog::saveOptions() {
    IniDoc doc = Options::PrintedBy.readFile();
    Options::PrintedBy.put(doc, m_operator->text());
    // checkedId() gives -1 when no button is checked; std::max turns that into "OP1".
    Options::NewWaybill.put(doc, QStringLiteral("OP%1").arg(std::max(1, m_newWaybill->checkedId())));
    Options::AfterPrint.put(doc, QStringLiteral("OP%1").arg(std::max(1, m_afterPrint->checkedId())));
    Options::SaveHistory.put(doc, m_saveHistory->isChecked());
    // Written once it differs from the default, so the four settings of a fresh file stay as they were.
    if (!m_splitJobs->isChecked() || Options::SplitJobs.storedIn(doc))
        Options::SplitJobs.put(doc, m_splitJobs->isChecked());
    // The print service works the other way round: its key is first written when the box is
    // checked, and from then on every save writes it.
    if (m_serviceBox->isChecked() || ServiceOptions::Enabled.storedIn(doc))
        ServiceOptions::Enabled.put(doc, m_serviceBox->isChecked());
    // The token itself is never written, only what tells it again.
    if (!m_token->text().isEmpty())
        ServiceOptions::Token.put(doc, AccessToken::stored(m_token->text()));
    // All changed keys go into the one document, which is written once through PrintedBy's file.
    Options::PrintedBy.writeFile(doc);
    accept();
}
