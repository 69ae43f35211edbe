#include "DatabaseDialog.h"

#include "AppError.h"
#include "DbSetup.h"
#include "Guarded.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

DatabaseDialog::DatabaseDialog(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("数据库设置"));
    auto* layout = new QVBoxLayout(this);
    rbLocal = new QRadioButton(QStringLiteral("本机数据库（只有这一台电脑使用）"), this);
    rbShared = new QRadioButton(
        QStringLiteral("共享数据库 PostgreSQL（几台电脑同时打印，共用地址簿、单号和历史）"), this);
    layout->addWidget(rbLocal);
    layout->addWidget(rbShared);
    auto* server = new QGroupBox(QStringLiteral("共享数据库"), this);
    auto* form = new QFormLayout(server);
    edtHost = new QLineEdit(server);
    edtHost->setPlaceholderText(QStringLiteral("服务器的名称或地址，如 192.168.1.10"));
    edtPort = new QSpinBox(server);
    edtPort->setRange(1, 65535);
    edtName = new QLineEdit(server);
    edtUser = new QLineEdit(server);
    edtPassword = new QLineEdit(server);
    edtPassword->setEchoMode(QLineEdit::Password);
    edtPassword->setToolTip(QStringLiteral(
        "密码不保存：只用于这次运行。也可以写在 ~/.pgpass 或环境变量 CORVANE_DB_PASSWORD 中。"));
    form->addRow(QStringLiteral("服务器"), edtHost);
    form->addRow(QStringLiteral("端口"), edtPort);
    form->addRow(QStringLiteral("数据库名"), edtName);
    form->addRow(QStringLiteral("用户名"), edtUser);
    form->addRow(QStringLiteral("密码"), edtPassword);
    auto* note = new QLabel(QStringLiteral("密码不会保存在电脑上。"), server);
    note->setEnabled(false);
    form->addRow(QString(), note);
    layout->addWidget(server);
    lblResult = new QLabel(this);
    lblResult->setWordWrap(true);
    lblResult->setMinimumHeight(48);
    layout->addWidget(lblResult);
    auto* buttons = new QDialogButtonBox(this);
    btnTest = buttons->addButton(QStringLiteral("测试连接"), QDialogButtonBox::ActionRole);
    btnOk = buttons->addButton(QStringLiteral("确定"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QStringLiteral("取消"), QDialogButtonBox::RejectRole);
    layout->addWidget(buttons);

    const DbSettings current = DbSettings::Current();
    (current.IsPostgres() ? rbShared : rbLocal)->setChecked(true);
    edtHost->setText(current.IsPostgres() ? current.host : QStringLiteral("localhost"));
    edtPort->setValue(current.port);
    edtName->setText(current.IsPostgres() ? current.name : QStringLiteral("corvane"));
    edtUser->setText(current.user);
    edtPassword->setText(DbSettings::Password());
    connect(rbShared, &QRadioButton::toggled, this, [this] { UpdateEnabled(); });
    Guarded::Connect(btnTest, &QPushButton::clicked, this, [this] { TestConnection(); });
    Guarded::Connect(buttons, &QDialogButtonBox::accepted, this, [this] {
        if (rbLocal->isChecked() || Complete())
            accept();
    });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    UpdateEnabled();
}

DbSettings DatabaseDialog::Chosen() const {
    DbSettings s;
    if (rbLocal->isChecked())
        return s;
    s.driver = DbSettings::Driver::Postgres;
    s.host = edtHost->text().trimmed();
    s.port = edtPort->value();
    s.name = edtName->text().trimmed();
    s.user = edtUser->text().trimmed();
    return s;
}

void DatabaseDialog::UpdateEnabled() {
    const bool shared = rbShared->isChecked();
    for (QWidget* w :
         std::initializer_list<QWidget*>{edtHost, edtPort, edtName, edtUser, edtPassword, btnTest})
        w->setEnabled(shared);
    lblResult->clear();
}

bool DatabaseDialog::Complete() {
    QStringList missing;
    if (edtHost->text().trimmed().isEmpty())
        missing << QStringLiteral("服务器");
    if (edtName->text().trimmed().isEmpty())
        missing << QStringLiteral("数据库名");
    if (edtUser->text().trimmed().isEmpty())
        missing << QStringLiteral("用户名");
    if (missing.isEmpty())
        return true;
    lblResult->setText(QStringLiteral("请填写：%1").arg(missing.join(QStringLiteral("、"))));
    return false;
}

void DatabaseDialog::TestConnection() {
    if (!Complete())
        return;
    DbSettings::SetSessionPassword(edtPassword->text());
    lblResult->setText(QStringLiteral("正在连接……"));
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        lblResult->setText(DbSetup::Probe(Chosen()));
    } catch (const AppError& e) {
        lblResult->setText(e.text());
    }
    QApplication::restoreOverrideCursor();
}
