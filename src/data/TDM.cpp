/*
 * Owns the application's one named SQLite connection, kept in Qt's connection registry under
 * ConnectionName and reached again by name in every method. OpenDB opens a non-empty file
 * read-only until it has seen either the expected tables or an empty schema, then reopens it
 * writable, turns on WAL and foreign keys, and creates the schema in a transaction when tables are
 * missing. Query, Scalar and Run prepare, bind positionally and execute, turning every failure
 * into AppError.
 */
#include "TDM.h"

#include "AppError.h"
#include "AppPaths.h"
#include "DbTransaction.h"
#include "Schema.h"

#include <QFileInfo>
#include <QSqlError>

TDM* DM = nullptr;

TDM::~TDM() { CloseDB(); }

QString TDM::DbPath() const { return AppPaths::FilePath(DbFileName); }

QSqlDatabase TDM::ADOCon() const { return QSqlDatabase::database(ConnectionName, false); }

bool TDM::IsOpen() const { return QSqlDatabase::contains(ConnectionName) && ADOCon().isOpen(); }

void TDM::OpenDB()
{
    CloseDB();
    m_createdNew = false;
    const QString path = DbPath();
    const QFileInfo info(path);
    // A zero-byte file counts as new: it is opened writable and receives the schema.
    const bool existed = info.exists() && info.size() > 0;
    if (info.exists() && !info.isFile())
        throw AppError(QStringLiteral("无法打开数据库：%1 不是文件。").arg(path));

    const QString unusable = QStringLiteral("无法打开数据库文件 %1：它已损坏，或不是本程序的数据库。"
                                            "文件未作任何改动；请从“数据备份”恢复或移走该文件后重新启动。")
                                 .arg(path);
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), ConnectionName);
        db.setDatabaseName(path);
        // A damaged file must not be touched, so nothing writes before the check below.
        if (existed)
            db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        if (!db.open())
            throw AppError(unusable + QLatin1Char('\n') + db.lastError().text());
    }
    QStringList present;
    try {
        // A file SQLite cannot read fails here; the connection is closed before the explanation is
        // thrown.
        present = Schema::PresentTables(ADOCon());
    } catch (const AppError& e) {
        CloseDB();
        throw AppError(unusable + QLatin1Char('\n') + e.text());
    }
    const bool complete = present.size() == Schema::TableNames().size();
    // An existing file missing tables is accepted only when it holds no schema objects at all; one
    // with other objects is rejected without being changed.
    if (existed && !complete && Scalar(QStringLiteral("SELECT count(*) FROM sqlite_master")).toInt() > 0) {
        CloseDB();
        throw AppError(unusable);
    }
    if (existed) {
        // Connect options apply only at the next open, so the read-only connection is closed,
        // cleared and reopened.
        ADOCon().close();
        ADOCon().setConnectOptions(QString());
        if (!ADOCon().open())
            throw AppError(unusable + QLatin1Char('\n') + ADOCon().lastError().text());
    }
    Exec(QStringLiteral("PRAGMA journal_mode=WAL"));
    Exec(QStringLiteral("PRAGMA foreign_keys=ON"));
    // Runs for a new file and for an existing empty one; the schema commits as one unit or rolls
    // back, and m_createdNew is set only after the commit.
    if (!complete) {
        DbTransaction tx(ADOCon());
        Schema::Create(ADOCon());
        tx.Commit();
        m_createdNew = true;
    }
}

void TDM::CloseDB()
{
    // Returns early when no connection was added, so OpenDB and the destructor can call it
    // unconditionally.
    if (!QSqlDatabase::contains(ConnectionName))
        return;
    {
        QSqlDatabase db = QSqlDatabase::database(ConnectionName, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(ConnectionName);
}

QSqlQuery TDM::Query(const QString& sql, const QVariantList& binds) const { return Run(ADOCon(), sql, binds); }

QSqlQuery TDM::Run(QSqlDatabase db, const QString& sql, const QVariantList& binds)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!q.prepare(sql))
        throw AppError(QStringLiteral("数据库错误：%1").arg(q.lastError().text()));
    for (const QVariant& v : binds)
        q.addBindValue(v);
    if (!q.exec())
        throw AppError(QStringLiteral("数据库错误：%1").arg(q.lastError().text()));
    return q;
}

QVariant TDM::Scalar(const QString& sql, const QVariantList& binds) const
{
    QSqlQuery q = Query(sql, binds);
    // An empty result gives an invalid QVariant, which toInt() reads as 0.
    return q.next() ? q.value(0) : QVariant();
}

void TDM::ResetAutoNumber(const QString& table) const
{
    // Without its sqlite_sequence row, the next AUTOINCREMENT id is one above the table's current
    // largest id.
    Exec(QStringLiteral("DELETE FROM sqlite_sequence WHERE name=?"), {table});
}

QString TDM::DateTimeText(const QDateTime& t) { return t.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")); }
