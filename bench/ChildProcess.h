#pragma once

#include <QString>
#include <QStringList>

// A program's run as a process of its own: its time and its peak memory. It is started
// by a small process of the bench's (corvane-bench --measure), never forked from the bench
// itself: a child forked from a large process counts that process's pages in its peak
// until it execs, so the figure would depend on what ran before.
namespace ChildProcess {

struct Run {
    double seconds = -1;
    double peakMb = -1;
};
Run measure(const QString& program, const QStringList& args);

// corvane-bench --measure PROGRAM ARGS...: starts the program (its output discarded),
// waits for it and prints "SECONDS PEAK_KB". Called before anything else is set up.
int measureMain(int argc, char* argv[]);

} // namespace ChildProcess
