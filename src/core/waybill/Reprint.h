#pragma once

#include "MemDataSet.h"
#include "PrintJobs.h"
#include "ReportPage.h"
#include "WaybillTemplate.h"

#include <QList>
#include <QString>
#include <memory>

// Printing waybills of the history again with the values they were printed with, on their
// template (by its ID, else by its name). No number is drawn and no history row written;
// each reprinted row's PrintCount goes up by one.
namespace Reprint {

// The rows of one template.
struct Job {
    std::unique_ptr<WaybillTemplate> model;
    std::unique_ptr<MemDataSet> records; // the history rows, in the order asked
    QList<qint64> billIds;
    ReportPage page;
};

// One job per template. Throws AppError naming the template when one no longer exists, and
// when no row was given.
std::vector<Job> prepare(const QList<qint64>& billIds);
// History rows whose waybill number (BillNo or BillBarCode) is one of these; throws
// AppError naming a number that is not in the history.
QList<qint64> rowsOfNumbers(const QStringList& numbers);
// PrintCount + 1 for each row, in one transaction.
void count(const QList<qint64>& billIds);

// Counts the rows of each job of a reprint as it is handed to the printer.
class Counter : public PrintJobs::JobRecorder {
public:
    explicit Counter(QList<qint64> billIds) : m_billIds(std::move(billIds)) {}
    bool starting(int, int, const Destination&) override { return true; }
    void handing(int, int) override {}
    bool handed(int first, int count) override;
    QString outcome() const override { return m_outcome; }

private:
    QList<qint64> m_billIds;
    QString m_outcome;
};

} // namespace Reprint
