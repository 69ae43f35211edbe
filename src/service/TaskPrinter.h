#pragma once

#include "ServiceRequest.h"

#include <QByteArray>
#include <QStringList>

#include <functional>

// What became of one document of a task.
struct DocumentResult {
    enum class State { Waiting, Printing, Printed, Failed, Cancelled };
    State state = State::Waiting;
    QString number;
    QString message;
    bool earlier = false; // printed by an earlier sending of the task, not again now

    // "waiting", "printing", "printed", "failed", "cancelled": the protocol's names.
    QString stateName() const;
    bool finished() const { return state != State::Waiting && state != State::Printing; }
};

// A task of the print service through the same core as a batch from the window: one
// waybill per document, numbers from the pool unless the page has one, history rows and
// used numbers recorded as each job leaves, numbers of what did not print given back.
namespace TaskPrinter {

// What can be told before the task is queued: an unknown template, printer or saved
// sender. Empty when the task may be queued.
QString refusal(const PrintTask& task);

struct Events {
    // Each document once, as soon as its fate is known, in document order.
    std::function<void(int document, const DocumentResult& result)> finished;
    // Asked between sheets: false stops after the document being printed. Also the
    // moment to serve other clients.
    std::function<bool()> keepGoing;
};

// The task on its printer; every document ends up printed, failed or cancelled. The
// history rows it writes are marked as printed for `origin`.
void print(const PrintTask& task, const QString& origin, const Events& events);

// The task as a PDF, nothing recorded: the numbers the waybills show (drawn from the
// pool and given back at once, or the page's own) in `numbers`. AppError when it cannot
// be made.
QByteArray preview(const PrintTask& task, QStringList* numbers);

} // namespace TaskPrinter
