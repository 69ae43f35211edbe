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

QString LockFolder() {
    return AppPaths::FilePath(QStringLiteral("locks"));
}

QString LockFile(const QString& holder) {
    return QDir(LockFolder()).filePath(holder + QStringLiteral(".lock"));
}

// One holder per data directory this program works on; its lock file, once claimed, stays
// open (and locked) until the holder ends, or the program, when the system releases it.
struct Holder {
    QString name;
    std::optional<FileLock> lock;
};

std::map<QString, Holder>& Holders() {
    static std::map<QString, Holder> holders;
    return holders;
}

QString SelfName() {
    const auto it = Holders().find(AppPaths::DataDir());
    return it == Holders().end() ? QString() : it->second.name;
}

QString Now() {
    return Database::DateTimeText(Seam::Current().Now());
}

} // namespace

QString Self() {
    Holder& self = Holders()[AppPaths::DataDir()];
    if (self.name.isEmpty())
        self.name = QUuid::createUuid().toString(QUuid::Id128);
    return self.name;
}

void Claim() {
    const QString name = Self();
    Holder& self = Holders()[AppPaths::DataDir()];
    if (self.lock)
        return;
    if (!AppPaths::MakeDir(LockFolder()))
        throw AppError(QStringLiteral("无法创建文件夹 %1（数据目录不可写）").arg(LockFolder()));
    FileLock lock;
    if (!lock.Take(LockFile(name)))
        throw AppError(QStringLiteral("无法创建锁文件 %1（数据目录不可写）").arg(LockFile(name)));
    self.lock.emplace(std::move(lock));
}

void End(QSqlDatabase db) {
    const auto it = Holders().find(AppPaths::DataDir());
    if (it == Holders().end())
        return;
    if (it->second.lock) {
        // Numbers still held are given back at the next start, which needs the file to tell
        // that this program ended.
        if (Database::Run(db, QStringLiteral("select 1 from CodeHolds where Holder=? limit 1"),
                          {it->second.name})
                .next())
            return;
        QFile::remove(LockFile(it->second.name));
    }
    Holders().erase(it);
}

void RemoveStaleLocks() {
    const QDir folder(LockFolder());
    const QDateTime settled = QDateTime::currentDateTime().addSecs(-60);
    for (const QFileInfo& file : folder.entryInfoList({QStringLiteral("*.lock")}, QDir::Files))
        if (file.completeBaseName() != SelfName() && file.lastModified() < settled &&
            !FileLock::Held(file.filePath()))
            QFile::remove(file.filePath());
}

QString SessionName() {
    return QStringLiteral("corvane-") + Self();
}

namespace {
// Whether a station of that holder is connected to the shared database now.
bool Connected(QSqlDatabase db, const QString& holder) {
    return !SqlDialect::IsPostgres(db) ||
           Database::Run(db, QStringLiteral("select 1 from pg_stat_activity where application_name=?"),
                         {QStringLiteral("corvane-") + holder})
               .next();
}
} // namespace

bool Alive(QSqlDatabase db, const QString& holder) {
    if (SelfName() == holder)
        return true;
    if (const QString file = LockFile(holder); QFileInfo::exists(file))
        return FileLock::Held(file);
    // Another station's holder on a shared database. Its connection may be gone only for
    // a moment (a server restart, the network): only that station can tell that it ended,
    // by its own lock file, and gives the numbers back at its next start.
    return SqlDialect::IsPostgres(db);
}

void Hold(QSqlDatabase db, const QStringList& codes) {
    if (codes.isEmpty())
        return;
    Claim();
    const QString self = Self();
    const QString now = Now();
    for (qsizetype at = 0; at < codes.size(); at += Database::ListSlice) {
        const QStringList slice = codes.mid(at, Database::ListSlice);
        QStringList rows;
        QVariantList binds;
        for (const QString& code : slice) {
            rows << QLatin1Char('(') + Database::Marks(3) + QLatin1Char(')');
            binds << code << self << now;
        }
        Database::Repeat(
            db,
            QStringLiteral("insert into CodeHolds (CODE, Holder, HeldAt) values %1 on conflict (CODE) do "
                           "update set Holder=excluded.Holder, HeldAt=excluded.HeldAt")
                .arg(rows.join(QLatin1Char(','))),
            binds);
    }
}

