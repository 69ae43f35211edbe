#pragma once

#include "ServiceRequest.h"
#include "TaskPrinter.h"

#include <QJsonObject>
#include <QObject>

#include <deque>
#include <functional>
#include <memory>

// The print service's tasks, run one after another in the order they came; each client
// is told its documents' fate as it is known. Finished tasks are remembered for a while
// so a page may still ask how they went.
class TaskQueue : public QObject {
    Q_OBJECT
public:
    // A message for the client that sent the task (it may have gone since).
    using Send = std::function<void(quint64 client, const QJsonObject& message)>;
    explicit TaskQueue(Send send, QObject* parent = nullptr);
    ~TaskQueue() override;

    // A print request: refused at once (unknown template, printer, sender; a task ID in
    // use), else queued. The answer is the reply; a preview's reply comes when its PDF is
    // made (and the answer is then empty).
    QJsonObject add(const ServiceRequest& request, quint64 client, const QString& origin);
    // A task is seen and cancelled by the origin that sent it only.
    QJsonObject status(const ServiceRequest& request, const QString& origin) const;
    QJsonObject cancel(const ServiceRequest& request, const QString& origin);
    // Stops what is queued and the task under way after its current document.
    void cancelAll();
    bool busy() const { return m_running != nullptr; }

Q_SIGNALS:
    // What the clerk sees in the status bar.
    void activity(const QString& text);
    // A task began or ended: a line for the service's log.
    void logged(const QString& line);

private:
    struct Task;
    void schedule();
    void runNext();
    void finished(Task& task, int document, const DocumentResult& result);
    void forget();
    Task* find(const QString& id) const;

    Send m_send;
    std::deque<std::shared_ptr<Task>> m_tasks; // oldest first: queued, running and finished
    Task* m_running = nullptr;
    bool m_scheduled = false;
    int m_printedSinceStart = 0; // documents printed (not told printed before) since the service started
};
