#pragma once

#include <QString>

#include <utility>

// A lock file that tells other programs "someone works with this": taken exclusively
// for as long as the holder runs (the system drops it when the holder ends, killed or
// not), and tested without waiting.
class FileLock {
public:
    FileLock() = default;
    ~FileLock();
    FileLock(FileLock&& other) noexcept : m_fd(std::exchange(other.m_fd, -1)) {}
    FileLock& operator=(FileLock&&) = delete;

    // Creates the file when missing and locks it; false when it cannot be made or another
    // program holds it.
    bool take(const QString& path);
    // Lets go of the lock; the file stays.
    void release();
    // Whether a running program holds the lock on that file (false when there is no file).
    static bool held(const QString& path);

private:
    int m_fd = -1;
};
