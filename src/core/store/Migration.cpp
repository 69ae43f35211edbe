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

int ToShared(const DbSettings& shared) {
    ScopedConnection target(QStringLiteral("migrate-to"));
    Database::ConnectShared(shared, target.Name());
    DbTransaction tx(target.Db());
    // Two moves into one database at once: the second waits and then finds rows.
    Database::Run(target.Db(), QStringLiteral("select pg_advisory_xact_lock(20261213)"));
    if (Schema::PresentTables(target.Db()).isEmpty())
        Schema::Create(target.Db());
    else if (DbCopy::HasRows(target.Db()))
        throw AppError(
            QStringLiteral("%1 中已有数据，未作任何改动：只能迁移到一个空的数据库。").arg(shared.Describe()));
    else if (const QStringList missing = Schema::MissingColumns(target.Db()); !missing.isEmpty())
        throw AppError(QStringLiteral("%1 不是本程序的数据库，未作任何改动：\n%2")
                           .arg(shared.Describe(), missing.join(QLatin1Char('\n'))));
    else
        Schema::CreateExtensions(target.Db());
    const int rows = DbCopy::CopyRows(Database::Instance()->Connection(), target.Db());
    tx.Commit();
    return rows;
}

namespace {

const QString TempPrefix = QStringLiteral(".corvane-migrate-");

// A move that was killed left its half-written file; one still running holds its lock.
void RemoveAbandoned() {
    const QDir dir(AppPaths::DataDir());
    for (const QString& lock :
         dir.entryList({TempPrefix + QStringLiteral("*.lock")}, QDir::Files | QDir::Hidden)) {
        if (FileLock::Held(dir.filePath(lock)))
            continue;
        const QString base = lock.chopped(5);
        for (const QString& suffix :
             {QStringLiteral(".db"), QStringLiteral(".db-journal"), QStringLiteral(".lock")})
            QFile::remove(dir.filePath(base + suffix));
    }
}

} // namespace

int FromShared(const DbSettings& shared) {
    const QString path = AppPaths::FilePath(Database::DbFileName);
    if (QFileInfo::exists(path))
        throw AppError(
            QStringLiteral(
                "数据目录中已有数据库 %1，未作任何改动。请用 --data-dir 指定一个没有数据库的目录。")
                .arg(path));
    RemoveAbandoned();
    const QString base = AppPaths::FilePath(TempPrefix + QUuid::createUuid().toString(QUuid::Id128));
    const QString temp = base + QStringLiteral(".db");
    FileLock working;
    if (!working.Take(base + QStringLiteral(".lock")))
        throw AppError(QStringLiteral("无法写入数据目录 %1").arg(AppPaths::DataDir()));
    const auto removeLock = qScopeGuard([&] {
        working.Release();
        QFile::remove(base + QStringLiteral(".lock"));
    });
    int rows = 0;
    try {
        ScopedConnection source(QStringLiteral("migrate-from"));
        Database::ConnectShared(shared, source.Name());
        ScopedConnection target(QStringLiteral("migrate-file"));
        target.OpenSqlite(temp);
        DbTransaction snapshot(source.Db());
        Database::Run(source.Db(),
                      QStringLiteral("set transaction isolation level repeatable read, read only"));
        DbTransaction tx(target.Db());
        Schema::Create(target.Db());
        rows = DbCopy::CopyRows(source.Db(), target.Db());
        tx.Commit();
        snapshot.Commit();
    } catch (const AppError&) {
        QFile::remove(temp);
        throw;
    }
    if (!AppPaths::Restrict(temp) || !AtomicFile::Replace(temp, path)) {
        QFile::remove(temp);
        throw AppError(QStringLiteral("无法写入 %1").arg(path));
    }
    return rows;
}

} // namespace Migration
