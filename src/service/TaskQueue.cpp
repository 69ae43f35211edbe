/*
 * Runs print-service tasks one at a time, oldest first, from a deque that also keeps finished
 * ones. add checks a request and queues it, and schedule posts a zero-delay timer to runNext.
 * runNext takes the first queued task, makes its preview PDF or prints it, marks it done, trims
 * old finished tasks through forget and schedules the next. Each document's outcome passes through
 * finished, which stores it and notifies the sending client. A task's cancel flag is read before
 * it starts and, while it prints, between sheets, where processEvents lets a cancel request
 * arrive.
 */
#include "TaskQueue.h"

#include "AppError.h"
#include "ServiceLimits.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QTimer>

// One slot in results per document, in the same order as print().documents. State goes from Queued
// to Running to Done, or from Queued straight to Done when cancelled.
struct TaskQueue::Task {
    enum class State { Queued, Running, Done };
    ServiceRequest request;
    quint64 client = 0;
    QString origin;
    State state = State::Queued;
    // Set by cancel and cancelAll. runNext reads it before a task starts, and keepGoing reads it
    // between sheets.
    bool cancel = false;
    QList<DocumentResult> results;

    const PrintTask& print() const { return request.task; }
    int count(DocumentResult::State s) const {
        return int(std::count_if(results.cbegin(), results.cend(),
                                 [s](const DocumentResult& r) { return r.state == s; }));
    }
    // Printed now, not told printed from an earlier sending.
    int printedNow() const {
        // Example: three documents Printed, one of them marked earlier, gives 2.
        return int(std::count_if(results.cbegin(), results.cend(), [](const DocumentResult& r) {
            return r.state == DocumentResult::State::Printed && !r.earlier;
        }));
    }
};

TaskQueue::TaskQueue(Send send, QObject* parent) : QObject(parent), m_send(std::move(send)) {}

TaskQueue::~TaskQueue() = default;

TaskQueue::Task* TaskQueue::find(const QString& id) const {
    // Finished tasks that are still remembered are searched too, so add refuses an ID that a
    // finished task still holds.
    for (const auto& t : m_tasks)
        if (t->print().id == id)
            return t.get();
    return nullptr;
}

QJsonObject TaskQueue::add(const ServiceRequest& request, quint64 client, const QString& origin) {
    if (find(request.task.id))
        return ServiceProtocol::failure(request, QStringLiteral("任务编号“%1”已经用过").arg(request.task.id));
    QString refusal;
    // An AppError thrown while checking becomes the refusal text, so the request is answered with
    // a failure instead of the exception escaping.
    try {
        refusal = TaskPrinter::refusal(request.task);
    } catch (const AppError& e) {
        refusal = e.text();
    }
    if (!refusal.isEmpty())
        return ServiceProtocol::failure(request, refusal);
    auto task = std::make_shared<Task>();
    task->request = request;
    task->client = client;
    task->origin = origin;
    // Every document starts as Waiting, so status can list all of them before any prints.
    task->results.resize(request.task.documents.size());
    // Counted before the push, and every task that is not Done counts, the running one included.
    // Example: one running and two queued gives tasksAhead 3.
    const int ahead = int(std::count_if(m_tasks.cbegin(), m_tasks.cend(),
                                        [](const auto& t) { return t->state != Task::State::Done; }));
    m_tasks.push_back(task);
    forget();
    // The run is deferred to the event loop, so add returns before the task starts. If add is
    // reached from inside a running task's event processing, schedule does nothing, and the
    // running task's tail picks this one up.
    schedule();
    // A preview's reply is sent by runNext once the PDF exists. The empty answer tells the caller
    // there is nothing to send now.
    if (request.task.preview)
        return {};
    QJsonObject reply = ServiceProtocol::success(request);
    reply.insert(QStringLiteral("taskID"), request.task.id);
    reply.insert(QStringLiteral("tasksAhead"), ahead);
    return reply;
}

