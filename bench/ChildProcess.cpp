/*
 * Measures a program's wall time and peak resident memory in a process of its own. measure starts
 * this bench executable again with --measure and the program's arguments. In that helper,
 * measureMain spawns the program, reaps it with wait4 to get its resource usage, and prints one
 * line that measure parses back into seconds and megabytes.
 */
#include "ChildProcess.h"

#include <QCoreApplication>
#include <QProcess>

#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

extern char** environ;

namespace ChildProcess {

Run measure(const QString& program, const QStringList& args) {
    QProcess helper;
    helper.setStandardErrorFile(QProcess::nullDevice());
    helper.start(QCoreApplication::applicationFilePath(), QStringList{"--measure", program} + args);
    if (!helper.waitForFinished(-1))
        return {};
    // The helper prints "SECONDS PEAK_KB\n". Any output that does not split into exactly two parts
    // returns the default Run, with both values at -1.
    const QStringList figures = QString::fromLatin1(helper.readAllStandardOutput()).split(QLatin1Char(' '));
    if (figures.size() != 2)
        return {};
    // trimmed drops the newline before conversion, so "1.250 204800\n" gives 1.25 s and 200 MB.
    return {figures[0].toDouble(), figures[1].trimmed().toDouble() / 1024.0};
}

int measureMain(int argc, char* argv[]) {
    if (argc < 3)
        return 2;
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    // The child's stdout and stderr go to /dev/null, so only the figures line below reaches
    // whoever reads this process.
    posix_spawn_file_actions_addopen(&files, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&files, 2, "/dev/null", O_WRONLY, 0);
    timespec start{};
    clock_gettime(CLOCK_MONOTONIC, &start);
    pid_t pid = 0;
    // argv[1] is "--measure", so argv + 2 hands the program its own path as argv[0], followed by
    // the remaining arguments.
    const int spawned = posix_spawn(&pid, argv[2], &files, nullptr, argv + 2, environ);
    posix_spawn_file_actions_destroy(&files);
    if (spawned != 0)
        return 1;
    int status = 0;
    rusage usage{};
    // wait4 both reaps the child and fills usage with that child's own counts. The time therefore
    // runs from before the spawn to after the reap.
    if (wait4(pid, &status, 0, &usage) != pid)
        return 1;
    timespec end{};
    clock_gettime(CLOCK_MONOTONIC, &end);
    const double seconds = double(end.tv_sec - start.tv_sec) + double(end.tv_nsec - start.tv_nsec) / 1e9;
    std::printf("%.3f %ld\n", seconds, usage.ru_maxrss);
    return 0;
}

} // namespace ChildProcess
