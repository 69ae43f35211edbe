/*
 * Carries out a checked print task: refusal tests what can be tested up front, print filters and
 * prints the documents, and preview renders them to PDF bytes. print first skips documents this
 * task already printed and numbers already on paper, then fill builds one Waybill with one record
 * per remaining document, drawing pool numbers for those without one. PrintJobs sends the page
 * through a Notifier that wraps the WaybillPrint recorder and reports each document through
 * Events::finished as its job leaves. Documents not reached are finished as cancelled or failed,
 * and numbers not printed go back through giveBack.
 */
#include "TaskPrinter.h"

#include "AppError.h"
#include "Calibration.h"
#include "ContactFill.h"
#include "Contacts.h"
#include "Database.h"
#include "HistoryRows.h"
#include "NumberPool.h"
#include "Options.h"
#include "PrintJobs.h"
#include "ReportRenderer.h"
#include "TemplateList.h"
#include "Waybill.h"
#include "WaybillPrint.h"
#include "WaybillTemplate.h"
#include "WebPrints.h"

#include <QFile>
#include <QPrinterInfo>
#include <QScopeGuard>
#include <QTemporaryDir>

#include <memory>

// Cancelled breaks out to the final return, which also answers for any value outside the enum.
QString DocumentResult::stateName() const {
    switch (state) {
    case State::Waiting:
        return QStringLiteral("waiting");
    case State::Printing:
        return QStringLiteral("printing");
    case State::Printed:
        return QStringLiteral("printed");
    case State::Failed:
        return QStringLiteral("failed");
    case State::Cancelled:
        break;
    }
    return QStringLiteral("cancelled");
}

namespace TaskPrinter {

namespace {

QString printerOf(const PrintTask& task) {
    // The system default may itself be empty; refusal reports that case.
    return task.printer.isEmpty() ? QPrinterInfo::defaultPrinterName() : task.printer;
}

QStringList senderNames(const PrintTask& task) {
    // Distinct saved sender names in order of first appearance, so each is loaded once per task.
    QStringList names;
    for (const TaskDocument& d : task.documents)
        if (!d.senderName.isEmpty() && !names.contains(d.senderName))
            names << d.senderName;
    return names;
}

// The open waybill of the task: its template, and one record per document with the
// document's sender and fields, its number given or drawn.
std::unique_ptr<Waybill> fill(const PrintTask& task, bool drawNumbers) {
    // idOf gives 0 for a name no template has.
    const int id = TemplateList::idOf(task.templateName);
    if (id == 0)
        throw AppError(QStringLiteral("没有名为“%1”的模板").arg(task.templateName));
    auto doc = std::make_unique<Waybill>();
    doc->prepareDataSet();
    doc->loadOptions();
    // preview passes false on a read-only database, so no numbers are drawn.
    if (!drawNumbers)
        doc->drawNoNumbers();
    auto model = std::make_unique<WaybillTemplate>(id, Database::instance()->connection());
    WaybillTemplate::checkPaperSize(model->pageWidthCm, model->pageHeightCm);
    // The template draws its values from the waybill's own record set.
    model->dataSet = &doc->record();
    doc->setTemplate(std::move(model), id, task.templateName);

    QHash<QString, std::shared_ptr<MemDataSet>> senders;
    for (const QString& name : senderNames(task)) {
        auto sender = std::make_shared<MemDataSet>();
        Contacts::loadSendersNamed(*sender, name);
        // No rows means no sender of that name; the whole fill fails and nothing is printed.
        if (sender->recordCount() == 0)
            throw AppError(QStringLiteral("没有名为“%1”的寄件人").arg(name));
        senders.insert(name, sender);
    }
    MemDataSet& record = doc->record();
    // One row is appended per document in task order, so a row index is the document's index in
    // task.documents, which Notifier and the results list rely on.
    record.emptyDataSet();
    QStringList given;
    QStringList orders;
    for (const TaskDocument& d : task.documents) {
        orders << d.order;
        record.append();
        if (!d.senderName.isEmpty()) {
            MemDataSet& sender = *senders.value(d.senderName);
            // When several saved senders share the name, the first row is used.
            sender.first();
            ContactFill::fillFromContact(sender, record, QStringLiteral("S_"));
        } else if (d.senderFields.isEmpty()) {
            doc->fillDefaultSender();
        }
        for (const auto& [key, value] : d.senderFields)
            record.setValue(key, value);
        // Document fields are set after sender fields, so a document field with a sender key
        // overrides the sender's value.
        for (const auto& [key, value] : d.fields)
            record.setValue(key, value);
        record.post();
        // given stays parallel to the rows, with an empty entry for each document that gives no
        // number.
        given << d.number;
    }
    MemDataSet records;
    records.assign(record);
    doc->fillBatch(records, {}, given);
    doc->setOrderNumbers(orders);
    return doc;
}

// Numbers of documents that did not print go back to the pool. When the database cannot
// take them now they stay held by this program and go back when it next starts.
void giveBack(Waybill& doc) noexcept {
    // Only AppError is caught and logged; with noexcept, any other exception ends the program.
    try {
        doc.returnNumbers();
    } catch (const AppError& e) {
        qWarning("%s", qUtf8Printable(e.text()));
    }
}

// The print's recorder, telling each document's fate as its job leaves.
class Notifier : public PrintJobs::JobRecorder {
public:
    Notifier(WaybillPrint& inner, const Waybill& doc, const Events& events, QList<DocumentResult>& results)
        : m_inner(inner), m_doc(doc), m_events(events), m_results(results) {}

