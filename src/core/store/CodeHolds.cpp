/*
 * Records which running program holds each number drawn from the pool, and tells running holders
 * from ended ones by lock files in the data directory's "locks" folder. Holder state is one
 * process-wide map keyed by data directory: self makes a UUID name, claim opens and locks that
 * name's file, and end drops both once no CodeHolds row names the holder. hold, forget and keep
 * write CodeHolds rows inside the caller's transaction. runningHolds gathers the live holds of
 * other holders before a restore, and releaseOrphans, in its own transaction, sets 'A' back to 'N'
 * for ended or unclaimed holds while keeping numbers on paper. On PostgreSQL a holder also counts
 * as connected only while pg_stat_activity shows its session name.
 */
#include "CodeHolds.h"

#include "AppError.h"
#include "AppPaths.h"
#include "Database.h"
#include "DbTransaction.h"
#include "FileLock.h"
#include "Seam.h"
#include "SqlDialect.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>

#include <map>
#include <optional>

namespace CodeHolds {

namespace {

QString lockFolder() {
    return AppPaths::filePath(QStringLiteral("locks"));
}

QString lockFile(const QString& holder) {
    return QDir(lockFolder()).filePath(holder + QStringLiteral(".lock"));
}

// One holder per data directory this program works on; its lock file, once claimed, stays
// open (and locked) until the holder ends, or the program, when the system releases it.
struct Holder {
    QString name;
    std::optional<FileLock> lock;
};

std::map<QString, Holder>& holders() {
    // A function-local static, built on first use and shared by every call in the process; keying
    // by data directory gives each directory its own holder name and lock.
    static std::map<QString, Holder> holders;
    return holders;
}

QString selfName() {
    // Unlike self, this never creates an entry: it answers empty while this program has no holder
    // on the current directory.
    const auto it = holders().find(AppPaths::dataDir());
    return it == holders().end() ? QString() : it->second.name;
}

QString now() {
    return Database::dateTimeText(Seam::current().now());
}

} // namespace

QString self() {
    // operator[] creates the entry on first use; the name is made once and kept until end erases
    // the entry.
    Holder& self = holders()[AppPaths::dataDir()];
    if (self.name.isEmpty())
        self.name = QUuid::createUuid().toString(QUuid::Id128);
    return self.name;
}

void claim() {
    // Calling self first ensures the entry and its name exist before the lock file is named after
    // it.
    const QString name = self();
    Holder& self = holders()[AppPaths::dataDir()];
    // A lock already taken makes repeated claims a no-op.
    if (self.lock)
        return;
    if (!AppPaths::makeDir(lockFolder()))
        throw AppError(QStringLiteral("无法创建文件夹 %1（数据目录不可写）").arg(lockFolder()));
    FileLock lock;
    // Both failures throw before anything is stored, so the holder stays unlocked and a later
    // claim tries again.
    if (!lock.take(lockFile(name)))
        throw AppError(QStringLiteral("无法创建锁文件 %1（数据目录不可写）").arg(lockFile(name)));
    // The FileLock moves into the map, so the file stays open and locked as long as the entry
    // lives.
    self.lock.emplace(std::move(lock));
}

void end(QSqlDatabase db) {
    const auto it = holders().find(AppPaths::dataDir());
    if (it == holders().end())
        return;
    // While a CodeHolds row still names this holder, the function returns early, keeping both the
    // file and the map entry, so the lock stays held.
    if (it->second.lock) {
        // Numbers still held are given back at the next start, which needs the file to tell
        // that this program ended.
        if (Database::run(db, QStringLiteral("select 1 from CodeHolds where Holder=? limit 1"),
                          {it->second.name})
                .next())
            return;
        QFile::remove(lockFile(it->second.name));
    }
    // Erasing the entry makes the next self() create a fresh name.
    holders().erase(it);
}

void removeStaleLocks() {
    const QDir folder(lockFolder());
    // Only files last modified more than 60 seconds ago are removed, and never this program's own
    // file or a file whose lock is still held.
    const QDateTime settled = QDateTime::currentDateTime().addSecs(-60);
    for (const QFileInfo& file : folder.entryInfoList({QStringLiteral("*.lock")}, QDir::Files))
        if (file.completeBaseName() != selfName() && file.lastModified() < settled &&
            !FileLock::held(file.filePath()))
            QFile::remove(file.filePath());
}

QString sessionName() {
    // The "corvane-" prefix must match the one connected() looks up in pg_stat_activity.
    return QStringLiteral("corvane-") + self();
}

namespace {
// Whether a station of that holder is connected to the shared database now.
bool connected(QSqlDatabase db, const QString& holder) {
    // On any other database this is always true, so it only narrows the answer on a shared
    // PostgreSQL database.
    return !SqlDialect::isPostgres(db) ||
           Database::run(db, QStringLiteral("select 1 from pg_stat_activity where application_name=?"),
                         {QStringLiteral("corvane-") + holder})
               .next();
}
} // namespace

bool alive(QSqlDatabase db, const QString& holder) {
    // Order of tests: this program's own holder is alive; a lock file in this directory decides by
    // whether it is locked; with no file, only PostgreSQL counts the holder alive, so on a local
    // database a holder without a file has ended.
    if (selfName() == holder)
        return true;
    if (const QString file = lockFile(holder); QFileInfo::exists(file))
        return FileLock::held(file);
    // Another station's holder on a shared database. Its connection may be gone only for
    // a moment (a server restart, the network): only that station can tell that it ended,
    // by its own lock file, and gives the numbers back at its next start.
    return SqlDialect::isPostgres(db);
}

void hold(QSqlDatabase db, const QStringList& codes) {
    if (codes.isEmpty())
        return;
    // Claiming before the insert means the lock file exists before any row names this holder.
    claim();
    const QString station = self();
    const QString stamp = now();
    for (qsizetype at = 0; at < codes.size(); at += Database::ListSlice) {
        const QStringList slice = codes.mid(at, Database::ListSlice);
        QStringList rows;
        QVariantList binds;
        for (const QString& code : slice) {
            // Each statement carries up to ListSlice rows of three binds; two codes give
            // "(?,?,?),(?,?,?)" with six binds. On conflict the existing hold of that code is
            // taken over with the new holder and time.
            rows << QLatin1Char('(') + Database::marks(3) + QLatin1Char(')');
            binds << code << station << stamp;
        }
        Database::repeat(
            db,
            QStringLiteral("insert into CodeHolds (CODE, Holder, HeldAt) values %1 on conflict (CODE) do "
                           "update set Holder=excluded.Holder, HeldAt=excluded.HeldAt")
                .arg(rows.join(QLatin1Char(','))),
            binds);
    }
}

void forget(QSqlDatabase db, const QStringList& codes) {
    // An empty list runs no statement; no claim is made, since removing rows needs no lock.
    for (qsizetype at = 0; at < codes.size(); at += Database::ListSlice) {
        const QStringList slice = codes.mid(at, Database::ListSlice);
        Database::repeat(
            db, QStringLiteral("delete from CodeHolds where CODE in (%1)").arg(Database::marks(slice.size())),
            QVariantList(slice.cbegin(), slice.cend()));
    }
}

QList<HeldNumber> runningHolds(QSqlDatabase db) {
    const QString self = selfName();
    QList<HeldNumber> holds;
    QHash<QString, bool> running;
    QSqlQuery q = Database::run(
        db, QStringLiteral("select h.CODE, h.Holder, h.HeldAt from CodeHolds h join CODES c on c.CODE=h.CODE "
                           "where c.FLAG='A'"));
    while (q.next()) {
        const QString holder = q.value(1).toString();
        if (holder == self)
            continue;
        if (!running.contains(holder))
            running.insert(holder, alive(db, holder) && connected(db, holder));
        if (running.value(holder))
            holds.append({q.value(0).toString(), holder, q.value(2).toString()});
    }
    return holds;
}

void keep(QSqlDatabase db, const QList<HeldNumber>& holds) {
    for (const HeldNumber& h : holds) {
        Database::repeat(
            db,
            QStringLiteral(
                "insert into CodeHolds (CODE, Holder, HeldAt) values (?, ?, ?) on conflict (CODE) do "
                "update set Holder=excluded.Holder, HeldAt=excluded.HeldAt"),
            {h.code, h.holder, h.heldAt});
        // Only a number back at 'N' returns to 'A'; a number already 'A' or 'Y' in the restored
        // data keeps its flag.
        Database::repeat(db, QStringLiteral("update CODES set FLAG='A' where FLAG='N' and CODE=?"), {h.code});
    }
}

int releaseOrphans(QSqlDatabase db, bool restored, const QSet<QString>& onPaper) {
    const QString self = selfName();
    DbTransaction tx(db);
    QStringList ended;
    QSqlQuery holders = Database::run(db, QStringLiteral("select distinct Holder from CodeHolds"));
    while (holders.next()) {
        const QString holder = holders.value(0).toString();
        // This program's own holder counts as ended only after a restore; any other holder when it
        // is not alive, or after a restore when it is not connected (always connected off
        // PostgreSQL, so there only alive counts).
        if (holder == self ? restored : (!alive(db, holder) || (restored && !connected(db, holder))))
            ended << holder;
    }
    // Releases the select's result before the updates that follow on the same connection.
    holders.finish();
    int released = 0;
    for (const QString& holder : ended) {
        QSqlQuery q =
            Database::run(db,
                          QStringLiteral("update CODES set FLAG='N', \"UPDATE\"=? where FLAG='A' and "
                                         "CODE in (select CODE from CodeHolds where Holder=?)"),
                          {now(), holder});
        released += q.numRowsAffected();
        Database::run(db, QStringLiteral("delete from CodeHolds where Holder=?"), {holder});
    }
    QSqlQuery unclaimed =
        Database::run(db,
                      QStringLiteral("update CODES set FLAG='N', \"UPDATE\"=? where FLAG='A' and "
                                     "(CODE is null or CODE not in (select CODE from CodeHolds))"),
                      {now()});
    // After the ended holders go, any 'A' number with no CodeHolds row, including a null CODE, is
    // freed as well.
    released += unclaimed.numRowsAffected();
    // Numbers on paper are held by this program until their record is written, whoever
    // drew them and whatever a restore brought back: none of them may be free.
    const QStringList kept(onPaper.cbegin(), onPaper.cend());
    for (qsizetype at = 0; at < kept.size(); at += Database::ListSlice) {
        const QStringList slice = kept.mid(at, Database::ListSlice);
        QVariantList binds{now()};
        for (const QString& code : slice)
            binds << code;
        released -=
            Database::repeat(
                db,
                QStringLiteral("update CODES set FLAG='A', \"UPDATE\"=? where FLAG='N' and CODE in (%1)")
                    .arg(Database::marks(slice.size())),
                binds)
                .numRowsAffected();
    }
    hold(db, kept);
    tx.commit();
    // Lock files are removed only after commit, and this program's own file is never removed here.
    for (const QString& holder : ended)
        if (holder != self)
            QFile::remove(lockFile(holder));
    // The subtraction can go below zero when numbers on paper were already 'N' before this call;
    // the answer is clamped to 0.
    return std::max(0, released);
}

} // namespace CodeHolds
