#pragma once

#include <QByteArray>
#include <QList>
#include <QStringList>

class QIODevice;

// Streams of an OLE2 compound file (the container of Excel 97-2003 workbooks), read from
// the file with every offset, length and sector chain checked: a damaged or hostile file
// gives an error, never a read outside the file.
namespace CompoundFile {

// One stream, read from the file as its bytes are asked for: a workbook whose first sheet
// is small costs little memory however large its other sheets are.
class Stream {
public:
    qint64 size() const { return m_size; }
    // `count` bytes from `at`. Throws AppError naming the file when they lie outside the
    // stream or the file cannot be read.
    QByteArray read(qint64 at, qint64 count) const;

private:
    friend class Reader;
    [[noreturn]] void damaged() const;
    void load(qint64 chunk) const;

    QIODevice* m_file = nullptr; // not owned: open while the stream is read
    QString m_name;
    qint64 m_size = 0;
    int m_sectorSize = 512;
    QList<qint64> m_offsets; // in the file, of each sector in stream order
    QByteArray m_whole;      // a small stream kept whole (one that lives in the mini stream)
    mutable qint64 m_chunkIndex = -1;
    mutable QByteArray m_chunk;
};

// The first stream with one of the names (case ignored). Throws AppError naming the file
// when the container is damaged or holds none of them. `file` stays open while the stream
// is read.
Stream open(QIODevice* file, const QStringList& names, const QString& fileName);

} // namespace CompoundFile
