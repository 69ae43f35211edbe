#pragma once

#include <QSqlDatabase>
#include <QString>

// What Qt SQL does not offer of the SQLite engine: the file header and the online
// backup interface, used on the connection Qt opened.
namespace SqliteFile {

struct Header {
    bool sqlite = false;  // starts with "SQLite format 3"
    int writeVersion = 0; // 1 rollback journal, 2 WAL; anything higher cannot be written
    int readVersion = 0;
};
Header ReadHeader(const QString& path);

// Replaces the whole content of the database open on `db` with the database in the file
// `source`, as one write transaction of `db`: a program killed during it leaves the old
// content, other programs on the same file wait for it (and it waits up to the busy
// timeout for their writes to finish) and then see the new content. Throws AppError.
void CopyInto(QSqlDatabase db, const QString& source);

} // namespace SqliteFile
