#include "UnrecordedPrints.h"

#include "AppError.h"
#include "AppPaths.h"
#include "AtomicFile.h"
#include "CodeHolds.h"
#include "Database.h"
#include "DbSettings.h"
#include "DbTransaction.h"
#include "HistoryRows.h"
#include "NumberPool.h"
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

// Kept prints end in ".json"; a job being drawn in ".drawing", one handed to the printer
// in ".printing".
const QString KeptSuffix = QStringLiteral(".json");
const QString DrawingSuffix = QStringLiteral(".drawing");
const QString PrintingSuffix = QStringLiteral(".printing");

QString Folder() {
    return AppPaths::FilePath(QStringLiteral("unrecorded"));
}

QString DatabaseInUse() {
    const DbSettings settings = DbSettings::Current();
    return settings.IsPostgres() ? settings.Url() : QStringLiteral("local");
}

QString NewName() {
    return QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd-HHmmsszzz-")) +
           QUuid::createUuid().toString(QUuid::Id128);
}

void Write(const QString& path, const QStringList& codes, const QList<QVariantMap>& bills) {
    if (!AppPaths::MakeDir(Folder()))
        throw AppError(QStringLiteral("无法创建文件夹 %1").arg(Folder()));
    QJsonArray rows;
    for (const QVariantMap& bill : bills)
        rows << QJsonObject::fromVariantMap(bill);
    const QJsonObject o{{QStringLiteral("database"), DatabaseInUse()},
                        {QStringLiteral("holder"), CodeHolds::Self()},
                        {QStringLiteral("codes"), QJsonArray::fromStringList(codes)},
                        {QStringLiteral("bills"), rows}};
    AtomicFile::Write(
        path,
        [&o](const QString& temp) {
            QFile file(temp);
            return file.open(QIODevice::WriteOnly) &&
                   file.write(QJsonDocument(o).toJson(QJsonDocument::Compact)) >= 0 && file.flush();
        },
        AppPaths::FileMode());
}

struct Kept {
    QString path;
    QString holder;
    QStringList codes;
    QList<QVariantMap> bills;
};

enum class State { Kept, Drawing, Printing };

// The prints of the database in use in that state, oldest first. A file this program cannot
// read is left alone and never counted: it may hold a print, so it is not removed.
QList<Kept> Files(State state) {
    const QString suffix = state == State::Kept      ? KeptSuffix
                           : state == State::Drawing ? DrawingSuffix
                                                     : PrintingSuffix;
    QList<Kept> prints;
    const QDir dir(Folder());
    for (const QString& name : dir.entryList({QLatin1Char('*') + suffix}, QDir::Files, QDir::Name)) {
        QFile file(dir.filePath(name));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QJsonObject o = QJsonDocument::fromJson(file.readAll()).object();
        if (o.value(QStringLiteral("database")).toString() != DatabaseInUse())
            continue;
        Kept kept{file.fileName(), o.value(QStringLiteral("holder")).toString(), {}, {}};
        for (const QJsonValue& code : o.value(QStringLiteral("codes")).toArray())
            kept.codes << code.toString();
        for (const QJsonValue& bill : o.value(QStringLiteral("bills")).toArray())
            if (const QVariantMap row = bill.toObject().toVariantMap(); !row.isEmpty())
                kept.bills << row;
        prints << kept;
    }
    return prints;
}

// Whether the program that wrote a job is gone (then nobody else will finish it).
bool Ended(QSqlDatabase db, const Kept& job) {
    return !job.holder.isEmpty() && !CodeHolds::Alive(db, job.holder);
}

// What waits to be recorded: the kept prints and the printed jobs of programs that ended.
QList<Kept> Waiting(QSqlDatabase db) {
    QList<Kept> waiting = Files(State::Kept);
    for (const Kept& job : Files(State::Printing))
        if (Ended(db, job))
            waiting << job;
    return waiting;
}

// A cut-off commit may have gone through: the first waybill is then in the history
// already, with its number, or with its print time and receiver when it has none.
bool AlreadyRecorded(QSqlDatabase db, const QVariantMap& first) {
    const QString number = first.value(QStringLiteral("BillNo")).toString();
    if (!number.isEmpty())
        return HistoryRows::HasNumberPrint(db, number, first.value(QStringLiteral("PrintTime")));
    return HistoryRows::HasPrint(db, first.value(QStringLiteral("PrintTime")),
                                 first.value(QStringLiteral("ModelID")),
                                 first.value(QStringLiteral("R_Man")).toString());
}

