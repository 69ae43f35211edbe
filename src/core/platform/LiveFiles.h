#pragma once

#include <QString>

// The files of the open database (DB.db and its -wal and -shm companions). Only the
// database engine may open them: on Linux, closing any descriptor of a file drops every
// lock the program holds on it, and another program on the same data would then take
// this one for gone and delete the log it still writes into. Readers and writers of
// files the user or a template names refuse these first.
namespace LiveFiles {

// The database file in use (and its companions); an empty path: none.
void setDatabase(const QString& path);
// Whether path names that database file or one of its companions, by any spelling:
// another path, a symbolic or a hard link. Tells it without opening the file.
bool names(const QString& database, const QString& path);
// The same for the database in use.
bool contains(const QString& path);
// Throws AppError naming the file when it is one of them.
void refuse(const QString& path);

} // namespace LiveFiles
