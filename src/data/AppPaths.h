#pragma once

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
    static QString Resolve(QStringList* args);
    static void SetDataDir(const QString& dir);
    static QString DataDir();
    static QString FilePath(const QString& fileName);
};
