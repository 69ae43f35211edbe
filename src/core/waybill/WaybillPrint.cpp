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

QString WaybillPrint::Refusal() const {
    if (!m_choice.history)
        return {};
    bool fresh = false;
    for (int row = 0; row < m_doc.record().RecordCount() && !fresh; ++row)
        fresh = !m_doc.IsReprint(row);
    return fresh ? WaybillChecks::CheckHistory(m_doc.record()) : QString();
}

bool WaybillPrint::HasReprints() const {
    for (int row = 0; row < m_doc.record().RecordCount(); ++row)
        if (m_doc.IsReprint(row))
            return true;
    return false;
}

void WaybillPrint::PrintWithoutHistory() {
    m_choice.reason = Refusal();
    m_choice.history = false;
}

bool WaybillPrint::Prepare() {
    m_doc.record().Post();
    if (HasReprints() && !AskYesNo(QStringLiteral("该单号已打印过，是否按原单号重新打印？"), Answer::No))
        return false;
    if (const QString again = m_doc.OrdersAgainQuestion(); !again.isEmpty() && !AskYesNo(again, Answer::No))
        return false;
    if (const QString refusal = Refusal(); !refusal.isEmpty()) {
        if (!AskYesNo(QStringLiteral("%1\n\n这张快递单不能记入打印历史。是否仍然打印？\n"
                                     "选“是”：照样打印，不记打印历史，单号记为已使用（注明原因）；选“否”：不"
                                     "打印，补全后再打印。")
                          .arg(refusal),
                      Answer::No))
            return false;
        PrintWithoutHistory();
    }
    return true;
}

bool WaybillPrint::Starting(int first, int count) {
    m_printTime = Database::DateTimeText(Seam::Current().Now());
    const QStringList codes = m_doc.NewNumbers(first, count);
    const QList<QVariantMap> bills =
        m_choice.history ? m_doc.NewHistoryRows(first, count, m_printTime) : QList<QVariantMap>();
    if (codes.isEmpty() && bills.isEmpty())
        return true;
    try {
        m_job = UnrecordedPrints::Job::Begin(codes, bills);
    } catch (const AppError& e) {
        m_outcome = e.text();
        return false;
    }
    m_begun = count;
    return true;
}

void WaybillPrint::Handing(int first, int count) {
    if (count == m_begun)
        m_job.Handing();
    else if (count > 0)
        m_job.Handing(m_doc.NewNumbers(first, count), m_choice.history
                                                          ? m_doc.NewHistoryRows(first, count, m_printTime)
                                                          : QList<QVariantMap>());
}

bool WaybillPrint::Handed(int first, int count) {
    if (count == 0) {
        m_job.Drop();
        return true;
    }
    m_sent += count;
    try {
        // Prints kept aside earlier go first, in their order; one the database refuses
        // stays kept and does not stop this one.
        if (!m_keptRecorded) {
            m_keptRecorded = true;
            try {
                UnrecordedPrints::RecordKept(Database::Instance()->Connection());
            } catch (const LostConnection&) {
                throw;
            } catch (const AppError& e) {
                m_outcome =
                    QStringLiteral("本机保存的、之前没能记入打印历史的快递单仍无法记入：%1").arg(e.text());
            }
        }
        m_doc.RecordPrinted(first, count, m_choice, m_printTime);
        m_job.Recorded();
        return true;
    } catch (const AppError& e) {
        // The pages are out: their numbers must never go back to the pool.
        m_job.KeepAside();
        m_doc.MarkKeptAside(first, count);
        const QString kept =
            QStringLiteral("已打印的 %1 张快递单已保存在本机，%2会自动记入打印历史；它们的单号不会再被使用。")
                .arg(count)
                .arg(dynamic_cast<const LostConnection*>(&e) ? QStringLiteral("连接恢复后")
                                                             : QStringLiteral("下次打印或启动程序时"));
        m_outcome =
            dynamic_cast<const LostConnection*>(&e)
                ? e.text() + QStringLiteral("\n\n") + kept
                : QStringLiteral("打印历史没能保存：%1\n\n%2其余的快递单没有打印。").arg(e.text(), kept);
        return false;
    }
}
