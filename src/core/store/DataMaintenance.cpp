#include "DataMaintenance.h"

#include "AppError.h"
#include "AppPaths.h"
#include "AtomicFile.h"
#include "CodeHolds.h"
#include "Database.h"
#include "DbCopy.h"
#include "DbTransaction.h"
#include "Messages.h"
#include "Schema.h"
#include "ScopedConnection.h"
#include "Seam.h"
#include "SqlDialect.h"
#include "SqliteFile.h"
#include "UnrecordedPrints.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>
#include <QUuid>

namespace DataMaintenance {

std::pair<QDate, QDate> defaultRange(const QDate& today) {
    const QDate monthStart(today.year(), today.month(), 1);
    return {monthStart.addMonths(-3), monthStart.addDays(-1)};
}

void clearBills(const QDate& from, const QDate& to) {
    Database::instance()->exec(QStringLiteral("delete from Bills where PrintTime >= ? and PrintTime < ?"),
                               {from.toString(Qt::ISODate), to.addDays(1).toString(Qt::ISODate)});
}

void clearAllBills() {
    Database::instance()->exec(QStringLiteral("delete from Bills"));
}

void clearLinks(const QString& type) {
    Database::instance()->exec(QStringLiteral("delete from Links where Type=?"), {type});
}

void initialize() {
    DbTransaction tx(Database::instance()->connection());
    Database::instance()->exec(QStringLiteral("delete from Bills"));
    Database::instance()->exec(QStringLiteral("delete from Links"));
    tx.commit();
}

QString backupFolder() {
    return AppPaths::filePath(QStringLiteral("数据备份"));
}

void makeBackupFolder() {
    if (!AppPaths::makeDir(backupFolder()))
        throw AppError(QStringLiteral("无法创建备份文件夹 %1").arg(backupFolder()));
}

QString proposedBackupName(const QDate& today) {
    return QStringLiteral("DB-%1.db").arg(today.toString(QStringLiteral("yyyyMMdd")));
}

namespace {

// A shared database is backed up into the same file format as a station's own: a new
// SQLite file with the tables, filled from one snapshot of the shared data.
void writeSharedBackup(const QString& file) {
    ScopedConnection backup(QStringLiteral("backup"));
    QSqlDatabase target = backup.openSqlite(file);
    // One snapshot of the shared data, however long the copy takes.
    DbTransaction snapshot(Database::instance()->connection());
    Database::instance()->exec(QStringLiteral("set transaction isolation level repeatable read, read only"));
    DbTransaction tx(target);
    Schema::create(target);
    DbCopy::copyRows(Database::instance()->connection(), target);
    tx.commit();
    snapshot.commit();
}

// The backup's rows replace the data in use, in one transaction of the live connection
// (other programs on the same data wait, then go on with the restored data; a program
// killed during it keeps the old data). What the replaced data has spent stays spent.
void replaceData(const QString& file) {
    ScopedConnection restore(QStringLiteral("restore"));
    const QSqlDatabase source = restore.openSqlite(file, true);
    QSqlDatabase live = Database::instance()->connection();
    DbTransaction tx(live);
    // Stations drawing or marking numbers meanwhile wait for the restore.
    if (SqlDialect::isPostgres(live))
        Database::instance()->exec(QStringLiteral("lock table CODES, Bills, CodeHolds in exclusive mode"));
    QHash<QString, QStringList> spent; // flag -> numbers used ('Y') or discarded ('E')
    QSqlQuery q = Database::instance()->query(QStringLiteral(
        "select CODE, FLAG from CODES where FLAG in ('Y', 'E') and trim(coalesce(CODE, ''))<>''"));
    while (q.next())
        spent[q.value(1).toString()] << q.value(0).toString();
    q.finish();
    const QList<CodeHolds::HeldNumber> holds = CodeHolds::runningHolds(live);
    DbCopy::addMissingColumns(source, live);
    DbCopy::deleteRows(live);
    // The holds of the backup's time are no one's now.
    DbCopy::copyRows(source, live, {QStringLiteral("CodeHolds")});
    const QString now = Database::dateTimeText(Seam::current().now());
    for (auto it = spent.cbegin(); it != spent.cend(); ++it)
        for (qsizetype at = 0; at < it->size(); at += Database::ListSlice) {
            const QStringList slice = it->mid(at, Database::ListSlice);
            QVariantList binds{it.key(), now};
            for (const QString& code : slice)
                binds << code;
            Database::repeat(
                live,
                QStringLiteral(
                    "update CODES set FLAG=?, \"UPDATE\"=? where FLAG in ('N', 'A') and CODE in (%1)")
                    .arg(Database::marks(slice.size())),
                binds);
        }
    CodeHolds::keep(live, holds);
    tx.commit();
}

} // namespace

void backup(const QString& path) {
    if (Database::instance()->isLiveFile(path))
        throw AppError(QStringLiteral("不能备份到正在使用的数据库文件 %1，请另选一个文件。").arg(path));
    if (QFileInfo(path).absolutePath() == QFileInfo(backupFolder()).absoluteFilePath())
        makeBackupFolder();
    // VACUUM INTO writes a consistent snapshot into a new file; the target is replaced
    // only when the copy is whole.
    const QString temp = QFileInfo(path).absolutePath() + QStringLiteral("/.corvane-backup-") +
                         QUuid::createUuid().toString(QUuid::Id128) + QStringLiteral(".db");
    try {
        if (SqlDialect::isPostgres(Database::instance()->connection()))
            writeSharedBackup(temp);
        else
            Database::instance()->exec(QStringLiteral("VACUUM INTO ?"), {temp});
    } catch (const AppError& e) {
        QFile::remove(temp);
        throw AppError(QStringLiteral("备份失败：%1").arg(e.text()));
    }
    // A backup holds every customer of the shop (of every station on a shared database).
    if (!AppPaths::restrict(temp) || !AtomicFile::replace(temp, path)) {
        QFile::remove(temp);
        throw AppError(QStringLiteral("备份失败：无法写入 %1").arg(path));
    }
}

void validate(const QString& path) {
    const QString name = QFileInfo(path).fileName();
    if (Database::instance() && Database::instance()->isLiveFile(path))
        throw AppError(
            QStringLiteral("%1 是正在使用的数据库文件，不能从它恢复。请选择“数据备份”文件夹中的备份文件。")
                .arg(path));
    const QString refused = QStringLiteral("%1 不是本程序的数据备份文件，未做恢复。").arg(name);
    const SqliteFile::Header header = SqliteFile::readHeader(path);
    if (!header.sqlite)
        throw AppError(refused);
    if (header.writeVersion < 1 || header.writeVersion > 2 || header.readVersion < 1 ||
        header.readVersion > 2)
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
                sound = sound && !Schema::presentTables(db).isEmpty();
                if (sound)
                    missing = Schema::missingColumns(db);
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
        throw AppError(QStringLiteral("%1 缺少本程序需要的数据，未做恢复：\n%2")
                           .arg(name, missing.join(QLatin1Char('\n'))));
}

int printedSince(const QString& path) {
    QVariant newest;
    {
        ScopedConnection backup(QStringLiteral("backup-age"));
        QSqlQuery q =
            Database::run(backup.openSqlite(path, true), QStringLiteral("select max(PrintTime) from Bills"));
        newest = q.next() ? q.value(0) : QVariant();
    }
    // A backup without history: every printed row is newer ("0" sorts before any date).
    const QString after = newest.isNull() ? QStringLiteral("0") : newest.toString();
    return Database::instance()
        ->scalar(QStringLiteral("select count(*) from Bills where PrintTime > ?"), {after})
        .toInt();
}

bool restore(const QString& path, bool dropNewerPrints) {
    validate(path);
    if (const int newer = printedSince(path);
        newer > 0 && !dropNewerPrints &&
        !askYesNo(
            QStringLiteral(
                "备份之后又打印了 %1 张快递单，恢复后这些打印历史将不存在，单号仍标为已使用。是否继续？")
                .arg(newer),
            Answer::No))
        return false;
    const QString folder = backupFolder();
    makeBackupFolder();
    const QDateTime now = Seam::current().now();
    backup(QDir(folder).filePath(
        QStringLiteral("DB-恢复前-%1.db").arg(now.toString(QStringLiteral("yyyyMMdd-HHmmss")))));
    try {
        replaceData(path);
    } catch (const AppError& e) {
        throw AppError(QStringLiteral("恢复失败，数据未改变：%1").arg(e.text()));
    }
    // The data is replaced from here on: what follows failing is said, the restore stands.
    try {
        Database::instance()->prepare();
        // Numbers held when the backup was taken belong to no running program now.
        CodeHolds::releaseOrphans(Database::instance()->connection(), true, UnrecordedPrints::codesOnPaper());
    } catch (const AppError& e) {
        showWarning(QStringLiteral("数据已恢复，但备份时被占用的单号没能放回单号池：%1").arg(e.text()));
    }
    return true;
}

} // namespace DataMaintenance
