#pragma once

#include <QByteArray>
#include <QStringList>

// Streams of an OLE2 compound file (the container of Excel 97-2003 workbooks), read from
// the file's bytes with every offset, length and sector chain checked: a damaged or
// hostile file gives an error, never a read outside the bytes.
namespace CompoundFile {

// The first stream with one of the names (case ignored), whole. Throws AppError naming
// the file when the container is damaged or holds none of them.
QByteArray Stream(const QByteArray& file, const QStringList& names, const QString& fileName);

} // namespace CompoundFile
