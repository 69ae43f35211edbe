/*
 * Turns history rows into reprint jobs and counts the reprints. prepare loads the asked rows and
 * groups them by the template each was printed on, one Job per template in the order first met,
 * with rows in the asked order. It copies each row into a fresh Bills set, but only the fields
 * that set has, then composes each job's page once all its rows are in. rowsOfNumbers maps waybill
 * numbers to history IDs. Counter calls count for each slice as the printer takes it and turns a
 * failure into an outcome message.
 */
#include "Reprint.h"

#include "AppError.h"
#include "Database.h"
#include "DbTransaction.h"
#include "HistoryRows.h"
#include "ReportComposer.h"
#include "TableRows.h"
#include "TemplateList.h"
#include "TemplateRow.h"
#include "WaybillTemplate.h"

#include <QMap>

namespace Reprint {

namespace {

// The template a history row was printed on: its ID, else a template of its name.
int templateOf(int templateId, const QString& templateName) {
    // The stored ID wins while that template row exists; a template of the same name is the
    // fallback, and 0 from idOf means none.
    if (TemplateRow::record(Database::instance()->connection(), templateId))
        return templateId;
    const int byName = TemplateList::idOf(templateName);
    if (byName == 0)
        throw AppError(QStringLiteral("模板“%1”已不存在，不能重新打印用它打印的快递单。").arg(templateName));
    return byName;
}

} // namespace

std::vector<Job> prepare(const QList<qint64>& billIds) {
    if (billIds.isEmpty())
        throw AppError(QStringLiteral("请先选择要重新打印的快递单"));
    MemDataSet rows;
    HistoryRows::load(rows, billIds);
    QHash<qint64, int> rowOf;
    for (int r = 0; r < rows.recordCount(); ++r)
        rowOf.insert(rows.valueAt(r, rows.fieldIndex(QStringLiteral("ID"))).toLongLong(), r);
    // Jobs by template, rows in the order asked.
    std::vector<Job> jobs;
    QMap<int, size_t> jobOf;
    for (qint64 id : billIds) {
        // An ID no longer in the history is skipped; prepare throws only when every asked ID is
        // missing.
        const int r = rowOf.value(id, -1);
        if (r < 0)
            continue;
        // templateOf can throw, so one missing template stops the whole reprint before any page is
        // composed.
        const int model =
            templateOf(rows.valueAt(r, rows.fieldIndex(QStringLiteral("ModelID"))).toInt(),
                       rows.valueAt(r, rows.fieldIndex(QStringLiteral("ModelName"))).toString());
        if (!jobOf.contains(model)) {
            Job job;
            job.model = std::make_unique<WaybillTemplate>(model, Database::instance()->connection());
            job.records = std::make_unique<MemDataSet>();
            TableRows::createEmpty(*job.records, QStringLiteral("Bills"));
            // The job's index is kept, not a reference, because push_back may move the vector's
            // elements.
            jobOf.insert(model, jobs.size());
            jobs.push_back(std::move(job));
        }
        Job& job = jobs[jobOf.value(model)];
        job.records->append();
        for (int f = 0; f < rows.fieldCount(); ++f)
            if (job.records->hasField(rows.fieldAt(f).name))
                job.records->setValue(rows.fieldAt(f).name, rows.valueAt(r, f));
        job.records->post();
        job.billIds << id;
    }
    if (jobs.empty())
        throw AppError(QStringLiteral("所选的快递单已不在历史中"));
    for (Job& job : jobs)
        job.page = ReportComposer::composeRecords(*job.model, job.records.get());
    return jobs;
}

QList<qint64> rowsOfNumbers(const QStringList& numbers) {
    QList<qint64> ids;
    for (const QString& number : numbers) {
        const QList<qint64> rows = HistoryRows::ofNumber(number);
        if (rows.isEmpty())
            throw AppError(QStringLiteral("打印历史中没有单号 %1").arg(number));
        // One number can match several history rows; all are added, and a row matched by two
        // numbers appears twice.
        ids << rows;
    }
    return ids;
}

void count(const QList<qint64>& billIds) {
    DbTransaction tx(Database::instance()->connection());
    HistoryRows::countPrint(billIds);
    tx.commit();
}

bool Counter::handed(int first, int howMany) {
    try {
        // first and howMany index m_billIds, so the IDs must be in the order the records are
        // handed to the printer; mid clamps a range past the end.
        count(m_billIds.mid(first, howMany));
        return true;
    } catch (const AppError& e) {
        // The reprint is on paper; only its count is missing.
        m_outcome = QStringLiteral("重新打印的快递单已送到打印机，但打印次数没有记上：%1").arg(e.text());
        return false;
    }
}

} // namespace Reprint
