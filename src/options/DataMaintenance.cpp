#include "DataMaintenance.h"

#include "AppError.h"
#include "AppPaths.h"
#include "DbTransaction.h"
#include "Schema.h"
#include "Seam.h"
#include "TDM.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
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

void Backup(const QString& path)
{
    // VACUUM INTO writes a consistent snapshot into a new file; the target is replaced
    // only when the copy is whole.
    const QString temp = QFileInfo(path).absolutePath() + QStringLiteral("/.corvane-backup-") +
                         QUuid::createUuid().toString(QUuid::Id128) + QStringLiteral(".db");
    try {
        DM->Exec(QStringLiteral("VACUUM INTO ?"), {temp});
    } catch (const AppError& e) {
        QFile::remove(temp);
        throw AppError(QStringLiteral("备份失败：%1").arg(e.text()));
    }
    QFile::remove(path);
    if (!QFile::rename(temp, path)) {
        QFile::remove(temp);
        throw AppError(QStringLiteral("备份失败：无法写入 %1").arg(path));
    }
}

void Validate(const QString& path)
{
    const QString refused = QStringLiteral("%1 不是本程序的数据备份文件，未做恢复。").arg(QFileInfo(path).fileName());
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || !file.read(16).startsWith("SQLite format 3"))
        throw AppError(refused);
    file.close();
    const QString name = QStringLiteral("restore-check-") + QUuid::createUuid().toString(QUuid::Id128);
    bool ok = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        if (db.open()) {
            QSqlQuery check(db);
            ok = check.exec(QStringLiteral("PRAGMA integrity_check")) && check.next() &&
                 check.value(0).toString() == QLatin1String("ok");
            check.finish();
            try {
                ok = ok && Schema::PresentTables(db).size() == Schema::TableNames().size();
            } catch (const AppError&) {
                ok = false;
            }
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    if (!ok)
        throw AppError(refused);
}

void Restore(const QString& path)
{
    Validate(path);
    const QString folder = BackupFolder();
    const QDateTime now = Seam::Current().Now();
    Backup(QDir(folder).filePath(QStringLiteral("DB-恢复前-%1.db").arg(now.toString(QStringLiteral("yyyyMMdd-HHmmss")))));
    const QString target = DM->DbPath();
    const QString incoming = target + QStringLiteral(".restore");
    QFile::remove(incoming);
    if (!QFile::copy(path, incoming))
        throw AppError(QStringLiteral("恢复失败：无法复制 %1").arg(path));
    DM->CloseDB();
    // The current file steps aside first and comes back if the new one cannot take its place.
    QString failure;
    const QString old = target + QStringLiteral(".old");
    QFile::remove(old);
    if (!QFile::rename(target, old)) {
        failure = QStringLiteral("恢复失败：无法替换 %1").arg(target);
    } else if (!QFile::rename(incoming, target)) {
        QFile::rename(old, target);
        failure = QStringLiteral("恢复失败：无法替换 %1").arg(target);
    } else {
        QFile::remove(old);
        QFile::remove(target + QStringLiteral("-wal"));
        QFile::remove(target + QStringLiteral("-shm"));
    }
    QFile::remove(incoming);
    DM->OpenDB();
    if (!failure.isEmpty())
        throw AppError(failure);
}

} // namespace DataMaintenance
