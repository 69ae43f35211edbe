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
int TemplateOf(int templateId, const QString& templateName) {
    if (TemplateRow::Record(Database::Instance()->Connection(), templateId))
        return templateId;
    const int byName = TemplateList::IdOf(templateName);
    if (byName == 0)
        throw AppError(QStringLiteral("模板“%1”已不存在，不能重新打印用它打印的快递单。").arg(templateName));
    return byName;
}

} // namespace

std::vector<Job> Prepare(const QList<qint64>& billIds) {
    if (billIds.isEmpty())
        throw AppError(QStringLiteral("请先选择要重新打印的快递单"));
    MemDataSet rows;
    HistoryRows::Load(rows, billIds);
    QHash<qint64, int> rowOf;
    for (int r = 0; r < rows.RecordCount(); ++r)
        rowOf.insert(rows.ValueAt(r, rows.FieldIndex(QStringLiteral("ID"))).toLongLong(), r);
    // Jobs by template, rows in the order asked.
    std::vector<Job> jobs;
    QMap<int, size_t> jobOf;
    for (qint64 id : billIds) {
        const int r = rowOf.value(id, -1);
        if (r < 0)
            continue;
        const int model =
            TemplateOf(rows.ValueAt(r, rows.FieldIndex(QStringLiteral("ModelID"))).toInt(),
                       rows.ValueAt(r, rows.FieldIndex(QStringLiteral("ModelName"))).toString());
        if (!jobOf.contains(model)) {
            Job job;
            job.model = std::make_unique<WaybillTemplate>(model, Database::Instance()->Connection());
            job.records = std::make_unique<MemDataSet>();
            TableRows::CreateEmpty(*job.records, QStringLiteral("Bills"));
            jobOf.insert(model, jobs.size());
            jobs.push_back(std::move(job));
        }
        Job& job = jobs[jobOf.value(model)];
        job.records->Append();
        for (int f = 0; f < rows.FieldCount(); ++f)
            if (job.records->HasField(rows.FieldAt(f).name))
                job.records->SetValue(rows.FieldAt(f).name, rows.ValueAt(r, f));
        job.records->Post();
        job.billIds << id;
    }
    if (jobs.empty())
        throw AppError(QStringLiteral("所选的快递单已不在历史中"));
    for (Job& job : jobs)
        job.page = ReportComposer::ComposeRecords(*job.model, job.records.get());
    return jobs;
}

QList<qint64> RowsOfNumbers(const QStringList& numbers) {
    QList<qint64> ids;
    for (const QString& number : numbers) {
        const QList<qint64> rows = HistoryRows::OfNumber(number);
        if (rows.isEmpty())
            throw AppError(QStringLiteral("打印历史中没有单号 %1").arg(number));
        ids << rows;
    }
    return ids;
}

void Count(const QList<qint64>& billIds) {
    DbTransaction tx(Database::Instance()->Connection());
    HistoryRows::CountPrint(billIds);
    tx.Commit();
}

bool Counter::Handed(int first, int count) {
    try {
        Count(m_billIds.mid(first, count));
        return true;
    } catch (const AppError& e) {
        // The reprint is on paper; only its count is missing.
        m_outcome = QStringLiteral("重新打印的快递单已送到打印机，但打印次数没有记上：%1").arg(e.text());
        return false;
    }
}

} // namespace Reprint
