#include "UnrecordedPrints.h"

#include "AppError.h"
#include "AppPaths.h"
#include "AtomicFile.h"
#include "BillOrders.h"
#include "CodeHolds.h"
#include "CodeNotes.h"
#include "Database.h"
#include "DbSettings.h"
#include "DbTransaction.h"
#include "HistoryRows.h"
#include "NumberPool.h"
#include "PrinterQueue.h"
#include "TableInserter.h"
#include "WebPrints.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QUuid>

namespace UnrecordedPrints {

namespace {

// Kept prints end in ".json"; a job being drawn in ".drawing", one handed to the printer
// in ".printing"; a file that could not be read, once its numbers were taken out of use,
// in ".unreadable".
const QString KeptSuffix = QStringLiteral(".json");
const QString DrawingSuffix = QStringLiteral(".drawing");
const QString PrintingSuffix = QStringLiteral(".printing");
const QString UnreadableSuffix = QStringLiteral(".unreadable");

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

// `"key":value` of a JSON object.
QByteArray member(const char* key, const QJsonValue& value) {
    const QByteArray inArray = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    return '"' + QByteArray(key) + "\":" + inArray.mid(1, inArray.size() - 2);
}

// The numbers come before the rows: a file cut off at its end (by a disk that filled up
// before this version checked its writes) still tells them.
QByteArray text(const Record& r) {
    QJsonArray rows;
    for (const QVariantMap& bill : r.bills)
        rows << QJsonObject::fromVariantMap(bill);
    const QList<QByteArray> members{member("database", databaseInUse()),
                                    member("holder", CodeHolds::self()),
                                    member("codes", QJsonArray::fromStringList(r.codes)),
                                    member("numbers", QJsonArray::fromStringList(r.numbers)),
                                    member("note", r.note),
                                    member("task", r.task),
                                    member("origin", r.origin),
                                    member("printer", r.printer),
                                    member("titleMark", r.titleMark),
                                    member("orders", QJsonArray::fromStringList(r.orders)),
                                    member("documents", QJsonArray::fromStringList(r.documents)),
                                    member("bills", rows)};
    return '{' + members.join(',') + '}';
}

// Written, flushed, synced, and read back: a job leaves only with its journal whole on
// the disk.
void write(const QString& path, const Record& record) {
    if (!AppPaths::makeDir(folder()))
        throw AppError(QStringLiteral("无法创建文件夹 %1").arg(folder()));
    const QByteArray content = text(record);
    AtomicFile::write(
        path, [&content](QIODevice& out) { return out.write(content) == content.size(); },
        AppPaths::fileMode());
    QFile back(path);
    if (!back.open(QIODevice::ReadOnly) || back.readAll() != content) {
        QFile::remove(path);
        throw AppError(QStringLiteral("无法写入文件 %1（磁盘已满或没有写入权限），文件未保存。").arg(path));
    }
}

QStringList strings(const QJsonValue& array) {
    QStringList list;
    for (const QJsonValue& v : array.toArray())
        list << v.toString();
    return list;
}

struct Kept {
    QString path;
    QString holder;
    Record record;
};

enum class State { Kept, Drawing, Printing };

QString suffixOf(State state) {
    return state == State::Kept ? KeptSuffix : state == State::Drawing ? DrawingSuffix : PrintingSuffix;
}

std::optional<Kept> read(const QString& path, bool* unreadable = nullptr) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QJsonDocument doc = QJsonDocument::fromJson(file.readAll());
    if (unreadable)
        *unreadable = !doc.isObject();
    const QJsonObject o = doc.object();
    if (!doc.isObject() || o.value(QStringLiteral("database")).toString() != databaseInUse())
        return std::nullopt;
    Kept kept{path, o.value(QStringLiteral("holder")).toString(), {}};
    Record& r = kept.record;
    r.codes = strings(o.value(QStringLiteral("codes")));
    r.numbers = strings(o.value(QStringLiteral("numbers")));
    r.note = o.value(QStringLiteral("note")).toString();
    r.task = o.value(QStringLiteral("task")).toString();
    r.origin = o.value(QStringLiteral("origin")).toString();
    r.printer = o.value(QStringLiteral("printer")).toString();
    r.titleMark = o.value(QStringLiteral("titleMark")).toString();
    r.orders = strings(o.value(QStringLiteral("orders")));
    r.documents = strings(o.value(QStringLiteral("documents")));
    for (const QJsonValue& bill : o.value(QStringLiteral("bills")).toArray())
        if (const QVariantMap row = bill.toObject().toVariantMap(); !row.isEmpty())
            r.bills << row;
    return kept;
}

QStringList names(const QString& suffix) {
    return QDir(folder()).entryList({QLatin1Char('*') + suffix}, QDir::Files, QDir::Name);
}

// The prints of the database in use in that state, oldest first. A file that is not a
// journal is left to the unreadable ones; one of another database waits for it.
QList<Kept> files(State state) {
    QList<Kept> prints;
    const QDir dir(folder());
    for (const QString& name : names(suffixOf(state)))
        if (std::optional<Kept> kept = read(dir.filePath(name)))
            prints << *kept;
    return prints;
}

// A text value in JSON's own escaping, as found in a cut-off file.
QString unescaped(const QString& raw) {
    return QJsonDocument::fromJson(QStringLiteral("[\"%1\"]").arg(raw).toUtf8()).array().at(0).toString();
}

// Every number a file that cannot be read still shows: those of its lists of numbers and
// of its history rows; and the database it names, when it still names one.
struct Salvage {
    QString database;
    QStringList numbers;
};

Salvage salvage(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QString content = QString::fromUtf8(file.readAll());
    static const QString Text = QStringLiteral("\"((?:[^\"\\\\]|\\\\.)*)\"");
    static const QRegularExpression database(QStringLiteral("\"database\"\\s*:\\s*") + Text);
    static const QRegularExpression list(QStringLiteral("\"(?:codes|numbers)\"\\s*:\\s*\\["));
    static const QRegularExpression item(QStringLiteral("\\G\\s*,?\\s*") + Text);
    static const QRegularExpression billNo(QStringLiteral("\"BillNo\"\\s*:\\s*") + Text,
                                           QRegularExpression::CaseInsensitiveOption);
    Salvage found;
    if (const QRegularExpressionMatch m = database.match(content); m.hasMatch())
        found.database = unescaped(m.captured(1));
    for (auto lists = list.globalMatch(content); lists.hasNext();)
        for (auto items = item.globalMatch(content, lists.next().capturedEnd()); items.hasNext();)
            found.numbers << unescaped(items.next().captured(1));
    for (auto numbers = billNo.globalMatch(content); numbers.hasNext();)
        found.numbers << unescaped(numbers.next().captured(1));
    found.numbers.removeAll(QString());
    found.numbers.removeDuplicates();
    return found;
}

// Files in the folder that are no journal this program can read (cut off, emptied, not
// JSON), of any state, with what they still show.
QList<std::pair<QString, Salvage>> unreadableFiles(bool includeTakenCare) {
    QList<std::pair<QString, Salvage>> found;
    const QDir dir(folder());
    QStringList suffixes{KeptSuffix, DrawingSuffix, PrintingSuffix};
    if (includeTakenCare)
        suffixes << UnreadableSuffix;
    for (const QString& suffix : suffixes)
        for (const QString& name : names(suffix)) {
            bool unreadable = suffix == UnreadableSuffix;
            if (suffix != UnreadableSuffix)
                read(dir.filePath(name), &unreadable);
            if (unreadable)
                found.append({dir.filePath(name), salvage(dir.filePath(name))});
        }
    return found;
}

// Whether the program that wrote a job is gone (then nobody else will finish it).
bool ended(QSqlDatabase db, const Kept& job) {
    return !job.holder.isEmpty() && !CodeHolds::alive(db, job.holder);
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

// What the print would have written at once: numbers used (with their note), history
// rows, their orders and the web page's marks.
void record(QSqlDatabase db, const Record& r) {
    DbTransaction tx(db);
    NumberPool::setFlags(db, r.codes, QStringLiteral("Y"));
    if (!r.note.isEmpty())
        CodeNotes::note(db, r.codes, r.note);
    if (!r.bills.isEmpty() && !alreadyRecorded(db, r.bills.first())) {
        // Rows keep only the columns they fill.
        QStringList columns;
        for (const QVariantMap& bill : r.bills)
            for (auto it = bill.cbegin(); it != bill.cend(); ++it)
                if (!columns.contains(it.key()))
                    columns << it.key();
        TableInserter bills(db, QStringLiteral("Bills"), columns);
        QList<std::pair<qint64, QString>> orders;
        QList<WebPrints::Printed> marks;
        for (qsizetype i = 0; i < r.bills.size(); ++i) {
            QVariantList values;
            for (const QString& column : bills.columns())
                values << r.bills[i].value(column);
            const qint64 id = bills.insert(values);
            orders.append({id, r.orders.value(i)});
            if (!r.task.isEmpty())
                marks.append({id, r.documents.value(i), r.numbers.value(i)});
        }
        BillOrders::mark(db, orders);
        WebPrints::mark(db, marks, r.task, r.origin);
    }
    tx.commit();
}

// A job a killed program was handing to a queue that the queue did not take whole: its
// numbers stay used, without history, with a note for the clerk.
void recordUnsure(QSqlDatabase db, const Record& r) {
    DbTransaction tx(db);
    NumberPool::setFlags(db, r.codes, QStringLiteral("Y"));
    CodeNotes::note(
        db, r.codes,
        QStringLiteral("程序在送往打印机时中断，打印机没有收到完整的任务：这张快递单可能没有打印，"
                       "请检查（单号不再使用）"));
    tx.commit();
}

void takeOutOfUse(QSqlDatabase db, const QStringList& numbers) {
    DbTransaction tx(db);
    NumberPool::setFlags(db, numbers, QStringLiteral("Y"));
    CodeNotes::note(
        db, numbers,
        QStringLiteral("待记录的打印记录文件无法读取：单号不再使用，这张快递单没有记入打印历史，请检查"));
    tx.commit();
}

} // namespace

QString Recovery::notice() const {
    QStringList said;
    if (unsure > 0)
        said << QStringLiteral("上次程序在把快递单送往打印机时中断，打印机没有收到完整的任务：%1 "
                               "张可能没有打印，请检查。它们的单号不再使用，没有记入打印历史。")
                    .arg(unsure);
    if (unreadable > 0)
        said << QStringLiteral("数据目录 unrecorded 中有 %1 个待记录的打印记录文件无法读取（已改名为 "
                               "*.unreadable 保留）。其中能找到的单号已标为已使用，不会再用；这些快递单"
                               "没有记入打印历史，请检查。")
                    .arg(unreadable);
    return said.join(QLatin1Char('\n'));
}

void keep(const Record& record) {
    if (record.isEmpty())
        return;
    write(QDir(folder()).filePath(newName() + KeptSuffix), record);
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

Job Job::begin(const Record& record) {
    // Other programs tell from its lock file that this one is still at work on it.
    CodeHolds::claim();
    Job job;
    const QString path = QDir(folder()).filePath(newName() + DrawingSuffix);
    try {
        write(path, record);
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

void Job::handing(const Record& drawn) {
    if (m_path.isEmpty())
        return;
    const QString printing = m_path.chopped(DrawingSuffix.size()) + PrintingSuffix;
    // What was drawn replaces what was begun; if even that cannot be written, the begun
    // job (a superset) stands for it: more numbers used, never one on paper given back.
    try {
        write(printing, drawn);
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

Recovery recordKept(QSqlDatabase db) {
    Recovery done;
    for (const auto& [path, found] : unreadableFiles(false)) {
        if (!found.database.isEmpty() && found.database != databaseInUse())
            continue;
        takeOutOfUse(db, found.numbers);
        QFile::rename(path, path + UnreadableSuffix);
        ++done.unreadable;
    }
    // Jobs a killed program was still drawing never reached a printer.
    for (const Kept& job : files(State::Drawing))
        if (ended(db, job))
            QFile::remove(job.path);
    for (const Kept& kept : files(State::Kept)) {
        record(db, kept.record);
        QFile::remove(kept.path);
        done.recorded += kept.record.size();
    }
    for (const Kept& job : files(State::Printing)) {
        if (!ended(db, job))
            continue;
        // A job the program was handing to a queue when it was killed is on paper only if
        // the queue got it whole.
        if (!job.record.printer.isEmpty() &&
            PrinterQueue::jobState(job.record.printer, job.record.titleMark) !=
                PrinterQueue::JobState::Printing) {
            recordUnsure(db, job.record);
            done.unsure += job.record.size();
        } else {
            record(db, job.record);
            done.recorded += job.record.size();
        }
        QFile::remove(job.path);
    }
    return done;
}

int waiting() {
    QSqlDatabase db = Database::instance()->connection();
    int total = 0;
    for (const Kept& kept : files(State::Kept))
        total += kept.record.size();
    for (const Kept& job : files(State::Printing))
        if (ended(db, job))
            total += job.record.size();
    return total;
}

QSet<QString> codesOnPaper() {
    QSet<QString> codes;
    for (State state : {State::Kept, State::Printing})
        for (const Kept& kept : files(state))
            for (const QString& code : kept.record.codes)
                codes.insert(code);
    for (const auto& [path, found] : unreadableFiles(true))
        for (const QString& number : found.numbers)
            codes.insert(number);
    return codes;
}

} // namespace UnrecordedPrints
