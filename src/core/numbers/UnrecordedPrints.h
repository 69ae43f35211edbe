#pragma once

#include <QSet>
#include <QSqlDatabase>
#include <QStringList>
#include <QVariantMap>

// Waybills on their way to the printer, and those that went out while the database could
// not take their record. Each print job is written into the data directory ("unrecorded/")
// before it leaves: first as being drawn, then, just before it is handed to the printer,
// as printed. A program killed while drawing sent nothing: the next start drops the job.
// One killed after that may have sent it: the next start records it (numbers used,
// history rows), so a number on paper never goes back to the pool. A job whose record the
// database refused is kept aside the same way and recorded at the next print or start.
namespace UnrecordedPrints {

// Keeps one print aside: the numbers to mark used and the history rows (column -> value)
// to write, for the database in use. Throws AppError when the file cannot be written.
void keep(const QStringList& codes, const QList<QVariantMap>& bills);

// One print job of this program, from before its first page is drawn until it is recorded.
class Job {
public:
    Job() = default;
    Job(Job&& other) noexcept;
    Job& operator=(Job&& other) noexcept;
    Job(const Job&) = delete;
    // A job still being drawn was not sent: it is dropped. One handed to the printer and
    // not recorded is kept aside.
    ~Job();

    // Written before the pages are drawn. Throws AppError when it cannot be written (then
    // nothing may be sent).
    static Job begin(const QStringList& codes, const QList<QVariantMap>& bills);
    // Just before the job is handed to the printer, all of it drawn: from now on it counts
    // as printed.
    void handing();
    // The same with what was drawn of it, when the user stopped before its end.
    void handing(const QStringList& codes, const QList<QVariantMap>& bills);
    // Recorded in the database: the file goes.
    void recorded();
    // The database refused its record: it waits for the next print or start.
    void keepAside();
    // Nothing of it went out after all (nothing was drawn, or the output could not be made).
    void drop();
    bool active() const { return !m_path.isEmpty(); }

private:
    QString m_path;
};

// Records every kept print of the database in use, and the printed jobs of programs that
// were killed, each in one transaction, and removes its file; a print already recorded
// (its commit was cut off but went through) is not written twice. Jobs a killed program
// was still drawing are dropped. Prints of another database wait. Answers the waybills
// recorded; stops at the first failure, keeping what is left.
int recordKept(QSqlDatabase db);
// Waybills kept for the database in use.
int waiting();
// Numbers on paper that are not recorded yet: never to be given back to the pool.
QSet<QString> codesOnPaper();

} // namespace UnrecordedPrints
