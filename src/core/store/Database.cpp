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

std::unique_ptr<Database>& theInstance() {
    static std::unique_ptr<Database> instance;
    return instance;
}

// A start that finds no database but, as the newest file of the backup folder, the copy
// a restore keeps of the data it replaces: the restore was interrupted, and an empty new
// store would hide the user's data.
void refuseAfterInterruptedRestore() {
    const QDir backups(AppPaths::filePath(QStringLiteral("数据备份")));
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
                 AppPaths::filePath(Database::DbFileName)));
}

// A store that cannot be opened on a full disk is not damaged: it needs room for its
// journal files.
void refuseOnFullDisk(const QString& path) {
    const QStorageInfo disk(AppPaths::dataDir());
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
    closeDb();
}

Database* Database::instance() {
    return theInstance().get();
}

void Database::create() {
    if (!theInstance())
        theInstance() = std::make_unique<Database>();
}

// Closed while still the instance: what closing calls may ask for it.
void Database::destroy() {
    if (theInstance())
        theInstance()->closeDb();
    theInstance().reset();
}

QString Database::dbPath() const {
    return AppPaths::filePath(DbFileName);
}

QSqlDatabase Database::connection() const {
    return QSqlDatabase::database(ConnectionName, false);
}

bool Database::isOpen() const {
    return QSqlDatabase::contains(ConnectionName) && connection().isOpen();
}

QString Database::readOnlyReason() const {
    if (!m_readOnly)
        return {};
    const QFileInfo dir(AppPaths::dataDir());
    if (!dir.isWritable())
        return QStringLiteral("数据目录 %1 不可写").arg(dir.absoluteFilePath());
    return QStringLiteral("数据库文件 %1 不可写").arg(dbPath());
}

bool Database::isLiveFile(const QString& path) const {
    // Open or not, the station's own database file is never a backup's source or target.
    return LiveFiles::names(dbPath(), path) || LiveFiles::contains(path);
}

void Database::connect(const QString& path, const QString& options) {
    closeDb();
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), ConnectionName);
    db.setDatabaseName(path);
    db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1;%2").arg(DbBusyTimeoutMs).arg(options));
    if (!db.open())
        throw dbError(db.lastError());
    LiveFiles::setDatabase(dbPath());
}

void Database::createStore(const QString& path) {
    const QString building = path + QStringLiteral(".new");
    QFile::remove(building);
    {
        // Made for its owner alone before the engine writes anything into it.
        QFile created(building);
        if (!created.open(QIODevice::WriteOnly) || !AppPaths::restrict(building))
            throw AppError(QStringLiteral("无法创建 %1").arg(path));
    }
    connect(building, {});
    {
        DbTransaction tx(connection());
        Schema::create(connection());
        tx.commit();
    }
    closeDb();
    if (!QFile::rename(building, path)) {
        QFile::remove(building);
        throw AppError(QStringLiteral("无法创建 %1").arg(path));
    }
    connect(path, {});
}