QJsonObject TaskQueue::status(const ServiceRequest& request, const QString& origin) const {
    // Another page's task is not told about, nor told to exist.
    const Task* task = find(request.taskId);
    if (task && task->origin != origin)
        task = nullptr;
    if (!task)
        return ServiceProtocol::failure(request, QStringLiteral("没有编号为“%1”的任务").arg(request.taskId));
    QJsonArray documents;
    for (int i = 0; i < task->results.size(); ++i) {
        const DocumentResult& r = task->results[i];
        QJsonObject d{{QStringLiteral("documentID"), task->print().documents[i].id},
                      {QStringLiteral("status"), r.stateName()},
                      {QStringLiteral("number"), r.number}};
        if (!r.message.isEmpty())
            d.insert(QStringLiteral("msg"), r.message);
        documents.append(d);
    }
    // Indexed by Task::State, so it must stay in the enum's order: Queued, Running, Done.
    static const char* const states[] = {"queued", "printing", "done"};
    QJsonObject reply = ServiceProtocol::success(request);
    reply.insert(QStringLiteral("taskID"), request.taskId);
    reply.insert(QStringLiteral("taskStatus"), QLatin1String(states[int(task->state)]));
    reply.insert(QStringLiteral("documents"), documents);
    return reply;
}

QJsonObject TaskQueue::cancel(const ServiceRequest& request, const QString& origin) {
    Task* task = find(request.taskId);
    if (task && task->origin != origin)
        task = nullptr;
    if (!task)
        return ServiceProtocol::failure(request, QStringLiteral("没有编号为“%1”的任务").arg(request.taskId));
    if (task->state == Task::State::Done)
        return ServiceProtocol::failure(request, QStringLiteral("任务“%1”已经结束").arg(request.taskId));
    task->cancel = true;
    QJsonObject reply = ServiceProtocol::success(request);
    reply.insert(QStringLiteral("taskID"), request.taskId);
    // A queued task ends now; the one under way after its current document.
    if (task->state == Task::State::Queued) {
        task->state = Task::State::Done;
        m_send(task->client, reply);
        for (int i = 0; i < task->results.size(); ++i)
            finished(*task, i, {DocumentResult::State::Cancelled, {}, QStringLiteral("已取消")});
        return {};
    }
    return reply;
}

void TaskQueue::cancelAll() {
    // Queued tasks are not closed here. runNext closes them one per timer as it reaches them.
    for (const auto& t : m_tasks)
        if (t->state != Task::State::Done)
            t->cancel = true;
}

void TaskQueue::schedule() {
    // m_scheduled keeps more than one timer from being pending at once. While a task runs, nothing
    // is posted, because runNext's tail schedules again.
    if (m_scheduled || m_running)
        return;
    m_scheduled = true;
    QTimer::singleShot(0, this, [this] {
        m_scheduled = false;
        runNext();
    });
}

