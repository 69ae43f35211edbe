#include "Database.h"

#include "AppError.h"
#include "AppPaths.h"
#include "CodeHolds.h"
#include "DbError.h"
#include "DbSettings.h"
#include "DbTransaction.h"
#include "LiveFiles.h"
#include "Schema.h"
#include "SqlDialect.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlError>
#include <QStorageInfo>
#include <QUrl>

#include <memory>

namespace {

std::unique_ptr<Database>& TheInstance() {
    static std::unique_ptr<Database> instance;
    return instance;
}

// A start that finds no database but, as the newest file of the backup folder, the copy
// a restore keeps of the data it replaces: the restore was interrupted, and an empty new
// store would hide the user's data.
void RefuseAfterInterruptedRestore() {
    const QDir backups(AppPaths::FilePath(QStringLiteral("数据备份")));
    const QFileInfoList files = backups.entryInfoList({QStringLiteral("*.db")}, QDir::Files, QDir::Time);
    if (files.isEmpty() || !files.first().fileName().startsWith(QStringLiteral("DB-恢复前-")))
        return;
    throw AppError(
        QStringLiteral(
            "数据目录中没有数据库 DB.db，但有一次恢复之前自动保存的数据 %1"
            "（%2）：上次恢复可能被中断。\n为免新建一个空数据库遮盖您的数据，程序没有启动。"
            "请把该文件复制为 %3 后重新启动；若确要从空数据库开始，请先把该文件移出“数据备份”文件夹。")
            .arg(files.first().absoluteFilePath(),
                 files.first().lastModified().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")),
                 AppPaths::FilePath(Database::DbFileName)));
}

// A store that cannot be opened on a full disk is not damaged: it needs room for its
// journal files.
void RefuseOnFullDisk(const QString& path) {
    const QStorageInfo disk(AppPaths::DataDir());
    if (disk.isValid() && disk.bytesAvailable() < 1024 * 1024)
        throw AppError(
            QStringLiteral(
                "无法打开数据库 %1：数据目录所在的磁盘已满（剩余 %2 KB）。数据库没有损坏，也没有任何改动；"
                "请腾出磁盘空间后重新启动。")
                .arg(path)
                .arg(disk.bytesAvailable() / 1024));
}

} // namespace

Database::~Database() {
    CloseDB();
}

Database* Database::Instance() {
    return TheInstance().get();
}

void Database::Create() {
    if (!TheInstance())
        TheInstance() = std::make_unique<Database>();
}

// Closed while still the instance: what closing calls may ask for it.
void Database::Destroy() {
    if (TheInstance())
        TheInstance()->CloseDB();
    TheInstance().reset();
}

QString Database::DbPath() const {
    return AppPaths::FilePath(DbFileName);
}

QSqlDatabase Database::Connection() const {
    return QSqlDatabase::database(ConnectionName, false);
}

bool Database::IsOpen() const {
    return QSqlDatabase::contains(ConnectionName) && Connection().isOpen();
}

QString Database::ReadOnlyReason() const {
    if (!m_readOnly)
        return {};
    const QFileInfo dir(AppPaths::DataDir());
    if (!dir.isWritable())
        return QStringLiteral("数据目录 %1 不可写").arg(dir.absoluteFilePath());
    return QStringLiteral("数据库文件 %1 不可写").arg(DbPath());
}

bool Database::IsLiveFile(const QString& path) const {
    // Open or not, the station's own database file is never a backup's source or target.
    return LiveFiles::Names(DbPath(), path) || LiveFiles::Contains(path);
}

void Database::Connect(const QString& path, const QString& options) {
    CloseDB();
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), ConnectionName);
    db.setDatabaseName(path);
    db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1;%2").arg(DbBusyTimeoutMs).arg(options));
    if (!db.open())
        throw DbError(db.lastError());
    LiveFiles::SetDatabase(DbPath());
}

