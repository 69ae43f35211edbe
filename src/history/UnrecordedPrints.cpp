/*
 * Holds prints whose history could not be written, one JSON file per print, each tagged with the
 * database it belongs to, and writes them into that database later. Keep writes a file atomically,
 * with a name that starts with the UTC time. KeptPrints reads back the matching files in name
 * order, so the oldest come first. RecordKept marks each file's numbers as used and inserts its
 * rows in one transaction per file, then deletes the file. Waiting counts the same files without
 * touching the database.
 */
#include "UnrecordedPrints.h"

#include "AppError.h"
#include "AppPaths.h"
#include "AtomicFile.h"
#include "DbSettings.h"
#include "DbTransaction.h"
#include "TComDoc.h"
#include "TDM.h"
#include "TableInserter.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUuid>

namespace UnrecordedPrints {

namespace {

QString Folder() { return AppPaths::FilePath(QStringLiteral("unrecorded")); }

QString DatabaseInUse()
{
    const DbSettings settings = DbSettings::Current();
    // Every SQLite database is tagged "local", so all of them share one tag.
    return settings.IsPostgres() ? settings.Url() : QStringLiteral("local");
}

struct Kept {
    QString path;
    QStringList codes;
    QList<QVariantMap> bills;
};

// The kept prints of the database in use, oldest first. A file this program cannot read is
// left alone and never counted: it may hold a print, so it is not removed.
QList<Kept> KeptPrints()
{
    QList<Kept> prints;
    const QDir dir(Folder());
    for (const QString& name : dir.entryList({QStringLiteral("*.json")}, QDir::Files, QDir::Name)) {
        QFile file(dir.filePath(name));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        // Text that is not JSON gives an empty object, which has no tag.
        const QJsonObject o = QJsonDocument::fromJson(file.readAll()).object();
        if (o.value(QStringLiteral("database")).toString() != DatabaseInUse())
            continue;
        Kept kept{file.fileName(), {}, {}};
        for (const QJsonValue& code : o.value(QStringLiteral("codes")).toArray())
            kept.codes << code.toString();
        for (const QJsonValue& bill : o.value(QStringLiteral("bills")).toArray())
            if (const QVariantMap row = bill.toObject().toVariantMap(); !row.isEmpty())
                kept.bills << row;
        prints << kept;
    }
    return prints;
}

// A cut-off commit may have gone through: the first waybill is then in the history
// already, with its number, or with its print time and receiver when it has none.
bool AlreadyRecorded(QSqlDatabase db, const QVariantMap& first)
{
    const QString number = first.value(QStringLiteral("BillNo")).toString();
    if (!number.isEmpty())
        return TDM::Run(db, QStringLiteral("select 1 from Bills where BillNo=? and PrintTime=?"),
                        {number, first.value(QStringLiteral("PrintTime"))})
            .next();
    return TDM::Run(db, QStringLiteral("select 1 from Bills where PrintTime=? and ModelID=? and coalesce(R_Man, '')=?"),
                    {first.value(QStringLiteral("PrintTime")), first.value(QStringLiteral("ModelID")),
                     first.value(QStringLiteral("R_Man")).toString()})
        .next();
}

} // namespace

void Keep(const QStringList& codes, const QList<QVariantMap>& bills)
{
    // With nothing to keep, no file is written.
    if (codes.isEmpty() && bills.isEmpty())
        return;
    if (!QDir().mkpath(Folder()))
        throw AppError(QStringLiteral("无法创建文件夹 %1").arg(Folder()));
    QJsonArray rows;
    for (const QVariantMap& bill : bills)
        rows << QJsonObject::fromVariantMap(bill);
    const QJsonObject o{{QStringLiteral("database"), DatabaseInUse()},
                        {QStringLiteral("codes"), QJsonArray::fromStringList(codes)},
                        {QStringLiteral("bills"), rows}};
    // The millisecond UTC time makes name order match time order; the UUID keeps two prints
    // written in the same millisecond apart.
    const QString name = QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd-HHmmsszzz-")) +
                         QUuid::createUuid().toString(QUuid::Id128) + QStringLiteral(".json");
    AtomicFile::Write(QDir(Folder()).filePath(name), [&o](const QString& temp) {
        QFile file(temp);
        return file.open(QIODevice::WriteOnly) && file.write(QJsonDocument(o).toJson()) >= 0 && file.flush();
    });
}

int RecordKept(QSqlDatabase db)
{
    int recorded = 0;
    for (const Kept& kept : KeptPrints()) {
        DbTransaction tx(db);
        TComDoc::SetFlags(db, kept.codes, QStringLiteral("Y"));
        // Only the first row is looked up. A file's rows are inserted in one transaction, so
        // either all of them are in the history or none.
        if (!kept.bills.isEmpty() && !AlreadyRecorded(db, kept.bills.first())) {
            // The columns come from the first row's keys: a later row lacking one gives an empty
            // QVariant, and a key that only later rows have is never written.
            TableInserter bills(db, QStringLiteral("Bills"), kept.bills.first().keys());
            for (const QVariantMap& bill : kept.bills) {
                QVariantList values;
                for (const QString& column : bills.Columns())
                    values << bill.value(column);
                bills.Insert(values);
            }
        }
        // The file is removed only after the commit. A failure throws out of the loop and leaves
        // this file and every later one in place. A file whose removal fails is read again next
        // time, and AlreadyRecorded then skips its rows.
        tx.Commit();
        QFile::remove(kept.path);
        // The larger of the two counts is added, so a print of 3 numbers and 3 rows counts as 3
        // waybills, not 6.
        recorded += std::max(kept.codes.size(), kept.bills.size());
    }
    return recorded;
}

int Waiting()
{
    int waiting = 0;
    for (const Kept& kept : KeptPrints())
        waiting += std::max(kept.codes.size(), kept.bills.size());
    return waiting;
}

} // namespace UnrecordedPrints