void TaskQueue::runNext() {
    // Guards against re-entry from the event processing that keepGoing does.
    if (m_running)
        return;
    std::shared_ptr<Task> task;
    for (const auto& t : m_tasks)
        if (t->state == Task::State::Queued) {
            task = t;
            break;
        }
    if (!task)
        return;
    // A queued task cancelled through cancelAll ends without printing. It returns before the
    // common tail, so forget is not run for it here.
    if (task->cancel) {
        task->state = Task::State::Done;
        for (int i = 0; i < task->results.size(); ++i)
            finished(*task, i, {DocumentResult::State::Cancelled, {}, QStringLiteral("已取消")});
        schedule();
        return;
    }
    task->state = Task::State::Running;
    // Set before printing so that busy() is true and schedule holds off while keepGoing processes
    // events.
    m_running = task.get();
    if (task->print().preview) {
        QJsonObject reply;
        try {
            QStringList numbers;
            const QByteArray pdf = TaskPrinter::preview(task->print(), &numbers);
            reply = ServiceProtocol::success(task->request);
            reply.insert(QStringLiteral("taskID"), task->print().id);
            QJsonArray documents;
            // numbers.value(i) gives an empty string where preview returned fewer numbers than
            // documents.
            for (int i = 0; i < task->print().documents.size(); ++i)
                documents.append(QJsonObject{{QStringLiteral("documentID"), task->print().documents[i].id},
                                             {QStringLiteral("number"), numbers.value(i)}});
            reply.insert(QStringLiteral("documents"), documents);
            reply.insert(QStringLiteral("pdf"), QString::fromLatin1(pdf.toBase64()));
        } catch (const AppError& e) {
            reply = ServiceProtocol::failure(task->request, e.text());
            reply.insert(QStringLiteral("taskID"), task->print().id);
        }
        // A preview's documents get no results, so a later status lists none for it.
        task->results.clear();
        m_send(task->client, reply);
    } else {
        TaskPrinter::Events events;
        events.finished = [this, task](int document, const DocumentResult& result) {
            finished(*task, document, result);
        };
        events.keepGoing = [task] {
            // Other clients are served while the printer is fed: a cancel gets through.
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            return !task->cancel;
        };
        const QString start = QStringLiteral("网页打印：任务 %1，开始打印 %2 张")
                                  .arg(task->print().id)
                                  .arg(task->results.size());
        Q_EMIT activity(start);
        Q_EMIT logged(start);
        TaskPrinter::print(task->print(), task->origin, events);
        const int printed = task->printedNow();
        m_printedSinceStart += printed;
        QString text = QStringLiteral("网页打印：任务 %1 结束，本次打印 %2/%3 张")
                           .arg(task->print().id)
                           .arg(printed)
                           .arg(task->results.size());
        // Printed in total minus printed now. Example: 3 Printed with 1 earlier gives printed 2
        // and earlier 1, so the clause is added.
        if (const int earlier = task->count(DocumentResult::State::Printed) - printed)
            text += QStringLiteral("，%1 张此前已打印（没有再打印）").arg(earlier);
        if (const int failed = task->count(DocumentResult::State::Failed))
            text += QStringLiteral("，%1 张失败").arg(failed);
        if (const int cancelled = task->count(DocumentResult::State::Cancelled))
            text += QStringLiteral("，%1 张已取消").arg(cancelled);
        text += QStringLiteral("；服务启动以来共打印 %1 张").arg(m_printedSinceStart);
        Q_EMIT activity(text);
        Q_EMIT logged(text);
    }
    task->state = Task::State::Done;
    m_running = nullptr;
    forget();
    schedule();
}

void TaskQueue::finished(Task& task, int document, const DocumentResult& result) {
    // An out-of-range index is ignored rather than written or notified.
    if (document < 0 || document >= task.results.size())
        return;
    task.results[document] = result;
    QJsonObject note{{QStringLiteral("cmd"), QStringLiteral("notifyPrintResult")},
                     {QStringLiteral("taskID"), task.print().id},
                     {QStringLiteral("documentID"), task.print().documents[document].id},
                     {QStringLiteral("status"), result.stateName()},
                     {QStringLiteral("number"), result.number}};
    if (!result.message.isEmpty())
        note.insert(QStringLiteral("msg"), result.message);
    m_send(task.client, note);
    // The status bar shows progress only for documents printed this time, not for those reported
    // as printed earlier.
    if (result.state == DocumentResult::State::Printed && !result.earlier)
        Q_EMIT activity(QStringLiteral("网页打印：任务 %1，已打印 %2/%3 张")
                            .arg(task.print().id)
                            .arg(task.printedNow())
                            .arg(task.results.size()));
}

void TaskQueue::forget() {
    // Keeps at most ServiceLimits::RememberedTasks finished tasks. The oldest finished ones are
    // dropped first, because the deque is oldest first, and queued or running tasks are never
    // removed. Example: with one finished task more than the limit, only the oldest finished one
    // is erased.
    qsizetype done = std::count_if(m_tasks.cbegin(), m_tasks.cend(),
                                   [](const auto& t) { return t->state == Task::State::Done; });
    for (auto it = m_tasks.begin(); it != m_tasks.end() && done > ServiceLimits::RememberedTasks;) {
        if ((*it)->state == Task::State::Done) {
            it = m_tasks.erase(it);
            --done;
        } else {
            ++it;
        }
    }
}
