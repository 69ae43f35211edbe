/*
 * Runs a private CUPS scheduler with one raw queue whose backend script writes each job to a file.
 * The constructor checks the tools, lets configure write directories, configuration and backend,
 * then starts cupsd and waits for its socket before addQueue creates the queue. A failing step
 * stops there and leaves its reason in m_failure. jobs and waitForJobs read the backend's output
 * directory, and the destructor stops the daemon.
 */
#include "CupsQueue.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QThread>

#include <algorithm>

namespace {

// Fails on an open error or a short write; permissions are applied only after the data is written
// and the file closed.
bool writeFile(const QString& path, const QByteArray& text, QFile::Permissions perms) {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(text) != text.size())
        return false;
    f.close();
    return f.setPermissions(perms);
}

// The backend copies the job's data into the directory its device address names;
// written under a temporary name so a half-written job is never seen.
const QByteArray kBackend = R"(#!/bin/sh
if [ $# -eq 0 ]; then echo 'direct corvanetest "Unknown" "Corvane test queue"'; exit 0; fi
out=${DEVICE_URI#corvanetest:}
if [ -n "$6" ]; then cat "$6"; else cat; fi > "$out/.job-$1" && mv "$out/.job-$1" "$out/job-$1.pdf"
)";

} // namespace

CupsQueue::CupsQueue(const QString& queueName) {
    const QString cupsd = QStandardPaths::findExecutable("cupsd", {"/usr/sbin", "/sbin"});
    if (cupsd.isEmpty() || QStandardPaths::findExecutable("lpadmin", {"/usr/sbin", "/usr/bin"}).isEmpty()) {
        m_failure = "cupsd or lpadmin is not installed (packages cups-daemon, cups-client)";
        return;
    }
    if (!QFileInfo::exists("/usr/lib/cups/daemon/cups-exec")) {
        m_failure = "/usr/lib/cups/daemon/cups-exec is missing";
        return;
    }
    if (!m_root.isValid() || !configure()) {
        m_failure = "cannot write the scheduler's configuration";
        return;
    }
    m_daemon.setProcessChannelMode(QProcess::MergedChannels);
    // -f keeps cupsd in the foreground so this QProcess owns it and the destructor can stop it; -c
    // and -s point it at the files configure wrote.
    m_daemon.start(cupsd,
                   {"-f", "-c", m_root.filePath("cupsd.conf"), "-s", m_root.filePath("cups-files.conf")});
    if (!m_daemon.waitForStarted(10000)) {
        m_failure = "cupsd did not start: " + m_daemon.errorString();
        return;
    }
    const QDeadlineTimer deadline(15000);
    // The socket file is the sign that cupsd is listening; the loop polls every 50 ms and gives up
    // early, with the daemon's merged output, if it has exited.
    while (!QFileInfo::exists(m_root.filePath("cups.sock")) && !deadline.hasExpired()) {
        if (m_daemon.state() != QProcess::Running) {
            m_failure = "cupsd stopped: " + QString::fromLocal8Bit(m_daemon.readAll()).trimmed();
            return;
        }
        QThread::msleep(50);
    }
    if (!QFileInfo::exists(m_root.filePath("cups.sock"))) {
        m_failure = "cupsd opened no socket within 15 s";
        return;
    }
    addQueue(queueName);
}

CupsQueue::~CupsQueue() {
    if (m_daemon.state() == QProcess::NotRunning)
        return;
    // Terminate first, kill after 10 s, then wait again so the process is gone before m_daemon is
    // destroyed.
    m_daemon.terminate();
    if (!m_daemon.waitForFinished(10000))
        m_daemon.kill();
    m_daemon.waitForFinished(5000);
}

QString CupsQueue::server() const {
    return m_root.filePath("cups.sock");
}

