#pragma once

#include <QFileDevice>
#include <QString>
#include <QStringList>

// The one directory that holds every lasting file: "DB.db", the INI files, the backup
// folder and the picture folder. By default the directory of the executable (found from
// the program's own path), as a portable install expects; an installed program keeps its
// data in the per-user application data directory.
class AppPaths {
public:
    // Order: --data-dir DIR among the arguments, then CORVANE_DATA_DIR, then the executable's
    // directory when writable and not an installation's bin directory, else the per-user
    // application data directory (~/.local/share/Corvane). Creates the directory. Removes
    // "--data-dir DIR" from args.
    static QString resolve(QStringList* args);
    static void setDataDir(const QString& dir);
    static QString dataDir();
    static QString filePath(const QString& fileName);

    // What the program keeps holds customers' data: its files are for their owner alone,
    // or for the owner's group when the data directory is group-writable (a directory
    // shared by a group on purpose).
    static QFileDevice::Permissions fileMode();
    // Sets that mode on a file the program made.
    static bool restrict(const QString& file);
    // Makes a folder (and the folders above it) when missing, for the owner alone or the
    // group as above; a folder that exists keeps its mode.
    static bool makeDir(const QString& dir);
};
