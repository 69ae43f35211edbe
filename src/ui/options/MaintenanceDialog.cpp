/*
 * Builds the data-maintenance window with two tabs. The first clears waybill history for a date
 * range or in full, clears all senders or all receivers, and offers a one-step initialize. The
 * second backs up and restores all data. Every clearing button goes through clear(), which asks
 * first with No as the default answer, runs the DataMaintenance call, and reports either success
 * or the AppError text. Backup and restore choose their files through Seam. restoreAll sets the
 * flag that restored() reports only when DataMaintenance::restore returns true.
 */
#include "MaintenanceDialog.h"

#include "AppError.h"
#include "DataMaintenance.h"
#include "Guarded.h"
#include "Messages.h"
#include "Seam.h"

#include <QDateEdit>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QScopeGuard>
#include <QTabWidget>
#include <QVBoxLayout>

MaintenanceDialog::MaintenanceDialog(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("数据维护"));
    auto* layout = new QVBoxLayout(this);
    auto* tabs = new QTabWidget(this);
    layout->addWidget(tabs);
    // Each button is made through this helper. Auto-default is off, so Enter in a date box does
    // not press a destructive button. A click calls the member function pointer given here on this
    // dialog, through Guarded::connect.
    auto button = [this](QWidget* parent, const QString& caption, void (MaintenanceDialog::*run)()) {
        auto* b = new QPushButton(caption, parent);
        b->setAutoDefault(false);
        Guarded::connect(b, &QPushButton::clicked, this, [this, run] { (this->*run)(); });
        return b;
    };

    auto* clearing = new QWidget(tabs);
    auto* page = new QVBoxLayout(clearing);
    page->addWidget(new QLabel(QStringLiteral("提示： 操作前，先备份整个软件 目录"), clearing));
    auto* bills = new QGroupBox(QStringLiteral("快递单"), clearing);
    auto* billsGrid = new QGridLayout(bills);
    m_from = new QDateEdit(bills);
    m_to = new QDateEdit(bills);
    for (QDateEdit* d : {m_from, m_to}) {
        d->setCalendarPopup(true);
        d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    }
    billsGrid->addWidget(new QLabel(QStringLiteral("从"), bills), 0, 0);
    billsGrid->addWidget(m_from, 0, 1);
    billsGrid->addWidget(new QLabel(QStringLiteral("到"), bills), 0, 2);
    billsGrid->addWidget(m_to, 0, 3);
    billsGrid->addWidget(button(bills, QStringLiteral("清空选择日期"), &MaintenanceDialog::clearRange), 0, 4);
    billsGrid->addWidget(new QLabel(QStringLiteral("删除全部单据历史"), bills), 1, 0, 1, 4);
    billsGrid->addWidget(button(bills, QStringLiteral("全部清空"), &MaintenanceDialog::clearAllBills), 1, 4);
    page->addWidget(bills);
    // The sender and receiver groups differ only in caption, text and action, so one loop builds
    // both from this table; the texts go through QString::fromUtf8.
    const struct {
        const char* group;
        const char* text;
        void (MaintenanceDialog::*run)();
    } contacts[] = {{"寄件人", "删除全部寄件人资料", &MaintenanceDialog::clearSenders},
                    {"收件人", "删除全部收件人资料", &MaintenanceDialog::clearReceivers}};
    for (const auto& c : contacts) {
        auto* box = new QGroupBox(QString::fromUtf8(c.group), clearing);
        auto* row = new QHBoxLayout(box);
        row->addWidget(new QLabel(QString::fromUtf8(c.text), box), 1);
        row->addWidget(button(box, QStringLiteral("全部清空"), c.run));
        page->addWidget(box);
    }
    page->addWidget(button(clearing, QStringLiteral("一键初始化"), &MaintenanceDialog::initialize));
    tabs->addTab(clearing, QStringLiteral("数据清空"));

    auto* backup = new QWidget(tabs);
    auto* backupPage = new QVBoxLayout(backup);
    backupPage->addWidget(button(backup, QStringLiteral("备份所有数据"), &MaintenanceDialog::backupAll));
    backupPage->addWidget(button(backup, QStringLiteral("恢复所有数据"), &MaintenanceDialog::restoreAll));
    backupPage->addStretch();
    tabs->addTab(backup, QStringLiteral("数据备份与恢复"));

    auto* exit = new QPushButton(QStringLiteral("退出"), this);
    exit->setAutoDefault(false);
    connect(exit, &QPushButton::clicked, this, &QDialog::reject);
    layout->addWidget(exit, 0, Qt::AlignRight);

    // The date boxes start at the range DataMaintenance proposes for today's date as Seam reports
    // it.
    const auto [from, to] = DataMaintenance::defaultRange(Seam::current().now().date());
    m_from->setDate(from);
    m_to->setDate(to);
}

