#pragma once

#include <QString>

// What Qt SQL does not tell of an SQLite file: its header, read before the engine opens it.
namespace SqliteFile {

struct Header {
    bool sqlite = false;  // starts with "SQLite format 3"
    int writeVersion = 0; // 1 rollback journal, 2 WAL; anything higher cannot be written
    int readVersion = 0;
};
Header readHeader(const QString& path);

} // namespace SqliteFile
