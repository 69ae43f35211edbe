#include "DataMaintenance.h"

#include "AppError.h"
#include "AppPaths.h"
#include "AtomicFile.h"
#include "CodeHolds.h"
#include "DbTransaction.h"
#include "Schema.h"
#include "ScopedConnection.h"
#include "Seam.h"
#include "SqliteFile.h"
#include "SqlDialect.h"
#include "DbCopy.h"
#include "TDM.h"
#include "UnrecordedPrints.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>
#include <QUuid>

namespace DataMaintenance {

std::pair<QDate, QDate> DefaultRange(const QDate& today)
{
    const QDate monthStart(today.year(), today.month(), 1);
    return {monthStart.addMonths(-3), monthStart.addDays(-1)};
}

void ClearBills(const QDate& from, const QDate& to)
{
    DM->Exec(QStringLiteral("delete from Bills where PrintTime >= ? and PrintTime < ?"),
             {from.toString(Qt::ISODate), to.addDays(1).toString(Qt::ISODate)});
}

void ClearAllBills() { DM->Exec(QStringLiteral("delete from Bills")); }

void ClearLinks(const QString& type) { DM->Exec(QStringLiteral("delete from Links where Type=?"), {type}); }

void Initialize()
{
    DbTransaction tx(DM->ADOCon());
    DM->Exec(QStringLiteral("delete from Bills"));
    DM->Exec(QStringLiteral("delete from Links"));
    tx.Commit();
}

QString BackupFolder()
{
    const QString folder = AppPaths::FilePath(QStringLiteral("数据备份"));
    if (!QDir().mkpath(folder))
        throw AppError(QStringLiteral("无法创建备份文件夹 %1").arg(folder));
    return folder;
}

QString ProposedBackupName(const QDate& today) { return QStringLiteral("DB-%1.db").arg(today.toString(QStringLiteral("yyyyMMdd"))); }

namespace {

// A shared database is backed up into the same file format as a station's own: a new
// SQLite file with the tables, filled from one snapshot of the shared data.
void WriteSharedBackup(const QString& file)
{
    ScopedConnection backup(QStringLiteral("backup"));
    QSqlDatabase target = backup.OpenSqlite(file);
    // One snapshot of the shared data, however long the copy takes.
    DbTransaction snapshot(DM->ADOCon());
    DM->Exec(QStringLiteral("set transaction isolation level repeatable read, read only"));
    DbTransaction tx(target);
    Schema::Create(target);
    DbCopy::CopyRows(DM->ADOCon(), target);
    tx.Commit();
    snapshot.Commit();
}

// A backup file's rows replace the shared database's, in one transaction.
void RestoreShared(const QString& file)
{
    ScopedConnection restore(QStringLiteral("restore"));
    const QSqlDatabase source = restore.OpenSqlite(file, true);
    DbTransaction tx(DM->ADOCon());
    DbCopy::DeleteRows(DM->ADOCon());
    DbCopy::CopyRows(source, DM->ADOCon());
    tx.Commit();
}

} // namespace

void Backup(const QString& path)
{
    if (DM->IsLiveFile(path))
        throw AppError(QStringLiteral("不能备份到正在使用的数据库文件 %1，请另选一个文件。").arg(path));
    // VACUUM INTO writes a consistent snapshot into a new file; the target is replaced
    // only when the copy is whole.
    const QString temp = QFileInfo(path).absolutePath() + QStringLiteral("/.corvane-backup-") +
                         QUuid::createUuid().toString(QUuid::Id128) + QStringLiteral(".db");
    try {
        if (SqlDialect::IsPostgres(DM->ADOCon()))
            WriteSharedBackup(temp);
        else
            DM->Exec(QStringLiteral("VACUUM INTO ?"), {temp});
    } catch (const AppError& e) {
        QFile::remove(temp);
        throw AppError(QStringLiteral("备份失败：%1").arg(e.text()));
    }
    if (!AtomicFile::Replace(temp, path)) {
        QFile::remove(temp);
        throw AppError(QStringLiteral("备份失败：无法写入 %1").arg(path));
    }
}

void Validate(const QString& path)
{
    const QString name = QFileInfo(path).fileName();
    if (DM && DM->IsLiveFile(path))
        throw AppError(QStringLiteral("%1 是正在使用的数据库文件，不能从它恢复。请选择“数据备份”文件夹中的备份文件。").arg(path));
    const QString refused = QStringLiteral("%1 不是本程序的数据备份文件，未做恢复。").arg(name);
    const SqliteFile::Header header = SqliteFile::ReadHeader(path);
    if (!header.sqlite)
        throw AppError(refused);
    if (header.writeVersion < 1 || header.writeVersion > 2 || header.readVersion < 1 || header.readVersion > 2)
        throw AppError(QStringLiteral("%1 的文件格式（版本 %2/%3）本程序无法写入，未做恢复。")
                           .arg(name)
                           .arg(header.writeVersion)
                           .arg(header.readVersion));
    const QString connection = QStringLiteral("restore-check-") + QUuid::createUuid().toString(QUuid::Id128);
    bool sound = false;
    QStringList missing;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        db.setDatabaseName(path);
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        if (db.open()) {
            QSqlQuery check(db);
            sound = check.exec(QStringLiteral("PRAGMA integrity_check")) && check.next() &&
                    check.value(0).toString() == QLatin1String("ok");
            check.finish();
            try {
                // None of the program's tables: a database of another program.
                sound = sound && !Schema::PresentTables(db).isEmpty();
                if (sound)
                    missing = Schema::MissingColumns(db);
            } catch (const AppError&) {
                sound = false;
            }
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(connection);
    if (!sound)
        throw AppError(refused);
    if (!missing.isEmpty())
        throw AppError(QStringLiteral("%1 缺少本程序需要的数据，未做恢复：\n%2").arg(name, missing.join(QLatin1Char('\n'))));
}

void Restore(const QString& path)
{
    Validate(path);
    const QString folder = BackupFolder();
    const QDateTime now = Seam::Current().Now();
    Backup(QDir(folder).filePath(QStringLiteral("DB-恢复前-%1.db").arg(now.toString(QStringLiteral("yyyyMMdd-HHmmss")))));
    // The data are replaced inside the live database in one transaction, never by
    // swapping files: a program killed during it keeps the old data, and another program
    // working on the same file waits, then goes on with the restored data.
    try {
        if (SqlDialect::IsPostgres(DM->ADOCon()))
            RestoreShared(path);
        else
            SqliteFile::CopyInto(DM->ADOCon(), path);
    } catch (const AppError& e) {
        throw AppError(QStringLiteral("恢复失败，数据未改变：%1").arg(e.text()));
    }
    DM->Prepare();
    // Numbers held when the backup was taken belong to no running program now.
    CodeHolds::ReleaseOrphans(DM->ADOCon(), true, UnrecordedPrints::CodesOnPaper());
}

} // namespace DataMaintenance
