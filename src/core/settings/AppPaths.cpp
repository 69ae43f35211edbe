/*
 * Finds the data directory once, from the arguments, the environment or the executable's location,
 * and keeps it as an absolute path in g_dataDir; every file path and permission mode is then
 * derived from it. resolve sets the directory before creating it, so makeDir already sees it as
 * the data directory. dataDir falls back to the executable's directory when nothing was set. The
 * modes of new files and folders follow the group-write bit of the data directory.
 */
#include "AppPaths.h"

#include "AppError.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace {
// Empty until setDataDir runs; dataDir fills it on first use.
QString g_dataDir;

bool isWritableDir(const QString& dir) {
    const QFileInfo info(dir);
    return info.isDir() && info.isWritable();
}

// Installed (a package, or cmake --install): the program lies in <prefix>/bin beside its
// documents in <prefix>/share/doc/corvane. Data never goes into such a directory, not
// even when it is writable (run as root).
bool isInstalled(const QString& exeDir) {
    return QFileInfo(exeDir).fileName() == QLatin1String("bin") &&
           QFileInfo(QDir(exeDir).filePath(QStringLiteral("../share/doc/corvane"))).isDir();
}
} // namespace

QString AppPaths::resolve(QStringList* args) {
    QString dir;
    if (args) {
        // Only the first "--data-dir" counts; a later one stays in args.
        const qsizetype at = args->indexOf(QStringLiteral("--data-dir"));
        if (at >= 0) {
            // "--data-dir" as the last argument has no value and is refused rather than read as an
            // empty directory.
            if (at + 1 >= args->size())
                throw AppError(QStringLiteral("--data-dir 需要一个目录"));
            dir = args->at(at + 1);
            // Removes both the flag and its value, so later argument parsing never sees them.
            args->remove(at, 2);
        }
    }
    // An empty --data-dir value or environment variable falls through to the next source.
    if (dir.isEmpty())
        dir = qEnvironmentVariable("CORVANE_DATA_DIR");
    if (dir.isEmpty()) {
        dir = QCoreApplication::applicationDirPath();
        // An installation's bin directory is passed over even when writable; any other executable
        // directory only when it is not writable.
        if (isInstalled(dir) || !isWritableDir(dir))
            dir = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    }
    // Set before the folder is made: a new data directory is the owner's alone.
    setDataDir(dir);
    if (!makeDir(dir))
        throw AppError(QStringLiteral("无法创建数据目录：%1").arg(dir));
    // The absolute form stored by setDataDir, not dir as it was given.
    return g_dataDir;
}

void AppPaths::setDataDir(const QString& dir) {
    // A relative dir is resolved against the working directory at this moment, so later changes of
    // the working directory do not move the data.
    g_dataDir = QDir(dir).absolutePath();
}

QString AppPaths::dataDir() {
    // Used before resolve, the executable's directory is taken without being created or checked.
    if (g_dataDir.isEmpty())
        setDataDir(QCoreApplication::applicationDirPath());
    return g_dataDir;
}

QString AppPaths::filePath(const QString& fileName) {
    return QDir(dataDir()).filePath(fileName);
}

namespace {
bool sharedWithGroup() {
    // Reads the directory's current mode on every call, so sharing the directory later applies to
    // files made after that.
    return QFileInfo(AppPaths::dataDir()).permissions().testFlag(QFileDevice::WriteGroup);
}
} // namespace

QFileDevice::Permissions AppPaths::fileMode() {
    QFileDevice::Permissions mode = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    // Example: a data directory of mode rwxrwx--- gives files rw-rw----; rwx------ gives
    // rw-------.
    if (sharedWithGroup())
        mode |= QFileDevice::ReadGroup | QFileDevice::WriteGroup;
    return mode;
}

bool AppPaths::restrict(const QString& file) {
    return QFile::setPermissions(file, fileMode());
}

bool AppPaths::makeDir(const QString& dir) {
    if (QFileInfo(dir).isDir())
        return true;
    // mkpath also makes missing parents, but only dir itself gets the mode set below.
    if (!QDir().mkpath(dir))
        return false;
    QFileDevice::Permissions mode = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
    // The data directory itself never gets group bits here; its subfolders do when it is
    // group-writable.
    if (QDir(dir) != QDir(dataDir()) && sharedWithGroup())
        mode |= QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup;
    return QFile::setPermissions(dir, mode);
}