void Record(QSqlDatabase db, const Kept& kept) {
    DbTransaction tx(db);
    NumberPool::SetFlags(db, kept.codes, QStringLiteral("Y"));
    if (!kept.bills.isEmpty() && !AlreadyRecorded(db, kept.bills.first())) {
        // Rows keep only the columns they fill.
        QStringList columns;
        for (const QVariantMap& bill : kept.bills)
            for (auto it = bill.cbegin(); it != bill.cend(); ++it)
                if (!columns.contains(it.key()))
                    columns << it.key();
        TableInserter bills(db, QStringLiteral("Bills"), columns);
        for (const QVariantMap& bill : kept.bills) {
            QVariantList values;
            for (const QString& column : bills.Columns())
                values << bill.value(column);
            bills.Insert(values);
        }
    }
    tx.Commit();
}

qsizetype Count(const Kept& kept) {
    return std::max(kept.codes.size(), kept.bills.size());
}

} // namespace

void Keep(const QStringList& codes, const QList<QVariantMap>& bills) {
    if (codes.isEmpty() && bills.isEmpty())
        return;
    Write(QDir(Folder()).filePath(NewName() + KeptSuffix), codes, bills);
}

Job::Job(Job&& other) noexcept : m_path(std::exchange(other.m_path, QString())) {}

Job& Job::operator=(Job&& other) noexcept {
    std::swap(m_path, other.m_path);
    return *this;
}

Job::~Job() {
    if (m_path.endsWith(DrawingSuffix))
        QFile::remove(m_path);
    else
        KeepAside();
}

Job Job::Begin(const QStringList& codes, const QList<QVariantMap>& bills) {
    // Other programs tell from its lock file that this one is still at work on it.
    CodeHolds::Claim();
    Job job;
    const QString path = QDir(Folder()).filePath(NewName() + DrawingSuffix);
    try {
        Write(path, codes, bills);
    } catch (const AppError& e) {
        throw AppError(QStringLiteral("无法在数据目录记下要打印的快递单，没有打印：%1").arg(e.text()));
    }
    job.m_path = path;
    return job;
}

void Job::Handing() {
    if (m_path.isEmpty())
        return;
    const QString printing = m_path.chopped(DrawingSuffix.size()) + PrintingSuffix;
    if (QFile::rename(m_path, printing))
        m_path = printing;
    else
        qWarning("打印任务没能标记为已送出（%s）", qPrintable(m_path));
}

void Job::Handing(const QStringList& codes, const QList<QVariantMap>& bills) {
    if (m_path.isEmpty())
        return;
    const QString printing = m_path.chopped(DrawingSuffix.size()) + PrintingSuffix;
    // What was drawn replaces what was begun; if even that cannot be written, the begun
    // job (a superset) stands for it: more numbers used, never one on paper given back.
    try {
        Write(printing, codes, bills);
        QFile::remove(m_path);
    } catch (const AppError&) {
        if (!QFile::rename(m_path, printing))
            qWarning("打印任务没能标记为已送出（%s）", qPrintable(m_path));
    }
    m_path = printing;
}

void Job::Recorded() {
    Drop();
}

void Job::Drop() {
    if (!m_path.isEmpty())
        QFile::remove(m_path);
    m_path.clear();
}

void Job::KeepAside() {
    if (m_path.isEmpty())
        return;
    const QString kept = m_path.left(m_path.lastIndexOf(QLatin1Char('.'))) + KeptSuffix;
    if (!QFile::rename(m_path, kept))
        qWarning("已送出的打印任务没能留存待记录（%s）", qPrintable(m_path));
    m_path.clear();
}

int RecordKept(QSqlDatabase db) {
    // Jobs a killed program was still drawing never reached a printer.
    for (const Kept& job : Files(State::Drawing))
        if (Ended(db, job))
            QFile::remove(job.path);
    int recorded = 0;
    for (const Kept& kept : Waiting(db)) {
        Record(db, kept);
        QFile::remove(kept.path);
        recorded += int(Count(kept));
    }
    return recorded;
}

int Waiting() {
    int waiting = 0;
    for (const Kept& kept : Waiting(Database::Instance()->Connection()))
        waiting += int(Count(kept));
    return waiting;
}

QSet<QString> CodesOnPaper() {
    QSet<QString> codes;
    for (State state : {State::Kept, State::Printing})
        for (const Kept& kept : Files(state))
            for (const QString& code : kept.codes)
                codes.insert(code);
    return codes;
}

} // namespace UnrecordedPrints
