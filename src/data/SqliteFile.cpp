/*
 * Reaches past Qt SQL to the raw sqlite3 handle of Qt's connection. ReadHeader reads the file
 * header without throwing: an unopenable or short file yields a Header with sqlite false. CopyInto
 * opens the source read-only and copies it into the target with the online backup in a single
 * step, retrying while the target is busy or locked, and reports failures as DbError.
 */
#include "SqliteFile.h"

#include "DbError.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QSqlDriver>
#include <QThread>
#include <QVariant>
#include <sqlite3.h>

namespace SqliteFile {

Header ReadHeader(const QString& path)
{
    Header h;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return h;
    const QByteArray bytes = file.read(100);
    // The header is 100 bytes, so a shorter file is not SQLite.
    h.sqlite = bytes.size() == 100 && bytes.startsWith(QByteArrayLiteral("SQLite format 3\0"));
    if (h.sqlite) {
        // Bytes 18 and 19 hold the file format write and read versions.
        h.writeVersion = static_cast<unsigned char>(bytes[18]);
        h.readVersion = static_cast<unsigned char>(bytes[19]);
    }
    return h;
}

namespace {

sqlite3* HandleOf(const QSqlDatabase& db)
{
    const QVariant v = db.driver() ? db.driver()->handle() : QVariant();
    if (!v.isValid() || qstrcmp(v.typeName(), "sqlite3*") != 0)
        throw AppError(QStringLiteral("数据库错误：当前数据库不是 SQLite 数据库"));
    // The variant holds the sqlite3 pointer itself, hence the double indirection.
    sqlite3* handle = *static_cast<sqlite3* const*>(v.constData());
    if (!handle)
        throw AppError(QStringLiteral("数据库错误：数据库未打开"));
    return handle;
}

// Closes the source connection on every path.
struct Source {
    sqlite3* db = nullptr;
    ~Source() { sqlite3_close_v2(db); }
};

} // namespace

void CopyInto(QSqlDatabase db, const QString& source)
{
    sqlite3* target = HandleOf(db);
    Source from;
    const QByteArray path = QFile::encodeName(source);
    if (sqlite3_open_v2(path.constData(), &from.db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
        throw DbError(sqlite3_errcode(from.db), QString::fromUtf8(sqlite3_errmsg(from.db)));
    sqlite3_backup* backup = sqlite3_backup_init(target, "main", from.db, "main");
    if (!backup)
        throw DbError(sqlite3_errcode(target), QString::fromUtf8(sqlite3_errmsg(target)));
    // All pages in one step: the copy is one write transaction of the target. While
    // another program writes, the step answers busy; it is tried again until the timeout.
    const QDeadlineTimer deadline(DbBusyTimeoutMs);
    int rc = SQLITE_OK;
    for (;;) {
        rc = sqlite3_backup_step(backup, -1);
        if ((rc != SQLITE_BUSY && rc != SQLITE_LOCKED) || deadline.hasExpired())
            break;
        QThread::msleep(50);
    }
    // Finish runs before the check so the backup object is released whether the step succeeded or
    // not.
    sqlite3_backup_finish(backup);
    if (rc != SQLITE_DONE)
        throw DbError(rc, QString::fromUtf8(sqlite3_errstr(rc)));
}

} // namespace SqliteFile
