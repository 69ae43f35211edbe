#pragma once

#include <QSet>
#include <QSqlDatabase>
#include <QStringList>
#include <QVariantMap>

// Waybills on their way to the printer, and those that went out while the database could
// not take their record. Each print job is written into the data directory ("unrecorded/")
// before it leaves: first as being drawn, then, just before it is handed to the printer,
// as printed. A program killed while drawing sent nothing: the next start drops the job.
// One killed after that may have sent it: the next start asks the print scheduler what
// became of the job and records it (numbers used, history rows), so a number on paper
// never goes back to the pool. A job whose record the database refused is kept aside the
// same way and recorded at the next print or start.
namespace UnrecordedPrints {

// What one print job writes once it is on paper, as the program writes it at once.
struct Record {
    QStringList codes;        // numbers to mark used
    QString note;             // printed without history although it is on: why
    QList<QVariantMap> bills; // history rows (column -> value)
    QStringList orders;       // each history row's marketplace order ("" none)
    QStringList documents;    // each history row's document of the web page's task
    QStringList numbers;      // each history row's number, as the page is told
    QString task;             // the web page's task, and the page it came from
    QString origin;
    QString printer;   // the scheduler's queue the job goes to, and the mark in
    QString titleMark; // its title there (empty: the job goes to a file)

    bool isEmpty() const { return codes.isEmpty() && bills.isEmpty(); }
    // Waybills it stands for.
    int size() const { return int(std::max(codes.size(), bills.size())); }
};

// Keeps one print aside for the database in use. Throws AppError when the file cannot be
// written whole.
void keep(const Record& record);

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

    // Written, synced and read back before the pages are drawn. Throws AppError when that
    // failed (then nothing may be sent).
    static Job begin(const Record& record);
    // Just before the job is handed to the printer, all of it drawn: from now on it counts
    // as printed.
    void handing();
    // The same with what was drawn of it, when the user stopped before its end.
    void handing(const Record& drawn);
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

// What a recovery did, for the clerk to be told once.
struct Recovery {
    int recorded = 0;   // waybills recorded
    int unsure = 0;     // waybills of jobs the scheduler did not print: numbers used, no history
    int unreadable = 0; // journal files that could not be read: their numbers used
    // The message about what needs checking; empty when everything was recorded.
    QString notice() const;
};

// Records every kept print of the database in use, and the printed jobs of programs that
// were killed, each in one transaction, and removes its file; a print already recorded
// (its commit was cut off but went through) is not written twice. Jobs a killed program
// was still drawing are dropped. A file that cannot be read has every number found in it
// marked used, and is renamed to "….unreadable". Prints of another database wait. Stops
// at the first failure, keeping what is left.
Recovery recordKept(QSqlDatabase db);
// Waybills kept for the database in use.
int waiting();
// Numbers on paper that are not recorded yet: never to be given back to the pool.
QSet<QString> codesOnPaper();

} // namespace UnrecordedPrints