void Database::OpenDB() {
    CloseDB();
    m_createdNew = false;
    m_readOnly = false;
    if (const DbSettings settings = DbSettings::Current(); settings.IsPostgres()) {
        OpenShared(settings);
        return;
    }
    const QString path = DbPath();
    const QFileInfo info(path);
    const bool existed = info.exists() && info.size() > 0;
    if (info.exists() && !info.isFile())
        throw AppError(QStringLiteral("无法打开数据库：%1 不是文件。").arg(path));
    if (existed && !info.isReadable())
        throw AppError(
            QStringLiteral("没有读取数据库文件 %1 的权限（它属于另一个用户）。请以它的主人运行本程序，"
                           "或用 --data-dir 指定自己的数据目录。")
                .arg(path));
    const bool dirWritable = QFileInfo(AppPaths::DataDir()).isWritable();
    if (!existed) {
        RefuseAfterInterruptedRestore();
        if (!dirWritable)
            throw AppError(QStringLiteral("数据目录 %1 不可写，无法创建数据库。请检查该目录的权限，"
                                          "或用 --data-dir 指定一个可写的目录。")
                               .arg(AppPaths::DataDir()));
    }
    m_readOnly = existed && (!dirWritable || !info.isWritable());

    const QString unusable = QStringLiteral("无法打开数据库文件 %1：它已损坏，或不是本程序的数据库。"
                                            "文件未作任何改动；请从“数据备份”恢复或移走该文件后重新启动。")
                                 .arg(path);
    try {
        // A damaged file must not be touched, so nothing writes before the check below.
        // A store in a directory that cannot be written has no journal files to make:
        // it is read as it stands.
        if (!existed) {
            // Made for its owner alone before the engine writes anything into it.
            QFile created(path);
            if (!created.open(QIODevice::WriteOnly) || !AppPaths::Restrict(path))
                throw AppError(QStringLiteral("无法创建 %1").arg(path));
            created.close();
            Connect(path, {});
        } else if (m_readOnly && !QFileInfo::exists(path + QStringLiteral("-wal")))
            Connect(QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded) + QStringLiteral("?immutable=1"),
                    QStringLiteral("QSQLITE_OPEN_READONLY;QSQLITE_OPEN_URI"));
        else
            Connect(path, QStringLiteral("QSQLITE_OPEN_READONLY"));
    } catch (const AppError& e) {
        RefuseOnFullDisk(path);
        throw AppError(unusable + QLatin1Char('\n') + e.text());
    }
    QStringList present;
    try {
        present = Schema::PresentTables(Connection());
    } catch (const AppError& e) {
        CloseDB();
        RefuseOnFullDisk(path);
        throw AppError(unusable + QLatin1Char('\n') + e.text());
    }
    const bool complete = present.size() == Schema::TableNames().size();
    if (existed && !complete && Scalar(QStringLiteral("SELECT count(*) FROM sqlite_master")).toInt() > 0) {
        CloseDB();
        throw AppError(unusable);
    }
    // Tables of the program's names without the columns it uses: the statements would fail
    // one by one later, some after a number was drawn. Checked as a restore checks.
    if (existed && complete) {
        if (const QStringList missing = Schema::MissingColumns(Connection()); !missing.isEmpty()) {
            CloseDB();
            throw AppError(QStringLiteral("%1 缺少本程序需要的数据，未作任何改动：\n%2")
                               .arg(path, missing.join(QLatin1Char('\n'))));
        }
    }
    if (m_readOnly) {
        if (!complete) {
            CloseDB();
            throw AppError(QStringLiteral("%1，无法创建数据表。").arg(ReadOnlyReason()));
        }
        return;
    }
    if (existed)
        Connect(path, {});
    if (!complete) {
        Exec(QStringLiteral("PRAGMA journal_mode=WAL"));
        DbTransaction tx(Connection());
        Schema::Create(Connection());
        tx.Commit();
        m_createdNew = true;
    }
    Prepare();
}

QSqlDatabase Database::ConnectShared(const DbSettings& settings, const QString& name) {
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
    if (!db.isValid()) {
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(name);
        throw AppError(
            QStringLiteral("本程序缺少 PostgreSQL 数据库驱动（Debian 软件包 libqt6sql6-psql），无法连接%1。")
                .arg(settings.Describe()));
    }
    db.setHostName(settings.host);
    db.setPort(settings.port);
    db.setDatabaseName(settings.name);
    db.setUserName(settings.user);
    if (const QString password = DbSettings::Password(); !password.isEmpty())
        db.setPassword(password);
    // The server's list of connections names the station (its holder of drawn numbers).
    db.setConnectOptions(
        QStringLiteral("connect_timeout=10;application_name=%1;options='-c client_min_messages=warning'")
            .arg(CodeHolds::SessionName()));
    if (!db.open()) {
        const QString why = db.lastError().databaseText().trimmed();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(name);
        throw AppError(QStringLiteral("无法连接%1：%2").arg(settings.Describe(), ConnectFailure(why)));
    }
    return db;
}

void Database::OpenShared(const DbSettings& settings) {
    ConnectShared(settings, ConnectionName);
    QStringList missing;
    {
        DbTransaction tx(Connection());
        // Stations starting together on an empty database: one creates the tables.
        Exec(QStringLiteral("select pg_advisory_xact_lock(20261213)"));
        if (Schema::PresentTables(Connection()).isEmpty()) {
            Schema::Create(Connection());
            m_createdNew = true;
        } else {
            missing = Schema::MissingColumns(Connection());
        }
        if (missing.isEmpty())
            tx.Commit();
    }
    if (!missing.isEmpty()) {
        CloseDB();
        throw AppError(QStringLiteral("%1 不是本程序的数据库，未作任何改动：\n%2")
                           .arg(settings.Describe(), missing.join(QLatin1Char('\n'))));
    }
    Prepare();
}

