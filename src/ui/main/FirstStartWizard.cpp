/*
 * Runs the first-start assistant over four pages: default sender, printers for waybills and
 * thermal labels with a calibration sheet and the calibration dialog, receiver import, and closing
 * notes. Settings are written when a page is left forward: validateCurrentPage saves the sender
 * from the first page and remembers both printers from the second, and done marks the assistant
 * finished whether it was completed or skipped. The printer page works with the first template
 * that FirstStart::targets returns for each kind, and its buttons are disabled when there is none.
 */
#include "FirstStartWizard.h"

#include "AppError.h"
#include "CalibrationDialog.h"
#include "CalibrationSheet.h"
#include "ContactImportDialog.h"
#include "Database.h"
#include "Guarded.h"
#include "Messages.h"
#include "PrintCommands.h"
#include "SampleTemplate.h"
#include "Seam.h"
#include "WaybillTemplate.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPrinterInfo>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// A word-wrapped label for longer explanations.
QLabel* note(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setWordWrap(true);
    return label;
}

// The object name lets each field be found by name.
QLineEdit* line(const QString& name, QWidget* parent) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(name);
    return edit;
}

} // namespace

FirstStartWizard::FirstStartWizard(QWidget* parent) : QWizard(parent) {
    setObjectName(QStringLiteral("firstStartWizard"));
    setWindowTitle(QStringLiteral("首次使用向导"));
    setWizardStyle(QWizard::ClassicStyle);
    setOption(QWizard::NoBackButtonOnStartPage);
    setButtonText(QWizard::BackButton, QStringLiteral("< 上一步(&B)"));
    setButtonText(QWizard::NextButton, QStringLiteral("下一步(&N) >"));
    setButtonText(QWizard::FinishButton, QStringLiteral("完成(&F)"));
    // Cancel reads 跳过, because skipping still ends in done and counts as finished.
    setButtonText(QWizard::CancelButton, QStringLiteral("跳过(&S)"));
    // Fixed page ids let validateCurrentPage tell from currentId which page is being left.
    setPage(SenderStep, senderPage());
    setPage(PrinterStep, printerPage());
    setPage(ReceiverStep, receiverPage());
    setPage(FinishStep, finishPage());
    resize(560, 420);
}

QWizardPage* FirstStartWizard::senderPage() {
    auto* page = new QWizardPage(this);
    page->setTitle(QStringLiteral("默认寄件人"));
    page->setSubTitle(QStringLiteral("新快递单会自动填上默认寄件人。以后可以在“寄件人管理”中修改。"));
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(
        note(QStringLiteral("欢迎使用快递单打印！这个向导帮您做好开始打印前的几项设置，每一步都可以留空，"
                            "也可以按“跳过”直接开始。"),
             page));
    auto* form = new QFormLayout;
    m_person = line(QStringLiteral("edtMan"), page);
    m_mobile = line(QStringLiteral("edtMobile"), page);
    m_phone = line(QStringLiteral("edtTel"), page);
    m_company = line(QStringLiteral("edtComp"), page);
    m_address = line(QStringLiteral("addressEdit"), page);
    form->addRow(QStringLiteral("联系人 *"), m_person);
    form->addRow(QStringLiteral("手机号码"), m_mobile);
    form->addRow(QStringLiteral("固定电话"), m_phone);
    form->addRow(QStringLiteral("公司名称"), m_company);
    form->addRow(QStringLiteral("寄件地址 *"), m_address);
    layout->addLayout(form);
    layout->addWidget(note(QStringLiteral("带 * 的必须填写；手机号码和固定电话至少填一个。"), page));
    layout->addStretch();
    // Fields start from the stored sender, so opening the assistant again shows what was saved.
    const FirstStart::Sender known = FirstStart::defaultSender();
    m_person->setText(known.man);
    m_mobile->setText(known.mobile);
    m_phone->setText(known.tel);
    m_company->setText(known.comp);
    m_address->setText(known.address);
    return page;
}