void Forget(QSqlDatabase db, const QStringList& codes) {
    for (qsizetype at = 0; at < codes.size(); at += Database::ListSlice) {
        const QStringList slice = codes.mid(at, Database::ListSlice);
        Database::Repeat(
            db, QStringLiteral("delete from CodeHolds where CODE in (%1)").arg(Database::Marks(slice.size())),
            QVariantList(slice.cbegin(), slice.cend()));
    }
}

QList<HeldNumber> RunningHolds(QSqlDatabase db) {
    const QString self = SelfName();
    QList<HeldNumber> holds;
    QHash<QString, bool> running;
    QSqlQuery q = Database::Run(
        db, QStringLiteral("select h.CODE, h.Holder, h.HeldAt from CodeHolds h join CODES c on c.CODE=h.CODE "
                           "where c.FLAG='A'"));
    while (q.next()) {
        const QString holder = q.value(1).toString();
        if (holder == self)
            continue;
        if (!running.contains(holder))
            running.insert(holder, Alive(db, holder) && Connected(db, holder));
        if (running.value(holder))
            holds.append({q.value(0).toString(), holder, q.value(2).toString()});
    }
    return holds;
}

void Keep(QSqlDatabase db, const QList<HeldNumber>& holds) {
    for (const HeldNumber& h : holds) {
        Database::Repeat(
            db,
            QStringLiteral(
                "insert into CodeHolds (CODE, Holder, HeldAt) values (?, ?, ?) on conflict (CODE) do "
                "update set Holder=excluded.Holder, HeldAt=excluded.HeldAt"),
            {h.code, h.holder, h.heldAt});
        Database::Repeat(db, QStringLiteral("update CODES set FLAG='A' where FLAG='N' and CODE=?"), {h.code});
    }
}

int ReleaseOrphans(QSqlDatabase db, bool restored, const QSet<QString>& onPaper) {
    const QString self = SelfName();
    DbTransaction tx(db);
    QStringList ended;
    QSqlQuery holders = Database::Run(db, QStringLiteral("select distinct Holder from CodeHolds"));
    while (holders.next()) {
        const QString holder = holders.value(0).toString();
        if (holder == self ? restored : (!Alive(db, holder) || (restored && !Connected(db, holder))))
            ended << holder;
    }
    holders.finish();
    int released = 0;
    for (const QString& holder : ended) {
        QSqlQuery q =
            Database::Run(db,
                          QStringLiteral("update CODES set FLAG='N', \"UPDATE\"=? where FLAG='A' and "
                                         "CODE in (select CODE from CodeHolds where Holder=?)"),
                          {Now(), holder});
        released += q.numRowsAffected();
        Database::Run(db, QStringLiteral("delete from CodeHolds where Holder=?"), {holder});
    }
    QSqlQuery unclaimed =
        Database::Run(db,
                      QStringLiteral("update CODES set FLAG='N', \"UPDATE\"=? where FLAG='A' and "
                                     "(CODE is null or CODE not in (select CODE from CodeHolds))"),
                      {Now()});
    released += unclaimed.numRowsAffected();
    // Numbers on paper are held by this program until their record is written, whoever
    // drew them and whatever a restore brought back: none of them may be free.
    const QStringList kept(onPaper.cbegin(), onPaper.cend());
    for (qsizetype at = 0; at < kept.size(); at += Database::ListSlice) {
        const QStringList slice = kept.mid(at, Database::ListSlice);
        QVariantList binds{Now()};
        for (const QString& code : slice)
            binds << code;
        released -=
            Database::Repeat(
                db,
                QStringLiteral("update CODES set FLAG='A', \"UPDATE\"=? where FLAG='N' and CODE in (%1)")
                    .arg(Database::Marks(slice.size())),
                binds)
                .numRowsAffected();
    }
    Hold(db, kept);
    tx.Commit();
    for (const QString& holder : ended)
        if (holder != self)
            QFile::remove(LockFile(holder));
    return std::max(0, released);
}

} // namespace CodeHolds