void MaintenanceDialog::clear(const QString& question, const std::function<void()>& statements,
                              const QString& success) {
    // No is the preset answer, so a stray Enter on the question deletes nothing.
    if (!askYesNo(question, Answer::No))
        return;
    // Only AppError is caught here. Its text is shown after "错误：", and the success message is
    // skipped.
    try {
        statements();
    } catch (const AppError& e) {
        showInfo(QStringLiteral("错误：") + e.text());
        return;
    }
    showInfo(success);
}

void MaintenanceDialog::clearRange() {
    // The dates are read from the boxes at the moment of the click.
    clear(QStringLiteral("确定清空当前日期时间段的单据历史吗？注意，删除不可恢复！"),
          [this] { DataMaintenance::clearBills(m_from->date(), m_to->date()); });
}

void MaintenanceDialog::clearAllBills() {
    clear(QStringLiteral("确定清空所有的单据历史吗？注意，删除不可恢复！"),
          [] { DataMaintenance::clearAllBills(); });
}

void MaintenanceDialog::clearSenders() {
    // "S" selects senders and "R" receivers, the same type codes ContactEditDialog uses.
    clear(QStringLiteral("确定清空寄件人信息吗？注意，删除不可恢复！"),
          [] { DataMaintenance::clearLinks(QStringLiteral("S")); });
}

void MaintenanceDialog::clearReceivers() {
    clear(QStringLiteral("确定清空收件人信息吗？注意，删除不可恢复！"),
          [] { DataMaintenance::clearLinks(QStringLiteral("R")); });
}

void MaintenanceDialog::initialize() {
    // Initialize is the only action that passes its own success text instead of the default
    // "清除成功".
    clear(
        QStringLiteral("确定清空初始化系统吗？注意，删除不可恢复！"), [] { DataMaintenance::initialize(); },
        QStringLiteral("初始化成功"));
}

void MaintenanceDialog::backupAll() {
    const QString folder = DataMaintenance::backupFolder();
    // The dialog opens in the folder; one made for it and left empty goes again.
    const bool made = !QFileInfo::exists(folder);
    DataMaintenance::makeBackupFolder();
    // The guard runs on every way out, including a cancelled file dialog and an exception from
    // backup. QDir::rmdir removes only an empty directory, so a folder that now holds the new
    // backup stays.
    const auto unused = qScopeGuard([&] {
        if (made)
            QDir().rmdir(folder);
    });
    // The proposed file name comes from today's date and sits inside the backup folder; "db" is
    // the default suffix.
    const QString file = Seam::current().saveFileName(
        QStringLiteral("备份所有数据"), QStringLiteral("数据文件|*.db"),
        QDir(folder).filePath(DataMaintenance::proposedBackupName(Seam::current().now().date())),
        QStringLiteral("db"));
    // An empty name means the user cancelled the file dialog.
    if (file.isEmpty())
        return;
    DataMaintenance::backup(file);
    showInfo(QStringLiteral("备份成功"));
}

void MaintenanceDialog::restoreAll() {
    const QString file = Seam::current().openFileNameIn(
        QStringLiteral("恢复所有数据"), QStringLiteral("数据文件|*.db"), DataMaintenance::backupFolder());
    if (file.isEmpty())
        return;
    // The chosen file is validated before the question is asked, so an unusable file goes no
    // further.
    DataMaintenance::validate(file);
    if (!askYesNo(QStringLiteral(
                      "恢复将用 %1 中的数据替换当前的全部数据（模板、寄件人和收件人、打印历史、编码）。\n"
                      "当前数据会先自动备份到“数据备份”文件夹。确定恢复吗？")
                      .arg(QDir::toNativeSeparators(file)),
                  Answer::No))
        return;
    // The open waybill, its template and the numbers it holds stay as they are until the
    // data is replaced: a refused or failed restore changes nothing.
    if (!DataMaintenance::restore(file))
        return;
    // The flag is set only after restore returned true; a refused or failed restore leaves it
    // false.
    m_restored = true;
    showInfo(QStringLiteral("恢复成功"));
}
