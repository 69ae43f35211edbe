#include "AppPaths.h"

#include "AppError.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace {
QString g_dataDir;

bool IsWritableDir(const QString& dir)
{
    const QFileInfo info(dir);
    return info.isDir() && info.isWritable();
}

// Installed (a package, or cmake --install): the program lies in <prefix>/bin beside its
// documents in <prefix>/share/doc/corvane. Data never goes into such a directory, not
// even when it is writable (run as root).
bool IsInstalled(const QString& exeDir)
{
    return QFileInfo(exeDir).fileName() == QLatin1String("bin") &&
           QFileInfo(QDir(exeDir).filePath(QStringLiteral("../share/doc/corvane"))).isDir();
}
} // namespace

QString AppPaths::Resolve(QStringList* args)
{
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
    if (!QDir().mkpath(dir))
        throw AppError(QStringLiteral("无法创建数据目录：%1").arg(dir));
    SetDataDir(dir);
    return g_dataDir;
}

void AppPaths::SetDataDir(const QString& dir) { g_dataDir = QDir(dir).absolutePath(); }

QString AppPaths::DataDir()
{
    if (g_dataDir.isEmpty())
        SetDataDir(QCoreApplication::applicationDirPath());
    return g_dataDir;
}

QString AppPaths::FilePath(const QString& fileName) { return QDir(DataDir()).filePath(fileName); }
