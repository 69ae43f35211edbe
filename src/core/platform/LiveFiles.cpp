/*
 * Keeps the path of the open database in one process-wide string and tells whether another path
 * names that file or its -wal, -shm or -journal companion, so callers can refuse it before opening
 * anything. A path matches by equal absolute spelling or by equal device and inode, the second
 * test catching links.
 */
#include "LiveFiles.h"

#include "AppError.h"

#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <sys/stat.h>

namespace LiveFiles {

namespace {

QString& database() {
    static QString path;
    return path;
}

// Device and inode: the identity of a file whatever path names it.
bool sameFile(const QString& a, const QString& b) {
    struct stat sa {};
    struct stat sb {};
    // stat follows symbolic links; a path that does not exist fails stat, so it can match only by
    // spelling.
    return ::stat(QFile::encodeName(a).constData(), &sa) == 0 &&
           ::stat(QFile::encodeName(b).constData(), &sb) == 0 && sa.st_dev == sb.st_dev &&
           sa.st_ino == sb.st_ino;
}

} // namespace

void setDatabase(const QString& path) {
    database() = path;
}

bool contains(const QString& path) {
    return names(database(), path);
}

bool names(const QString& db, const QString& path) {
    // An empty database or an empty path never matches.
    if (db.isEmpty() || path.isEmpty())
        return false;
    const QString absolute = QFileInfo(path).absoluteFilePath();
    for (const QString& live :
         {db, db + QStringLiteral("-wal"), db + QStringLiteral("-shm"), db + QStringLiteral("-journal")})
        if (absolute == QFileInfo(live).absoluteFilePath() || sameFile(path, live))
            return true;
    return false;
}

void refuse(const QString& path) {
    if (contains(path))
        throw AppError(
            QStringLiteral(
                "%1 是程序正在使用的数据库文件，不能用来导入或导出，也不能被覆盖。请另选一个文件。")
                .arg(path));
}

} // namespace LiveFiles
