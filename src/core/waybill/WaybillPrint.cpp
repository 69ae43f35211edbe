/*
 * Drives one print through the JobRecorder calls. prepare asks its questions before anything is
 * drawn; then, for each job, starting writes the journal, handing brings it up to date and handed
 * records it in the database or keeps it aside. m_choice is shared by every job of the print, and
 * m_printTime, set in starting, is what the journal and the history rows both carry.
 */
#include "WaybillPrint.h"

#include "AppError.h"
#include "Database.h"
#include "DbError.h"
#include "Messages.h"
#include "Seam.h"
#include "WaybillChecks.h"

WaybillPrint::WaybillPrint(Waybill& doc, bool saveBill) : m_doc(doc) {
    m_choice.history = saveBill;
}

QString WaybillPrint::refusal() const {
    if (!m_choice.history)
        return {};
    // A batch made only of reprints is never refused; the scan stops at the first record that is
    // not a reprint.
    bool fresh = false;
    for (int row = 0; row < m_doc.record().recordCount() && !fresh; ++row)
        fresh = !m_doc.isReprint(row);
    return fresh ? WaybillChecks::checkHistory(m_doc.record()) : QString();
}

bool WaybillPrint::hasReprints() const {
    for (int row = 0; row < m_doc.record().recordCount(); ++row)
        if (m_doc.isReprint(row))
            return true;
    return false;
}

void WaybillPrint::printWithoutHistory() {
    // The reason is taken before history is turned off, since refusal answers empty once history
    // is false.
    m_choice.reason = refusal();
    m_choice.history = false;
}

bool WaybillPrint::prepare() {
    // Posted first so that edits still in progress count in the reprint test and the checks.
    m_doc.record().post();
    // Each question defaults to No; declining any of them returns false before a number is drawn.
    if (hasReprints() && !askYesNo(QStringLiteral("该单号已打印过，是否按原单号重新打印？"), Answer::No))
        return false;
    if (const QString again = m_doc.ordersAgainQuestion(); !again.isEmpty() && !askYesNo(again, Answer::No))
        return false;
    if (const QString reason = refusal(); !reason.isEmpty()) {
        if (!askYesNo(QStringLiteral("%1\n\n这张快递单不能记入打印历史。是否仍然打印？\n"
                                     "选“是”：照样打印，不记打印历史，单号记为已使用（注明原因）；选“否”：不"
                                     "打印，补全后再打印。")
                          .arg(reason),
                      Answer::No))
            return false;
        printWithoutHistory();
    }
    return true;
}

bool WaybillPrint::starting(int first, int count, const Destination& to) {
    m_printTime = Database::dateTimeText(Seam::current().now());
    m_destination = to;
    const UnrecordedPrints::Record record = journal(first, count);
    // An empty journal leaves nothing to write down, and no job is begun.
    if (record.isEmpty())
        return true;
    try {
        m_job = UnrecordedPrints::Job::begin(record);
    } catch (const AppError& e) {
        m_outcome = e.text();
        return false;
    }
    // Remembered so handing can tell whether the whole job goes out.
    m_begun = count;
    return true;
}

void WaybillPrint::handing(int first, int count) {
    // The whole job: the journal stands as written; only part of it: the journal is rewritten for
    // those records; none: nothing changes.
    if (count == m_begun)
        m_job.handing();
    else if (count > 0)
        m_job.handing(journal(first, count));
}

UnrecordedPrints::Record WaybillPrint::journal(int first, int count) const {
    UnrecordedPrints::Record record = m_doc.journal(first, count, m_choice, m_printTime);
    record.printer = m_destination.printer;
    record.titleMark = m_destination.titleMark;
    return record;
}

bool WaybillPrint::handed(int first, int count) {
    if (count == 0) {
        // Nothing went out, so the journal is dropped and the print may go on.
        m_job.drop();
        return true;
    }
    m_sent += count;
    try {
        // Prints kept aside earlier go first, in their order; one the database refuses
        // stays kept and does not stop this one.
        if (!m_keptRecorded) {
            // Set before trying, so kept prints are tried once per print even when they fail.
            m_keptRecorded = true;
            try {
                m_outcome = UnrecordedPrints::recordKept(Database::instance()->connection()).notice();
            } catch (const LostConnection&) {
                // Rethrown to the outer handler, so this job is kept aside as well.
                throw;
            } catch (const AppError& e) {
                m_outcome =
                    QStringLiteral("本机保存的、之前没能记入打印历史的快递单仍无法记入：%1").arg(e.text());
            }
        }
        m_doc.recordPrinted(first, count, m_choice, m_printTime);
        // The journal is marked recorded only after the database took the records.
        m_job.recorded();
        return true;
    } catch (const AppError& e) {
        // The pages are out: their numbers must never go back to the pool.
        m_job.keepAside();
        // The waybill then no longer holds those numbers to give back.
        m_doc.markKeptAside(first, count);
        const QString kept =
            QStringLiteral("已打印的 %1 张快递单已保存在本机，%2会自动记入打印历史；它们的单号不会再被使用。")
                .arg(count)
                .arg(dynamic_cast<const LostConnection*>(&e) ? QStringLiteral("连接恢复后")
                                                             : QStringLiteral("下次打印或启动程序时"));
        m_outcome = dynamic_cast<const LostConnection*>(&e)
                        ? e.text() + QStringLiteral("\n\n") + kept
                        : QStringLiteral("打印历史没能保存：%1\n\n%2%3")
                              .arg(e.text(), kept,
                                   first + count < m_doc.record().recordCount()
                                       ? QStringLiteral("其余的快递单没有打印。")
                                       : QString());
        return false;
    }
}
