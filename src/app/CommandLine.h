#pragma once

#include <QStringList>

// The commands that run without a window, on the same data directory and model code as
// the desktop program. Errors go to stderr; the answer is the process exit code.
namespace CommandLine {
// Whether the arguments name a command (else the desktop program starts).
bool IsCommand(const QStringList& args);
// args without the program name; --data-dir already taken out.
int Run(const QStringList& args);
QString Usage();
} // namespace CommandLine
