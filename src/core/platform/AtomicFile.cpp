/*
 * Writes files so that they appear only whole. The content goes into a randomly named hidden
 * ".part" file beside the target, which is fsynced, renamed over the target, and then its
 * directory is synced. The first write refuses targets listed in LiveFiles before a temporary file
 * is made. Any failure removes the temporary file.
 */
#include "AtomicFile.h"

#include "AppError.h"
#include "LiveFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>
#include <fcntl.h>
#include <unistd.h>

namespace AtomicFile {

namespace {

bool sync(const QString& path, int flags) {
    const int fd = ::open(QFile::encodeName(path).constData(), flags | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool ok = ::fsync(fd) == 0;
    // The file counts as synced only when both fsync and close succeed.
    return ::close(fd) == 0 && ok;
}

} // namespace

QString tempPathFor(const QString& target) {
    const QFileInfo info(target);
    return QDir(info.absolutePath())
        .filePath(QStringLiteral(".%1.%2.part")
                      .arg(info.fileName(), QUuid::createUuid().toString(QUuid::Id128).left(12)));
}

bool replace(const QString& temp, const QString& target) {
    // A target LiveFiles holds is never replaced, so nothing is renamed over it.
    if (LiveFiles::contains(target))
        return false;
    if (!sync(temp, O_RDONLY))
        return false;
    if (::rename(QFile::encodeName(temp).constData(), QFile::encodeName(target).constData()) != 0)
        return false;
    // The new name itself lasts only once the directory is on the disk.
    sync(QFileInfo(target).absolutePath(), O_RDONLY | O_DIRECTORY);
    return true;
}

void write(const QString& target, const std::function<bool(const QString& temp)>& write,
           QFileDevice::Permissions mode) {
    LiveFiles::refuse(target);
    const QString temp = tempPathFor(target);
    bool ok = false;
    // The steps stop at the first failure: write, then permissions (skipped for an empty mode),
    // then replace.
    try {
        ok = write(temp) && (mode == QFileDevice::Permissions() || QFile::setPermissions(temp, mode)) &&
             replace(temp, target);
    } catch (...) {
        // The exception is rethrown unchanged after the part file is removed.
        QFile::remove(temp);
        throw;
    }
    if (!ok) {
        QFile::remove(temp);
        throw AppError(QStringLiteral("无法写入文件 %1（磁盘已满或没有写入权限），文件未保存。").arg(target));
    }
}

void write(const QString& target, const std::function<bool(QIODevice& out)>& content,
           QFileDevice::Permissions mode) {
    write(
        target,
        [&content](const QString& temp) {
            QFile file(temp);
            // Flush and the error state are checked before close, so a short write or a full disk
            // fails here.
            if (!file.open(QIODevice::WriteOnly) || !content(file) || !file.flush() ||
                file.error() != QFileDevice::NoError)
                return false;
            file.close();
            return file.error() == QFileDevice::NoError;
        },
        mode);
}

} // namespace AtomicFile
