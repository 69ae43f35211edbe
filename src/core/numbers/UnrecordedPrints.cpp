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

QString folder() {
    return AppPaths::filePath(QStringLiteral("unrecorded"));
}

QString databaseInUse() {
    const DbSettings settings = DbSettings::current();
    return settings.isPostgres() ? settings.url() : QStringLiteral("local");
}

QString newName() {
    return QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd-HHmmsszzz-")) +
           QUuid::createUuid().toString(QUuid::Id128);
}

void write(const QString& path, const QStringList& codes, const QList<QVariantMap>& bills) {
    if (!AppPaths::makeDir(folder()))
        throw AppError(QStringLiteral("无法创建文件夹 %1").arg(folder()));
    QJsonArray rows;
    for (const QVariantMap& bill : bills)
        rows << QJsonObject::fromVariantMap(bill);
    const QJsonObject o{{QStringLiteral("database"), databaseInUse()},
                        {QStringLiteral("holder"), CodeHolds::self()},
                        {QStringLiteral("codes"), QJsonArray::fromStringList(codes)},
                        {QStringLiteral("bills"), rows}};
    AtomicFile::write(
        path,
        [&o](const QString& temp) {
            QFile file(temp);
            return file.open(QIODevice::WriteOnly) &&
                   file.write(QJsonDocument(o).toJson(QJsonDocument::Compact)) >= 0 && file.flush();
        },
        AppPaths::fileMode());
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
QList<Kept> files(State state) {
    const QString suffix = state == State::Kept      ? KeptSuffix
                           : state == State::Drawing ? DrawingSuffix
                                                     : PrintingSuffix;
    QList<Kept> prints;
    const QDir dir(folder());
    for (const QString& name : dir.entryList({QLatin1Char('*') + suffix}, QDir::Files, QDir::Name)) {
        QFile file(dir.filePath(name));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QJsonObject o = QJsonDocument::fromJson(file.readAll()).object();
        if (o.value(QStringLiteral("database")).toString() != databaseInUse())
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
bool ended(QSqlDatabase db, const Kept& job) {
    return !job.holder.isEmpty() && !CodeHolds::alive(db, job.holder);
}

// What waits to be recorded: the kept prints and the printed jobs of programs that ended.
QList<Kept> waiting(QSqlDatabase db) {
    QList<Kept> waiting = files(State::Kept);
    for (const Kept& job : files(State::Printing))
        if (ended(db, job))
            waiting << job;
    return waiting;
}

// A cut-off commit may have gone through: the first waybill is then in the history
// already, with its number, or with its print time and receiver when it has none.
bool alreadyRecorded(QSqlDatabase db, const QVariantMap& first) {
    const QString number = first.value(QStringLiteral("BillNo")).toString();
    if (!number.isEmpty())
        return HistoryRows::hasNumberPrint(db, number, first.value(QStringLiteral("PrintTime")));
    return HistoryRows::hasPrint(db, first.value(QStringLiteral("PrintTime")),
                                 first.value(QStringLiteral("ModelID")),
                                 first.value(QStringLiteral("R_Man")).toString());
}

void record(QSqlDatabase db, const Kept& kept) {
    DbTransaction tx(db);
    NumberPool::setFlags(db, kept.codes, QStringLiteral("Y"));
    if (!kept.bills.isEmpty() && !alreadyRecorded(db, kept.bills.first())) {
        // Rows keep only the columns they fill.
        QStringList columns;
        for (const QVariantMap& bill : kept.bills)
            for (auto it = bill.cbegin(); it != bill.cend(); ++it)
                if (!columns.contains(it.key()))
                    columns << it.key();
        TableInserter bills(db, QStringLiteral("Bills"), columns);
        for (const QVariantMap& bill : kept.bills) {
            QVariantList values;
            for (const QString& column : bills.columns())
                values << bill.value(column);
            bills.insert(values);
        }
    }
    tx.commit();
}

qsizetype count(const Kept& kept) {
    return std::max(kept.codes.size(), kept.bills.size());
}

} // namespace

void keep(const QStringList& codes, const QList<QVariantMap>& bills) {
    if (codes.isEmpty() && bills.isEmpty())
        return;
    write(QDir(folder()).filePath(newName() + KeptSuffix), codes, bills);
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
        keepAside();
}

Job Job::begin(const QStringList& codes, const QList<QVariantMap>& bills) {
    // Other programs tell from its lock file that this one is still at work on it.
    CodeHolds::claim();
    Job job;
    const QString path = QDir(folder()).filePath(newName() + DrawingSuffix);
    try {
        write(path, codes, bills);
    } catch (const AppError& e) {
        throw AppError(QStringLiteral("无法在数据目录记下要打印的快递单，没有打印：%1").arg(e.text()));
    }
    job.m_path = path;
    return job;
}

void Job::handing() {
    if (m_path.isEmpty())
        return;
    const QString printing = m_path.chopped(DrawingSuffix.size()) + PrintingSuffix;
    if (QFile::rename(m_path, printing))
        m_path = printing;
    else
        qWarning("打印任务没能标记为已送出（%s）", qPrintable(m_path));
}

void Job::handing(const QStringList& codes, const QList<QVariantMap>& bills) {
    if (m_path.isEmpty())
        return;
    const QString printing = m_path.chopped(DrawingSuffix.size()) + PrintingSuffix;
    // What was drawn replaces what was begun; if even that cannot be written, the begun
    // job (a superset) stands for it: more numbers used, never one on paper given back.
    try {
        write(printing, codes, bills);
        QFile::remove(m_path);
    } catch (const AppError&) {
        if (!QFile::rename(m_path, printing))
            qWarning("打印任务没能标记为已送出（%s）", qPrintable(m_path));
    }
    m_path = printing;
}

void Job::recorded() {
    drop();
}

void Job::drop() {
    if (!m_path.isEmpty())
        QFile::remove(m_path);
    m_path.clear();
}

void Job::keepAside() {
    if (m_path.isEmpty())
        return;
    const QString kept = m_path.left(m_path.lastIndexOf(QLatin1Char('.'))) + KeptSuffix;
    if (!QFile::rename(m_path, kept))
        qWarning("已送出的打印任务没能留存待记录（%s）", qPrintable(m_path));
    m_path.clear();
}

int recordKept(QSqlDatabase db) {
    // Jobs a killed program was still drawing never reached a printer.
    for (const Kept& job : files(State::Drawing))
        if (ended(db, job))
            QFile::remove(job.path);
    int recorded = 0;
    for (const Kept& kept : waiting(db)) {
        record(db, kept);
        QFile::remove(kept.path);
        recorded += int(count(kept));
    }
    return recorded;
}

int waiting() {
    int total = 0;
    for (const Kept& kept : waiting(Database::instance()->connection()))
        total += int(count(kept));
    return total;
}

QSet<QString> codesOnPaper() {
    QSet<QString> codes;
    for (State state : {State::Kept, State::Printing})
        for (const Kept& kept : files(state))
            for (const QString& code : kept.codes)
                codes.insert(code);
    return codes;
}

} // namespace UnrecordedPrints
