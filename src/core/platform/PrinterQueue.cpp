#include "PrinterQueue.h"

#include <QLibrary>
#include <cups/cups.h>

namespace PrinterQueue {

JobState jobState(const QString& printer, const QString& titleMark) {
    if (printer.isEmpty() || titleMark.isEmpty())
        return JobState::Unknown;
    // Loaded only for this rare question: every start of the program would carry the
    // print system's library and its own dependencies otherwise.
    QLibrary cups(QStringLiteral("cups"), 2);
    using GetJobs = int (*)(http_t*, cups_job_t**, const char*, int, int);
    using FreeJobs = void (*)(int, cups_job_t*);
    const auto getJobs = reinterpret_cast<GetJobs>(cups.resolve("cupsGetJobs2"));
    const auto freeJobs = reinterpret_cast<FreeJobs>(cups.resolve("cupsFreeJobs"));
    if (!getJobs || !freeJobs)
        return JobState::Unknown;
    cups_job_t* jobs = nullptr;
    const int count = getJobs(CUPS_HTTP_DEFAULT, &jobs, printer.toUtf8().constData(), 0, CUPS_WHICHJOBS_ALL);
    JobState state = JobState::Unknown;
    // The newest job with the mark speaks for it: a job is handed over once.
    int newest = -1;
    for (int i = 0; i < count; ++i) {
        if (!jobs[i].title || !QString::fromUtf8(jobs[i].title).contains(titleMark) || jobs[i].id < newest)
            continue;
        newest = jobs[i].id;
        switch (jobs[i].state) {
        case IPP_JSTATE_PROCESSING:
        case IPP_JSTATE_COMPLETED:
            state = JobState::Printing;
            break;
        case IPP_JSTATE_PENDING:
        case IPP_JSTATE_HELD:
        case IPP_JSTATE_STOPPED:
            // A job's size counts the documents it has received whole.
            state = jobs[i].size > 0 ? JobState::Printing : JobState::Dropped;
            break;
        case IPP_JSTATE_CANCELED:
        case IPP_JSTATE_ABORTED:
            state = JobState::Dropped;
            break;
        }
    }
    if (count > 0)
        freeJobs(count, jobs);
    return state;
}

} // namespace PrinterQueue
