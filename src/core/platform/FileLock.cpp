/*
 * Takes an exclusive, non-blocking flock on a file and keeps its descriptor open for as long as
 * the lock is held. held probes another path without keeping anything open.
 */
#include "FileLock.h"

#include <QFile>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

FileLock::~FileLock() {
    release();
}

bool FileLock::take(const QString& path) {
    release();
    const QByteArray name = QFile::encodeName(path);
    const int fd = ::open(name.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    // With LOCK_NB, a lock held elsewhere fails at once instead of waiting.
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return false;
    }
    m_fd = fd;
    return true;
}

void FileLock::release() {
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
}

bool FileLock::held(const QString& path) {
    const QByteArray name = QFile::encodeName(path);
    // A file that cannot be opened counts as not held.
    const int fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    // A lock that can be taken has no living owner.
    const bool free = flock(fd, LOCK_SH | LOCK_NB) == 0;
    ::close(fd);
    return !free;
}
