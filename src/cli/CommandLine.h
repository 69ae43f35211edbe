#pragma once

#include <QStringList>

// The commands that run without a window, on the same data directory and model code as
// the desktop program. Errors go to stderr; the answer is the process exit code.
namespace CommandLine {

// Exit codes.
enum Exit {
    Done = 0,
    Failed = 1,     // nothing was done (a message says why)
    BadUsage = 2,   // unknown command or option: the usage went to stderr
    Incomplete = 3, // done, but not all of it: waybills without a number, history not saved
};

// What the arguments ask for, told before any window system is touched.
enum class Mode { Desktop, Help, Command, Unknown };
// args as main() gets them (program name first), "--data-dir DIR" already taken out.
Mode classify(const QStringList& args);

// args with the program name first; --data-dir is taken out here.
int run(const QStringList& args);
QString usage();

} // namespace CommandLine