void Database::openDb() {
    closeDb();
    m_createdNew = false;
    m_readOnly = false;
    if (const DbSettings settings = DbSettings::current(); settings.isPostgres()) {
        openShared(settings);
        return;
    }
    const QString path = dbPath();
    const QFileInfo info(path);
    // A new store is built under another name and takes its own once whole: an empty file
    // here is no store being made but a damaged one (emptied, or copied without its data).
    const bool existed = info.exists();
    if (info.exists() && !info.isFile())
        throw AppError(QStringLiteral("无法打开数据库：%1 不是文件。").arg(path));
    if (existed && !info.isReadable())
        throw AppError(
            QStringLiteral("没有读取数据库文件 %1 的权限（它属于另一个用户）。请以它的主人运行本程序，"
                           "或用 --data-dir 指定自己的数据目录。")
                .arg(path));
    const bool dirWritable = QFileInfo(AppPaths::dataDir()).isWritable();
    if (!existed) {
        refuseAfterInterruptedRestore();
        if (!dirWritable)
            throw AppError(QStringLiteral("数据目录 %1 不可写，无法创建数据库。请检查该目录的权限，"
                                          "或用 --data-dir 指定一个可写的目录。")
                               .arg(AppPaths::dataDir()));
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
            createStore(path);
        } else if (info.size() == 0) {
            throw AppError(QStringLiteral("文件是空的"));
        } else if (m_readOnly && !QFileInfo::exists(path + QStringLiteral("-wal")))
            connect(QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded) + QStringLiteral("?immutable=1"),
                    QStringLiteral("QSQLITE_OPEN_READONLY;QSQLITE_OPEN_URI"));
        else
            connect(path, QStringLiteral("QSQLITE_OPEN_READONLY"));
    } catch (const AppError& e) {
        refuseOnFullDisk(path);
        throw AppError(unusable + QLatin1Char('\n') + e.text());
    }
    QStringList present;
    try {
        present = Schema::presentTables(connection());
    } catch (const AppError& e) {
        closeDb();
        refuseOnFullDisk(path);
        throw AppError(unusable + QLatin1Char('\n') + e.text());
    }
    const bool complete = present.size() == Schema::tableNames().size();
    if (existed && !complete && scalar(QStringLiteral("SELECT count(*) FROM sqlite_master")).toInt() > 0) {
        closeDb();
        throw AppError(unusable);
    }
    // Tables of the program's names without the columns it uses: the statements would fail
    // one by one later, some after a number was drawn. Checked as a restore checks.
    if (existed && complete) {
        if (const QStringList missing = Schema::missingColumns(connection()); !missing.isEmpty()) {
            closeDb();
            throw AppError(QStringLiteral("%1 缺少本程序需要的数据，未作任何改动：\n%2")
                               .arg(path, missing.join(QLatin1Char('\n'))));
        }
    }
    if (m_readOnly) {
        if (!complete) {
            closeDb();
            throw AppError(QStringLiteral("%1，无法创建数据表。").arg(readOnlyReason()));
        }
        return;
    }
    if (existed)
        connect(path, {});
    if (!existed) {
        exec(QStringLiteral("PRAGMA journal_mode=WAL"));
        m_createdNew = true;
    }
    prepare();
}

QSqlDatabase Database::connectShared(const DbSettings& settings, const QString& name) {
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
    if (!db.isValid()) {
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(name);
        throw AppError(
            QStringLiteral("本程序缺少 PostgreSQL 数据库驱动（Debian 软件包 libqt6sql6-psql），无法连接%1。")
                .arg(settings.describe()));
    }
    db.setHostName(settings.host);
    db.setPort(settings.port);
    db.setDatabaseName(settings.name);
    db.setUserName(settings.user);
    if (const QString password = DbSettings::password(); !password.isEmpty())
        db.setPassword(password);
    // The server's list of connections names the station (its holder of drawn numbers).
    db.setConnectOptions(
        QStringLiteral("connect_timeout=10;application_name=%1;options='-c client_min_messages=warning'")
            .arg(CodeHolds::sessionName()));
    if (!db.open()) {
        const QString why = db.lastError().databaseText().trimmed();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(name);
        throw AppError(QStringLiteral("无法连接%1：%2").arg(settings.describe(), connectFailure(why)));
    }
    return db;
}

void Database::openShared(const DbSettings& settings) {
    connectShared(settings, ConnectionName);
    QStringList missing;
    {
        DbTransaction tx(connection());
        // Stations starting together on an empty database: one creates the tables.
        exec(QStringLiteral("select pg_advisory_xact_lock(20261213)"));
        if (Schema::presentTables(connection()).isEmpty()) {
            Schema::create(connection());
            m_createdNew = true;
        } else {
            missing = Schema::missingColumns(connection());
        }
        if (missing.isEmpty())
            tx.commit();
    }
    if (!missing.isEmpty()) {
        closeDb();
        throw AppError(QStringLiteral("%1 不是本程序的数据库，未作任何改动：\n%2")
                           .arg(settings.describe(), missing.join(QLatin1Char('\n'))));
    }
    prepare();
}

