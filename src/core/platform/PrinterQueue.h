#pragma once

#include <QString>

// What the system's print scheduler says of a job this program handed to one of its
// queues, found by the mark in its title (a program killed while handing a job over never
// learnt the job's number).
namespace PrinterQueue {

enum class JobState {
    Printing, // printed, printing, or wholly received and waiting its turn
    Dropped,  // cancelled, aborted, or created without its document (the sender died)
    Unknown,  // no such job, or the scheduler could not be asked
};

JobState jobState(const QString& printer, const QString& titleMark);

} // namespace PrinterQueue