bool CupsQueue::configure() {
    const QDir root(m_root.path());
    // bin/backend is where ServerBin makes cupsd look for the test backend; out receives the jobs.
    for (const char* sub :
         {"spool", "spool/tmp", "cache", "state", "tmp", "out", "ppd", "bin", "bin/backend"})
        if (!root.mkpath(sub))
            return false;
    // Filters and helpers come from the system; only the backend is ours.
    for (const char* sub : {"filter", "daemon", "cgi-bin", "driver", "monitor", "notifier"})
        if (QFileInfo::exists(QStringLiteral("/usr/lib/cups/") + sub))
            QFile::link(QStringLiteral("/usr/lib/cups/") + sub, root.filePath(QStringLiteral("bin/") + sub));
    // Read and execute for group and others so these directories can be entered by other users as
    // well as the owner.
    const QFile::Permissions open = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                    QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther;
    QFile::setPermissions(root.path(), open);
    QFile::setPermissions(root.filePath("bin"), open);
    QFile::setPermissions(root.filePath("bin/backend"), open);
    // The backend copies into out/, whoever the scheduler runs it as.
    QFile::setPermissions(root.filePath("out"), open | QFile::WriteGroup | QFile::WriteOther);
    const QString r = root.path();
    // Listens only on the socket inside the temporary root, with browsing, the web interface and
    // authentication off and every location open.
    const QByteArray daemonConf =
        QStringLiteral(
            "Listen %1/cups.sock\nLogLevel info\nWebInterface No\nBrowsing No\nDefaultAuthType None\n"
            "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
            "<Policy default>\n  <Limit All>\n    Order deny,allow\n  </Limit>\n</Policy>\n")
            .arg(r)
            .toUtf8();
    // Every path cupsd writes is kept under the temporary root, and ServerBin makes it use the bin
    // tree built above.
    const QByteArray filesConf =
        QStringLiteral(
            "ServerRoot %1\nServerBin %1/bin\nStateDir %1/state\nCacheDir %1/cache\nRequestRoot %1/spool\n"
            "TempDir %1/tmp\nErrorLog %1/error_log\nAccessLog %1/access_log\nPageLog %1/page_log\n"
            "Printcap %1/printcap\nSystemGroup root\n")
            .arg(r)
            .toUtf8();
    return writeFile(root.filePath("cupsd.conf"), daemonConf,
                     QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup) &&
           writeFile(root.filePath("cups-files.conf"), filesConf,
                     QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup) &&
           writeFile(root.filePath("bin/backend/corvanetest"), kBackend,
                     QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

bool CupsQueue::addQueue(const QString& name) {
    QProcess admin;
    admin.setProcessChannelMode(QProcess::MergedChannels);
    // -E enables the queue and accepts jobs, -v hands the backend the out directory after its
    // scheme prefix, and -m raw passes job data through without a driver.
    admin.start("lpadmin", {"-h", server(), "-p", name, "-E", "-v", "corvanetest:" + m_root.filePath("out"),
                            "-m", "raw"});
    if (!admin.waitForFinished(30000) || admin.exitCode() != 0) {
        m_failure = "lpadmin refused the queue: " + QString::fromLocal8Bit(admin.readAll()).trimmed();
        return false;
    }
    return true;
}

QStringList CupsQueue::jobs() const {
    QFileInfoList found = QDir(m_root.filePath("out")).entryInfoList({"job-*.pdf"}, QDir::Files);
    // The numeric part of the name: job-12.pdf gives completeBaseName job-12 and mid(4) 12, so
    // job-9 sorts before job-10 where a name sort would not.
    const auto id = [](const QFileInfo& f) { return f.completeBaseName().mid(4).toInt(); };
    std::sort(found.begin(), found.end(),
              [&](const QFileInfo& a, const QFileInfo& b) { return id(a) < id(b); });
    QStringList files;
    for (const QFileInfo& f : found)
        files << f.absoluteFilePath();
    return files;
}

bool CupsQueue::waitForJobs(int count, int msecs) const {
    const QDeadlineTimer deadline(msecs);
    // Polls every 100 ms; a count of zero or less returns true at once.
    while (jobs().size() < count) {
        if (deadline.hasExpired())
            return false;
        QThread::msleep(100);
    }
    return true;
}