void Database::Prepare() const {
    if (!SqlDialect::IsPostgres(Connection())) {
        Exec(QStringLiteral("PRAGMA journal_mode=WAL"));
        Exec(QStringLiteral("PRAGMA foreign_keys=ON"));
    }
    DbTransaction tx(Connection());
    Schema::CreateExtensions(Connection());
    tx.Commit();
}

void Database::CloseDB() {
    LiveFiles::SetDatabase({});
    if (!QSqlDatabase::contains(ConnectionName))
        return;
    ForgetPrepared(ConnectionName);
    {
        QSqlDatabase db = QSqlDatabase::database(ConnectionName, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(ConnectionName);
}

QSqlQuery Database::Query(const QString& sql, const QVariantList& binds) const {
    return Run(Connection(), sql, binds);
}

namespace {

// The statement run, or why not.
bool Execute(const QSqlDatabase& db, QSqlQuery& q, const QString& sql, const QVariantList& binds) {
    // PostgreSQL's driver fetches a forward-only result row by row, and loses it when the
    // connection runs another statement before the last row was read; its results are
    // fetched whole instead.
    q.setForwardOnly(!SqlDialect::IsPostgres(db));
    // PostgreSQL prepares only queries and changes of rows: a statement without values
    // (creating a table, a function) is sent as it is.
    if (binds.isEmpty())
        return q.exec(sql);
    if (!q.prepare(sql))
        return false;
    for (const QVariant& v : binds)
        q.addBindValue(v);
    return q.exec();
}

} // namespace

bool Database::ConnectionLost(const QSqlDatabase& db, const QSqlError& error) {
    return SqlDialect::IsPostgres(db) && (!db.isOpen() || error.nativeErrorCode().isEmpty());
}

QSqlQuery Database::Run(QSqlDatabase db, const QString& sql, const QVariantList& binds) {
    QSqlQuery q(db);
    if (Execute(db, q, sql, binds))
        return q;
    const QSqlError error = q.lastError();
    if (!ConnectionLost(db, error))
        throw DbError(error);
    // Work under way is lost with the connection (the server rolls it back); what was
    // committed stays. Outside such work the connection is opened again.
    if (DbTransaction::Active(db))
        throw LostConnection(QStringLiteral("与数据库服务器的连接中断，这一步没有完成，也没有留下一半的数据；"
                                            "之前保存的数据都在。请在服务器恢复后重做这一步。\n（%1）")
                                 .arg(error.text().trimmed()));
    ForgetPrepared(db.connectionName());
    db.close();
    if (!db.open())
        throw LostConnection(
            QStringLiteral("与数据库服务器的连接中断，重新连接也没有成功：%1\n请检查服务器和网络，稍后再试。")
                .arg(ConnectFailure(db.lastError().databaseText().trimmed())));
    QSqlQuery again(db);
    if (!Execute(db, again, sql, binds))
        throw DbError(again.lastError());
    return again;
}

namespace {
// Prepared statements by connection name and text.
QHash<QString, QHash<QString, QSqlQuery*>>& Prepared() {
    static QHash<QString, QHash<QString, QSqlQuery*>> prepared;
    return prepared;
}
} // namespace

QSqlQuery& Database::Repeat(QSqlDatabase db, const QString& sql, const QVariantList& binds) {
    // A lost connection: opened again, the statement prepared again, and tried once more.
    for (int attempt = 0;; ++attempt) {
        // Looked up each time: reopening the connection forgets its prepared statements.
        QHash<QString, QSqlQuery*>& mine = Prepared()[db.connectionName()];
        QSqlQuery*& q = mine[sql];
        bool prepared = true;
        if (!q) {
            q = new QSqlQuery(db);
            q->setForwardOnly(!SqlDialect::IsPostgres(db));
            prepared = q->prepare(sql);
        }
        if (prepared) {
            for (int i = 0; i < binds.size(); ++i)
                q->bindValue(i, binds[i]);
            if (q->exec())
                return *q;
        }
        const QSqlError error = q->lastError();
        delete q;
        mine.remove(sql);
        if (attempt > 0 || !ConnectionLost(db, error))
            throw DbError(error);
        Run(db, QStringLiteral("select 1")); // opens the connection again, or says why not
    }
}

void Database::ForgetPrepared(const QString& connectionName) {
    qDeleteAll(Prepared().take(connectionName));
}

QVariant Database::Scalar(const QString& sql, const QVariantList& binds) const {
    QSqlQuery q = Query(sql, binds);
    return q.next() ? q.value(0) : QVariant();
}

void Database::ResetAutoNumber(const QString& table) const {
    SqlDialect::ResetAutoNumber(Connection(), table);
}

QString Database::DateTimeText(const QDateTime& t) {
    return t.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

QString Database::Marks(qsizetype count) {
    return QStringList(count, QStringLiteral("?")).join(QLatin1Char(','));
}