QComboBox* FirstStartWizard::printerBox(FirstStart::Kind kind) {
    auto* box = new QComboBox(this);
    box->setEditable(true); // a printer of another station, or one that is offline
    box->addItems(QPrinterInfo::availablePrinterNames());
    // The remembered printer wins; otherwise the system default, which may itself be empty.
    QString chosen = FirstStart::printerOf(kind);
    if (chosen.isEmpty())
        chosen = QPrinterInfo::defaultPrinterName();
    box->setCurrentText(chosen);
    return box;
}

QWizardPage* FirstStartWizard::printerPage() {
    using FirstStart::Kind;
    auto* page = new QWizardPage(this);
    page->setTitle(QStringLiteral("打印机"));
    page->setSubTitle(
        QStringLiteral("选择打印快递单和热敏标签的打印机，打印一张校准页，用尺子量出十字线的位置，"
                       "在“校准…”中填入，打印的内容就会正好落在格子里。"));
    auto* grid = new QGridLayout(page);
    m_waybillPrinter = printerBox(Kind::Waybill);
    m_waybillPrinter->setObjectName(QStringLiteral("waybillPrinterBox"));
    m_labelPrinter = printerBox(Kind::Label);
    m_labelPrinter->setObjectName(QStringLiteral("labelPrinterBox"));
    m_waybillSheet = new QPushButton(QStringLiteral("打印校准页"), page);
    m_waybillSheet->setObjectName(QStringLiteral("waybillSheetButton"));
    m_labelSheet = new QPushButton(QStringLiteral("打印校准页"), page);
    m_labelSheet->setObjectName(QStringLiteral("labelSheetButton"));
    m_waybillCalibrate = new QPushButton(QStringLiteral("校准…"), page);
    m_waybillCalibrate->setObjectName(QStringLiteral("waybillCalibrateButton"));
    m_labelCalibrate = new QPushButton(QStringLiteral("校准…"), page);
    m_labelCalibrate->setObjectName(QStringLiteral("labelCalibrateButton"));
    const QList<FirstStart::Target> waybills = FirstStart::targets(Kind::Waybill);
    const bool labels = !FirstStart::targets(Kind::Label).isEmpty();
    // The caption names the first waybill template, or SampleTemplate::Name when there is none, in
    // which case its buttons are disabled below.
    grid->addWidget(new QLabel(QStringLiteral("快递单（%1）")
                                   .arg(waybills.isEmpty() ? SampleTemplate::Name : waybills.first().name),
                               page),
                    0, 0);
    grid->addWidget(m_waybillPrinter, 0, 1);
    grid->addWidget(m_waybillSheet, 0, 2);
    grid->addWidget(m_waybillCalibrate, 0, 3);
    grid->addWidget(new QLabel(QStringLiteral("热敏标签"), page), 1, 0);
    grid->addWidget(m_labelPrinter, 1, 1);
    grid->addWidget(m_labelSheet, 1, 2);
    grid->addWidget(m_labelCalibrate, 1, 3);
    grid->setColumnStretch(1, 1);
    grid->setRowStretch(2, 1);
    m_waybillSheet->setEnabled(!waybills.isEmpty());
    m_waybillCalibrate->setEnabled(!waybills.isEmpty());
    m_labelSheet->setEnabled(labels);
    m_labelCalibrate->setEnabled(labels);
    Guarded::connect(m_waybillSheet, &QPushButton::clicked, this, [this] { printSheet(Kind::Waybill); });
    Guarded::connect(m_labelSheet, &QPushButton::clicked, this, [this] { printSheet(Kind::Label); });
    Guarded::connect(m_waybillCalibrate, &QPushButton::clicked, this, [this] { calibrate(Kind::Waybill); });
    Guarded::connect(m_labelCalibrate, &QPushButton::clicked, this, [this] { calibrate(Kind::Label); });
    return page;
}

QWizardPage* FirstStartWizard::receiverPage() {
    auto* page = new QWizardPage(this);
    page->setTitle(QStringLiteral("收件人"));
    page->setSubTitle(
        QStringLiteral("已有客户名单的 Excel 表格，可以现在导入地址簿；也可以以后在“收件人管理”中导入。"));
    auto* layout = new QVBoxLayout(page);
    m_importButton = new QPushButton(QStringLiteral("从 Excel 导入收件人…"), page);
    m_importButton->setObjectName(QStringLiteral("importButton"));
    m_receivers = new QLabel(page);
    m_receivers->setObjectName(QStringLiteral("receiversLabel"));
    layout->addWidget(m_importButton, 0, Qt::AlignLeft);
    layout->addWidget(m_receivers);
    layout->addStretch();
    Guarded::connect(m_importButton, &QPushButton::clicked, this, [this] { importReceivers(); });
    showReceiverCount();
    return page;
}

