#include "Reprint.h"

#include "AppError.h"
#include "Database.h"
#include "DbTransaction.h"
#include "ReportComposer.h"
#include "WaybillTemplate.h"

#include <QMap>

namespace Reprint {

namespace {

QString Placeholders(qsizetype n) {
    QStringList marks;
    for (qsizetype i = 0; i < n; ++i)
        marks << QStringLiteral("?");
    return marks.join(QLatin1Char(','));
}

// The template a history row was printed on: its ID, else a template of its name.
int TemplateOf(int templateId, const QString& templateName) {
    if (!Database::Instance()
             ->Scalar(QStringLiteral("select ID from Model where ID=?"), {templateId})
             .isNull())
        return templateId;
    const QVariant byName = Database::Instance()->Scalar(
        QStringLiteral("select ID from Model where MDName=? order by ID"), {templateName});
    if (byName.isNull())
        throw AppError(QStringLiteral("模板“%1”已不存在，不能重新打印用它打印的快递单。").arg(templateName));
    return byName.toInt();
}

} // namespace

std::vector<Job> Prepare(const QList<qint64>& billIds) {
    if (billIds.isEmpty())
        throw AppError(QStringLiteral("请先选择要重新打印的快递单"));
    QVariantList binds;
    for (qint64 id : billIds)
        binds << id;
    MemDataSet rows;
    rows.LoadFromQuery(
        Database::Instance()->Connection(),
        QStringLiteral("select * from Bills where ID in (%1)").arg(Placeholders(billIds.size())), binds);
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
            job.records->CreateFromQuery(Database::Instance()->Connection(),
                                         QStringLiteral("select * from Bills where 1=2"));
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
        QSqlQuery q = Database::Instance()->Query(
            QStringLiteral("select ID from Bills where BillNo=? or BillBarCode=? order by ID"),
            {number, number});
        bool found = false;
        while (q.next()) {
            ids << q.value(0).toLongLong();
            found = true;
        }
        if (!found)
            throw AppError(QStringLiteral("打印历史中没有单号 %1").arg(number));
    }
    return ids;
}

void Count(const QList<qint64>& billIds) {
    DbTransaction tx(Database::Instance()->Connection());
    for (qint64 id : billIds)
        Database::Instance()->Exec(
            QStringLiteral("update Bills set PrintCount=coalesce(PrintCount, 0)+1 where ID=?"), {id});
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
