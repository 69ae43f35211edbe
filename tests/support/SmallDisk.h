#pragma once

#include <QString>
#include <QStringList>

// A directory that is a small disk of its own: a shell script runs in a mount namespace
// where `mountPoint` is a tmpfs of the given size (an unprivileged user namespace makes
// it; nothing outside the script sees it). What the script leaves there is gone with it:
// it copies what the test reads afterwards to a directory outside.
class SmallDisk {
public:
    struct Result {
        int code = -1;
        QString out;
        QString err;
    };
    // Empty when such disks can be made here; otherwise why not.
    static QString unavailable();
    // The script sees $DISK (the mounted directory) and $CORVANE (the program).
    static Result run(const QString& mountPoint, int kilobytes, const QString& script);
};
