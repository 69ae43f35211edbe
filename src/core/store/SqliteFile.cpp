/*
 * Reads the first 100 bytes of a file to tell whether it is SQLite and which format versions it
 * carries. A file that cannot be opened, or is shorter than 100 bytes, answers the default header
 * with sqlite false.
 */
#include "SqliteFile.h"

#include <QFile>

namespace SqliteFile {

Header readHeader(const QString& path) {
    Header h;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return h;
    const QByteArray bytes = file.read(100);
    h.sqlite = bytes.size() == 100 && bytes.startsWith(QByteArrayLiteral("SQLite format 3\0"));
    if (h.sqlite) {
        h.writeVersion = static_cast<unsigned char>(bytes[18]);
        h.readVersion = static_cast<unsigned char>(bytes[19]);
    }
    return h;
}

} // namespace SqliteFile