void Database::prepare() const {
    if (!SqlDialect::isPostgres(connection())) {
        exec(QStringLiteral("PRAGMA journal_mode=WAL"));
        exec(QStringLiteral("PRAGMA foreign_keys=ON"));
    }
    DbTransaction tx(connection());
    Schema::createExtensions(connection());
    tx.commit();
}

void Database::closeDb() {
    LiveFiles::setDatabase({});
    if (!QSqlDatabase::contains(ConnectionName))
        return;
    forgetPrepared(ConnectionName);
    {
        QSqlDatabase db = QSqlDatabase::database(ConnectionName, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(ConnectionName);
}

QSqlQuery Database::query(const QString& sql, const QVariantList& binds) const {
    return run(connection(), sql, binds);
}

namespace {

// The statement run, or why not.
bool execute(const QSqlDatabase& db, QSqlQuery& q, const QString& sql, const QVariantList& binds) {
    // PostgreSQL's driver fetches a forward-only result row by row, and loses it when the
    // connection runs another statement before the last row was read; its results are
    // fetched whole instead.
    q.setForwardOnly(!SqlDialect::isPostgres(db));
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

bool Database::connectionLost(const QSqlDatabase& db, const QSqlError& error) {
    return SqlDialect::isPostgres(db) && (!db.isOpen() || error.nativeErrorCode().isEmpty());
}

QSqlQuery Database::run(QSqlDatabase db, const QString& sql, const QVariantList& binds) {
    QSqlQuery q(db);
    if (execute(db, q, sql, binds))
        return q;
    const QSqlError error = q.lastError();
    if (!connectionLost(db, error))
        throw dbError(error);
    // Work under way is lost with the connection (the server rolls it back); what was
    // committed stays. Outside such work the connection is opened again.
    if (DbTransaction::active(db))
        throw LostConnection(QStringLiteral("与数据库服务器的连接中断，这一步没有完成，也没有留下一半的数据；"
                                            "之前保存的数据都在。请在服务器恢复后重做这一步。\n（%1）")
                                 .arg(error.text().trimmed()));
    forgetPrepared(db.connectionName());
    db.close();
    if (!db.open())
        throw LostConnection(
            QStringLiteral("与数据库服务器的连接中断，重新连接也没有成功：%1\n请检查服务器和网络，稍后再试。")
                .arg(connectFailure(db.lastError().databaseText().trimmed())));
    QSqlQuery again(db);
    if (!execute(db, again, sql, binds))
        throw dbError(again.lastError());
    return again;
}

namespace {
// Prepared statements by connection name and text.
QHash<QString, QHash<QString, QSqlQuery*>>& prepared() {
    static QHash<QString, QHash<QString, QSqlQuery*>> prepared;
    return prepared;
}
} // namespace

QSqlQuery& Database::repeat(QSqlDatabase db, const QString& sql, const QVariantList& binds) {
    // A lost connection: opened again, the statement prepared again, and tried once more.
    for (int attempt = 0;; ++attempt) {
        // Looked up each time: reopening the connection forgets its prepared statements.
        QHash<QString, QSqlQuery*>& mine = prepared()[db.connectionName()];
        QSqlQuery*& q = mine[sql];
        bool prepared = true;
        if (!q) {
            q = new QSqlQuery(db);
            q->setForwardOnly(!SqlDialect::isPostgres(db));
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
        if (attempt > 0 || !connectionLost(db, error))
            throw dbError(error);
        run(db, QStringLiteral("select 1")); // opens the connection again, or says why not
    }
}

void Database::forgetPrepared(const QString& connectionName) {
    qDeleteAll(prepared().take(connectionName));
}

QVariant Database::scalar(const QString& sql, const QVariantList& binds) const {
    QSqlQuery q = query(sql, binds);
    return q.next() ? q.value(0) : QVariant();
}

void Database::resetAutoNumber(const QString& table) const {
    SqlDialect::resetAutoNumber(connection(), table);
}

QString Database::dateTimeText(const QDateTime& t) {
    return t.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

QString Database::marks(qsizetype count) {
    return QStringList(count, QStringLiteral("?")).join(QLatin1Char(','));
}
