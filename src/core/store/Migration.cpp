/*
 * Copies every row between the local SQLite store and a shared PostgreSQL database, in either
 * direction. toShared writes into the shared database inside one transaction, under an advisory
 * lock, creating or checking its schema first. fromShared reads the shared database in a read-only
 * repeatable-read transaction into a temporary SQLite file with a random name, then moves the file
 * into place. Each temporary file has a lock file beside it, which lets a later move tell a
 * running move from a killed one and remove the latter's leftovers.
 */
#include "Migration.h"

#include "AppError.h"
#include "AppPaths.h"
#include "AtomicFile.h"
#include "Database.h"
#include "DbCopy.h"
#include "DbSettings.h"
#include "DbTransaction.h"
#include "FileLock.h"
#include "Schema.h"
#include "ScopedConnection.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QUuid>

namespace Migration {

// Either the target has no tables and they are created, or its tables are empty and have every
// expected column, or it is refused before anything is written. Commit comes only after the copy,
// so an exception from any step skips it.
int toShared(const DbSettings& shared) {
    ScopedConnection target(QStringLiteral("migrate-to"));
    Database::connectShared(shared, target.name());
    DbTransaction tx(target.db());
    // Two moves into one database at once: the second waits and then finds rows.
    Database::run(target.db(), QStringLiteral("select pg_advisory_xact_lock(20261213)"));
    if (Schema::presentTables(target.db()).isEmpty())
        Schema::create(target.db());
    else if (DbCopy::hasRows(target.db()))
        throw AppError(
            QStringLiteral("%1 中已有数据，未作任何改动：只能迁移到一个空的数据库。").arg(shared.describe()));
    else if (const QStringList missing = Schema::missingColumns(target.db()); !missing.isEmpty())
        throw AppError(QStringLiteral("%1 不是本程序的数据库，未作任何改动：\n%2")
                           .arg(shared.describe(), missing.join(QLatin1Char('\n'))));
    else
        Schema::createExtensions(target.db());
    // The source is the application's own open connection.
    const int rows = DbCopy::copyRows(Database::instance()->connection(), target.db());
    tx.commit();
    return rows;
}

namespace {

// The leading dot hides these files on Unix-like systems.
const QString TempPrefix = QStringLiteral(".corvane-migrate-");

// A move that was killed left its half-written file; one still running holds its lock.
void removeAbandoned() {
    const QDir dir(AppPaths::dataDir());
    for (const QString& lock :
         dir.entryList({TempPrefix + QStringLiteral("*.lock")}, QDir::Files | QDir::Hidden)) {
        if (FileLock::held(dir.filePath(lock)))
            continue;
        // chopped(5) strips ".lock" to get the shared base name of the move's files.
        const QString base = lock.chopped(5);
        for (const QString& suffix :
             {QStringLiteral(".db"), QStringLiteral(".db-journal"), QStringLiteral(".lock")})
            QFile::remove(dir.filePath(base + suffix));
    }
}

} // namespace

// Refuses when the data directory already has a database. A random UUID in the base name keeps
// concurrent moves from colliding. The scope guard releases and deletes this move's lock on every
// exit, including exceptions.
int fromShared(const DbSettings& shared) {
    const QString path = AppPaths::filePath(Database::DbFileName);
    if (QFileInfo::exists(path))
        throw AppError(
            QStringLiteral(
                "数据目录中已有数据库 %1，未作任何改动。请用 --data-dir 指定一个没有数据库的目录。")
                .arg(path));
    removeAbandoned();
    const QString base = AppPaths::filePath(TempPrefix + QUuid::createUuid().toString(QUuid::Id128));
    const QString temp = base + QStringLiteral(".db");
    FileLock working;
    if (!working.take(base + QStringLiteral(".lock")))
        throw AppError(QStringLiteral("无法写入数据目录 %1").arg(AppPaths::dataDir()));
    const auto removeLock = qScopeGuard([&] {
        working.release();
        QFile::remove(base + QStringLiteral(".lock"));
    });
    int rows = 0;
    try {
        ScopedConnection source(QStringLiteral("migrate-from"));
        Database::connectShared(shared, source.name());
        ScopedConnection target(QStringLiteral("migrate-file"));
        target.openSqlite(temp);
        DbTransaction snapshot(source.db());
        // A repeatable-read snapshot makes every table come from one consistent state while others
        // keep writing; PostgreSQL requires this statement before any query in the transaction.
        Database::run(source.db(),
                      QStringLiteral("set transaction isolation level repeatable read, read only"));
        DbTransaction tx(target.db());
        Schema::create(target.db());
        rows = DbCopy::copyRows(source.db(), target.db());
        tx.commit();
        snapshot.commit();
    } catch (const AppError&) {
        // A half-written file is deleted before the error is passed on.
        QFile::remove(temp);
        throw;
    }
    // Both connections closed at the end of the try block, so the SQLite file is no longer open.
    // Restricting permissions before the atomic replace means the database appears only complete
    // and already restricted.
    if (!AppPaths::restrict(temp) || !AtomicFile::replace(temp, path)) {
        QFile::remove(temp);
        throw AppError(QStringLiteral("无法写入 %1").arg(path));
    }
    return rows;
}

} // namespace Migration
