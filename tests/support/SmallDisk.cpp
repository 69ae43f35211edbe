/*
 * Runs a shell script under unshare in new user and mount namespaces. There the caller is mapped
 * to root and can mount a tmpfs of the requested size over the directory; unavailable probes this
 * once with a small disk.
 */
#include "SmallDisk.h"

#include <QDir>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

QString SmallDisk::unavailable() {
    QTemporaryDir dir;
    // 100 KiB written into a 64 KiB tmpfs must come out shorter than 102400 bytes; if it does not,
    // the size limit did not hold and the probe reports failure.
    const Result probe = run(dir.path(), 64,
                             QStringLiteral("dd if=/dev/zero of=\"$DISK/x\" bs=1k count=100 2>/dev/null; "
                                            "test \"$(stat -c %s \"$DISK/x\")\" -lt 102400"));
    return probe.code == 0 ? QString()
                           : QStringLiteral("no tmpfs in a user namespace here: %1").arg(probe.err.trimmed());
}

SmallDisk::Result SmallDisk::run(const QString& mountPoint, int kilobytes, const QString& script) {
    QDir().mkpath(mountPoint);
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("DISK", mountPoint);
    env.insert("CORVANE", QStringLiteral(CORVANE_EXE));
    env.remove("DISPLAY");
    p.setProcessEnvironment(env);
    p.start("unshare", {"--user", "--map-root-user", "--mount", "sh", "-c",
                        QStringLiteral("mount -t tmpfs -o size=%1k tmpfs \"$DISK\" || exit 97\n%2")
                            .arg(kilobytes)
                            .arg(script)});
    // After two minutes, or when unshare cannot start, the default Result comes back: code -1 and
    // no output.
    if (!p.waitForFinished(120000))
        return {};
    // A crashed shell also reports -1 rather than its exit code.
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
            QString::fromUtf8(p.readAllStandardOutput()), QString::fromUtf8(p.readAllStandardError())};
}
