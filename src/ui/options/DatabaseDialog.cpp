/*
 * Lets the user choose the local database or a shared server one, fill in the server's connection
 * fields, and test them before accepting. The fields are enabled only while the shared choice is
 * checked. complete checks the three required texts and writes what is missing to the result line.
 * chosen turns the widgets into a DbSettings, left default for the local choice. The password is
 * never part of chosen; this dialog hands it to DbSettings as a session password only when a
 * connection is tested.
 */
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
    m_local = new QRadioButton(QStringLiteral("本机数据库（只有这一台电脑使用）"), this);
    m_shared = new QRadioButton(
        QStringLiteral("共享数据库 PostgreSQL（几台电脑同时打印，共用地址簿、单号和历史）"), this);
    layout->addWidget(m_local);
    layout->addWidget(m_shared);
    auto* server = new QGroupBox(QStringLiteral("共享数据库"), this);
    auto* form = new QFormLayout(server);
    m_host = new QLineEdit(server);
    m_host->setPlaceholderText(QStringLiteral("服务器的名称或地址，如 192.168.1.10"));
    m_port = new QSpinBox(server);
    // The whole TCP port range, so 0 cannot be entered.
    m_port->setRange(1, 65535);
    m_database = new QLineEdit(server);
    m_user = new QLineEdit(server);
    m_password = new QLineEdit(server);
    m_password->setEchoMode(QLineEdit::Password);
    m_password->setToolTip(QStringLiteral(
        "密码不保存：只用于这次运行。也可以写在 ~/.pgpass 或环境变量 CORVANE_DB_PASSWORD 中。"));
    form->addRow(QStringLiteral("服务器"), m_host);
    form->addRow(QStringLiteral("端口"), m_port);
    form->addRow(QStringLiteral("数据库名"), m_database);
    form->addRow(QStringLiteral("用户名"), m_user);
    form->addRow(QStringLiteral("密码"), m_password);
    auto* note = new QLabel(QStringLiteral("密码不会保存在电脑上。"), server);
    note->setEnabled(false);
    form->addRow(QString(), note);
    layout->addWidget(server);
    m_result = new QLabel(this);
    m_result->setWordWrap(true);
    m_result->setMinimumHeight(48);
    layout->addWidget(m_result);
    auto* buttons = new QDialogButtonBox(this);
    m_testButton = buttons->addButton(QStringLiteral("测试连接"), QDialogButtonBox::ActionRole);
    m_okButton = buttons->addButton(QStringLiteral("确定"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QStringLiteral("取消"), QDialogButtonBox::RejectRole);
    layout->addWidget(buttons);

    const DbSettings current = DbSettings::current();
    (current.isPostgres() ? m_shared : m_local)->setChecked(true);
    // For a local setup, the host and database fields show defaults instead of stored values; the
    // port and user are shown as stored either way.
    m_host->setText(current.isPostgres() ? current.host : QStringLiteral("localhost"));
    m_port->setValue(current.port);
    m_database->setText(current.isPostgres() ? current.name : QStringLiteral("corvane"));
    m_user->setText(current.user);
    m_password->setText(DbSettings::password());
    // A plain connect, because toggling only enables or disables fields and clears the result.
    connect(m_shared, &QRadioButton::toggled, this, [this] { updateEnabled(); });
    Guarded::connect(m_testButton, &QPushButton::clicked, this, [this] { testConnection(); });
    // OK closes the dialog only for the local choice or a complete shared form, without testing
    // the connection. Otherwise complete leaves its missing-fields note and the dialog stays open.
    Guarded::connect(buttons, &QDialogButtonBox::accepted, this, [this] {
        if (m_local->isChecked() || complete())
            accept();
    });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    updateEnabled();
}

DbSettings DatabaseDialog::chosen() const {
    DbSettings s;
    // The local choice returns a default DbSettings, whatever the server fields hold.
    if (m_local->isChecked())
        return s;
    s.driver = DbSettings::Driver::Postgres;
    // Texts are trimmed, so " db1 " is kept as "db1"; the password field is not read here.
    s.host = m_host->text().trimmed();
    s.port = m_port->value();
    s.name = m_database->text().trimmed();
    s.user = m_user->text().trimmed();
    return s;
}

void DatabaseDialog::updateEnabled() {
    const bool shared = m_shared->isChecked();
    for (QWidget* w :
         std::initializer_list<QWidget*>{m_host, m_port, m_database, m_user, m_password, m_testButton})
        w->setEnabled(shared);
    // Clearing drops a test answer or missing-fields note left from the other choice.
    m_result->clear();
}

// Port and password are not checked: the spin box always holds a value in range, and an empty
// password passes.
bool DatabaseDialog::complete() {
    QStringList missing;
    if (m_host->text().trimmed().isEmpty())
        missing << QStringLiteral("服务器");
    if (m_database->text().trimmed().isEmpty())
        missing << QStringLiteral("数据库名");
    if (m_user->text().trimmed().isEmpty())
        missing << QStringLiteral("用户名");
    if (missing.isEmpty())
        return true;
    // With the host and user empty, the line lists those two names in form order, joined by the
    // list separator.
    m_result->setText(QStringLiteral("请填写：%1").arg(missing.join(QStringLiteral("、"))));
    return false;
}

void DatabaseDialog::testConnection() {
    if (!complete())
        return;
    // The typed password is stored for the session before probing, and it stays stored whether or
    // not the test succeeds.
    DbSettings::setSessionPassword(m_password->text());
    m_result->setText(QStringLiteral("正在连接……"));
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        // Only AppError is caught; its text replaces the connecting note, as the probe's answer
        // does on success.
        m_result->setText(DbSetup::probe(chosen()));
    } catch (const AppError& e) {
        m_result->setText(e.text());
    }
    QApplication::restoreOverrideCursor();
}
