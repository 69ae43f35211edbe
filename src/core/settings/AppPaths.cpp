#include "AppPaths.h"

#include "AppError.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace {
QString g_dataDir;

bool IsWritableDir(const QString& dir) {
    const QFileInfo info(dir);
    return info.isDir() && info.isWritable();
}

// Installed (a package, or cmake --install): the program lies in <prefix>/bin beside its
// documents in <prefix>/share/doc/corvane. Data never goes into such a directory, not
// even when it is writable (run as root).
bool IsInstalled(const QString& exeDir) {
    return QFileInfo(exeDir).fileName() == QLatin1String("bin") &&
           QFileInfo(QDir(exeDir).filePath(QStringLiteral("../share/doc/corvane"))).isDir();
}
} // namespace

QString AppPaths::Resolve(QStringList* args) {
    QString dir;
    if (args) {
        const qsizetype at = args->indexOf(QStringLiteral("--data-dir"));
        if (at >= 0) {
            if (at + 1 >= args->size())
                throw AppError(QStringLiteral("--data-dir 需要一个目录"));
            dir = args->at(at + 1);
            args->remove(at, 2);
        }
    }
    if (dir.isEmpty())
        dir = qEnvironmentVariable("CORVANE_DATA_DIR");
    if (dir.isEmpty()) {
        dir = QCoreApplication::applicationDirPath();
        if (IsInstalled(dir) || !IsWritableDir(dir))
            dir = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    }
    // Set before the folder is made: a new data directory is the owner's alone.
    SetDataDir(dir);
    if (!MakeDir(dir))
        throw AppError(QStringLiteral("无法创建数据目录：%1").arg(dir));
    return g_dataDir;
}

void AppPaths::SetDataDir(const QString& dir) {
    g_dataDir = QDir(dir).absolutePath();
}

QString AppPaths::DataDir() {
    if (g_dataDir.isEmpty())
        SetDataDir(QCoreApplication::applicationDirPath());
    return g_dataDir;
}

QString AppPaths::FilePath(const QString& fileName) {
    return QDir(DataDir()).filePath(fileName);
}

namespace {
bool SharedWithGroup() {
    return QFileInfo(AppPaths::DataDir()).permissions().testFlag(QFileDevice::WriteGroup);
}
} // namespace

QFileDevice::Permissions AppPaths::FileMode() {
    QFileDevice::Permissions mode = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    if (SharedWithGroup())
        mode |= QFileDevice::ReadGroup | QFileDevice::WriteGroup;
    return mode;
}

bool AppPaths::Restrict(const QString& file) {
    return QFile::setPermissions(file, FileMode());
}

bool AppPaths::MakeDir(const QString& dir) {
    if (QFileInfo(dir).isDir())
        return true;
    if (!QDir().mkpath(dir))
        return false;
    QFileDevice::Permissions mode = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
    if (QDir(dir) != QDir(DataDir()) && SharedWithGroup())
        mode |= QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup;
    return QFile::setPermissions(dir, mode);
}