    bool starting(int first, int count, const Destination& to) override {
        // The wrapped recorder may refuse the job; rows are marked Printing only after it agrees.
        if (!m_inner.starting(first, count, to))
            return false;
        for (int row = first; row < first + count; ++row)
            m_results[row].state = DocumentResult::State::Printing;
        return true;
    }
    void handing(int first, int count) override { m_inner.handing(first, count); }
    bool handed(int first, int count) override {
        const bool goOn = m_inner.handed(first, count);
        // On paper whatever the database said: a job it did not take is kept aside and
        // recorded later, never printed again.
        for (int row = first; row < first + count; ++row) {
            // value(row) gives an empty number when the row has none.
            m_results[row] = {DocumentResult::State::Printed, m_doc.numbers().value(row), {}};
            if (m_events.finished)
                m_events.finished(row, m_results[row]);
        }
        return goOn;
    }
    QString outcome() const override { return m_inner.outcome(); }

private:
    WaybillPrint& m_inner;
    const Waybill& m_doc;
    const Events& m_events;
    QList<DocumentResult>& m_results;
};

} // namespace

// Tests the task without drawing numbers; the printer and read-only checks apply only to real
// prints, since a preview neither prints nor records history.
QString refusal(const PrintTask& task) {
    if (TemplateList::idOf(task.templateName) == 0)
        return QStringLiteral("没有名为“%1”的模板").arg(task.templateName);
    if (!task.preview) {
        const QString printer = printerOf(task);
        if (printer.isEmpty())
            return QStringLiteral("没有指定打印机，本机也没有默认打印机");
        if (QPrinterInfo::printerInfo(printer).isNull())
            return QStringLiteral("没有名为“%1”的打印机").arg(printer);
        if (Database::instance()->readOnly())
            return QStringLiteral("%1，无法记录打印（编码和打印历史）")
                .arg(Database::instance()->readOnlyReason());
    }
    for (const QString& name : senderNames(task)) {
        MemDataSet sender;
        // Senders are loaded here and again in fill, so a sender removed in between still fails
        // the print.
        Contacts::loadSendersNamed(sender, name);
        if (sender.recordCount() == 0)
            return QStringLiteral("没有名为“%1”的寄件人").arg(name);
    }
    return {};
}

void print(const PrintTask& whole, const QString& origin, const Events& events) {
    // Documents of this task on paper already (the task sent again after the service
    // stopped half-way) are told so, not printed twice.
    QHash<QString, QString> before;
    // A number the page gives that is on a parcel already, or that an earlier document of
    // the task takes, is not printed again: two parcels with one number go astray.
    QSet<QString> onPaper;
    try {
        // Maps each document ID this task printed earlier to the number it printed with.
        before = WebPrints::printedOf(Database::instance()->connection(), whole.id);
        QStringList given;
        // Only numbers of documents not printed before are checked against the print history.
        for (const TaskDocument& d : whole.documents)
            if (!d.number.isEmpty() && !before.contains(d.id))
                given << d.number;
        onPaper = HistoryRows::onPaper(Database::instance()->connection(), given);
    } catch (const AppError& e) {
        // If either lookup fails, every document is reported failed with the error and nothing is
        // printed.
        for (int row = 0; row < whole.documents.size(); ++row)
            if (events.finished)
                events.finished(row, {DocumentResult::State::Failed, {}, e.text()});
        return;
    }
    PrintTask task = whole;
    task.documents.clear();
    QList<int> indexOf;
    QSet<QString> taken;
    // Example: A printed before, B and C both give number 123. A is reported Printed with its
    // earlier number and the flag set, B is kept and takes 123, and C fails as used by an earlier
    // document. The task then holds only B, with indexOf = [1].
    for (int row = 0; row < whole.documents.size(); ++row) {
        const TaskDocument& d = whole.documents[row];
        if (before.contains(d.id)) {
            if (events.finished)
                events.finished(row, {DocumentResult::State::Printed, before.value(d.id),
                                      QStringLiteral("此前已打印，没有再打印"), true});
            continue;
        }
        if (!d.number.isEmpty() && (onPaper.contains(d.number) || taken.contains(d.number))) {
            if (events.finished)
                events.finished(
                    row, {DocumentResult::State::Failed, d.number,
                          onPaper.contains(d.number)
                              ? QStringLiteral("单号 %1 已打印过，没有再打印").arg(d.number)
                              : QStringLiteral("单号 %1 已打印过（此任务前面的快递单用了它），没有再打印")
                                    .arg(d.number)});
            continue;
        }
        if (!d.number.isEmpty())
            taken.insert(d.number);
        indexOf << row;
        task.documents << d;
    }
    // Every document has been reported already.
    if (task.documents.isEmpty())
        return;
    Events mapped = events;
    // Translates a row of the filtered task back to its index in the whole task. It captures
    // locals by reference, so it is valid only during this call.
    mapped.finished = [&](int row, const DocumentResult& result) {
        if (events.finished)
            events.finished(indexOf.value(row), result);
    };
    QList<DocumentResult> results(task.documents.size());
    // Rows already finished, such as those Notifier reported Printed, keep their result; every
    // other row gets the given state and message.
    auto finishRest = [&](DocumentResult::State state, const QString& message) {
        for (int row = 0; row < results.size(); ++row) {
            if (results[row].finished())
                continue;
            results[row] = {state, {}, message};
            mapped.finished(row, results[row]);
        }
    };
    std::unique_ptr<Waybill> doc;
    try {
        doc = fill(task, true);
        // A page waits for each document's number: none goes out without one.
        if (doc->withoutNumber() > 0)
            throw AppError(QStringLiteral("单号库中可用的单号不够：此任务还差 %1 个，没有打印")
                               .arg(doc->withoutNumber()));
        QStringList documents;
        for (const TaskDocument& d : task.documents)
            documents << d.id;
        doc->setWebTask(task.id, origin, documents);
        WaybillPrint recorder(*doc, Options::SaveHistory.read());
        if (const QString refusal = recorder.refusal(); !refusal.isEmpty())
            throw AppError(refusal);
        ReportPage page = doc->compose();
        page.copies = task.copies;
        const QString printer = printerOf(task);
        // The calibration is chosen by the resolved printer name and the template's id.
        page.calibration = Calibration::load(Database::instance()->connection(), printer, doc->templateId());
        bool cancelled = false;
        Notifier notifier(recorder, *doc, mapped, results);
        const int sent = PrintJobs::sendTo(
            printer, page,
            [&](int, int) {
                // Once keepGoing says no, cancellation sticks for the rest of the job; without a
                // keepGoing callback the job is never cancelled.
                cancelled = cancelled || (events.keepGoing && !events.keepGoing());
                return !cancelled;
            },
            nullptr, &notifier);
        // Fewer documents sent than rows means the rest are cancelled, or failed with the
        // recorder's outcome, or failed with a message naming the printer.
        if (sent < results.size()) {
            if (cancelled)
                finishRest(DocumentResult::State::Cancelled, QStringLiteral("已取消"));
            else
                finishRest(DocumentResult::State::Failed,
                           recorder.outcome().isEmpty()
                               ? QStringLiteral("打印机“%1”没有接受打印任务").arg(printer)
                               : recorder.outcome());
        }
    } catch (const AppError& e) {
        // A fill error, a number shortage or a recorder refusal lands here. Rows not yet finished
        // are failed with its text.
        finishRest(DocumentResult::State::Failed, e.text());
    }
    // Runs after success, cancellation or failure alike, but only if fill produced a waybill.
    if (doc)
        giveBack(*doc);
}

QByteArray preview(const PrintTask& task, QStringList* numbers) {
    // On a read-only database no numbers are drawn, so the PDF shows only numbers the page gave.
    std::unique_ptr<Waybill> doc = fill(task, !Database::instance()->readOnly());
    // The guard returns the numbers however the function leaves, including by an exception after
    // fill, so a preview never keeps pool numbers.
    const auto returnNumbers = qScopeGuard([&doc] { giveBack(*doc); });
    ReportPage page = doc->compose();
    page.copies = task.copies;
    // Without a named printer no calibration is applied; the default printer is not looked up for
    // a preview.
    if (!task.printer.isEmpty())
        page.calibration =
            Calibration::load(Database::instance()->connection(), task.printer, doc->templateId());
    // The numbers are copied out before the guard gives them back.
    if (numbers)
        *numbers = doc->numbers();
    // The temporary directory and the PDF in it are removed when dir is destroyed; the file is
    // read while dir is still alive.
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("preview.pdf"));
    QFile pdf(file);
    // The checks short-circuit, so nothing is written when the directory could not be made.
    if (!dir.isValid() || !ReportRenderer::writePdf(page, file) || !pdf.open(QIODevice::ReadOnly))
        throw AppError(QStringLiteral("无法生成预览 PDF（临时目录不可写或磁盘已满）"));
    return pdf.readAll();
}

} // namespace TaskPrinter