QWizardPage* FirstStartWizard::finishPage() {
    auto* page = new QWizardPage(this);
    page->setTitle(QStringLiteral("设置完成"));
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(
        note(QStringLiteral("按“完成”开始使用。主窗口中选择模板、填写收件人后按 F11 预览、F12 打印；"
                            "按 F1 打开用户指南。以上设置以后都可以在“系统”菜单和地址簿中修改。"),
             page));
    layout->addWidget(
        note(QStringLiteral(
                 "订单在网页订单系统（ERP）里？在“系统 → 系统设置”中打开“打印服务”，网页即可用本机的模板、"
                 "校准和单号池直接打印（见用户指南“网页打印”）。"),
             page));
    layout->addStretch();
    return page;
}

QString FirstStartWizard::chosenPrinter(FirstStart::Kind kind) const {
    // The text is trimmed, so a name typed with stray spaces is used without them.
    return (kind == FirstStart::Kind::Waybill ? m_waybillPrinter : m_labelPrinter)->currentText().trimmed();
}

void FirstStartWizard::printSheet(FirstStart::Kind kind) {
    const QList<FirstStart::Target> targets = FirstStart::targets(kind);
    if (targets.isEmpty())
        return;
    // Errors from loading the template or printing are handled inside Guarded::run, whose result
    // is not used here.
    Guarded::run([&] {
        const WaybillTemplate model(targets.first().id, Database::instance()->connection());
        // The sheet is composed from the template alone, without the calibration or printer
        // arguments the calibration dialog passes.
        PrintCommands::print(CalibrationSheet::compose(model), this, chosenPrinter(kind));
    });
}

void FirstStartWizard::calibrate(FirstStart::Kind kind) {
    const QList<FirstStart::Target> targets = FirstStart::targets(kind);
    if (targets.isEmpty())
        return;
    // The chosen printer is stored before the dialog opens, even if this page is never left with
    // 下一步.
    FirstStart::rememberPrinter(kind, chosenPrinter(kind));
    CalibrationDialog window(targets.first().id, this);
    window.exec();
}

void FirstStartWizard::importReceivers() {
    ContactImportDialog window(this);
    // The import dialog opens with receivers preselected.
    window.receiverButton()->setChecked(true);
    window.exec();
    // The count is refreshed after the dialog closes, however it ended.
    showReceiverCount();
}

void FirstStartWizard::showReceiverCount() {
    m_receivers->setText(QStringLiteral("地址簿中现有收件人 %1 个。").arg(FirstStart::receiverCount()));
}

// Only Next and Finish call this, so going back saves nothing.
bool FirstStartWizard::validateCurrentPage() {
    QString refused;
    // refused holds the reason a sender was turned down; saved is false when the work inside
    // Guarded::run failed.
    const bool saved = Guarded::run([&] {
        if (currentId() == SenderStep) {
            refused = FirstStart::saveSender(
                {m_person->text(), m_mobile->text(), m_phone->text(), m_company->text(), m_address->text()});
        } else if (currentId() == PrinterStep) {
            FirstStart::rememberPrinter(FirstStart::Kind::Waybill, chosenPrinter(FirstStart::Kind::Waybill));
            FirstStart::rememberPrinter(FirstStart::Kind::Label, chosenPrinter(FirstStart::Kind::Label));
        }
    });
    if (!refused.isEmpty())
        showInfo(refused);
    // Either failure keeps the wizard on the current page; pages other than sender and printer go
    // straight to the base check.
    return saved && refused.isEmpty() && QWizard::validateCurrentPage();
}

void FirstStartWizard::done(int result) {
    // Finished or skipped: either way the assistant has had its turn. When that cannot be
    // written it closes all the same, says why, and is offered again at the next start.
    Guarded::run([] { FirstStart::markDone(); });
    QWizard::done(result);
}
