/*
 * Finds and reads one named stream inside an OLE2 compound file. Reader parses the 512-byte
 * header, gathers the sector allocation table from the header's list and the chain of list
 * sectors, and loads the directory and the mini table; find then walks the directory for the
 * wanted stream. The resulting Stream holds either the bytes of a small stream, read whole from
 * the mini stream, or the file offsets of its sectors. In the second case it reads lazily, one 64
 * KiB chunk cached at a time, through the QIODevice it shares with the caller.
 */
#include "CompoundFile.h"

#include "AppError.h"

#include <QIODevice>
#include <QtEndian>

#include <vector>

namespace CompoundFile {

namespace {

constexpr quint32 EndOfChain = 0xFFFFFFFE;
// Numbers above MaxSector are markers, not sectors: chains stop at EndOfChain, and list entries
// above MaxSector are skipped.
constexpr quint32 MaxSector = 0xFFFFFFFA;
// 65536 is 128 sectors of 512 or 16 of 4096, so every chunk starts on a sector boundary.
constexpr qint64 ChunkBytes = 64 * 1024; // a multiple of both sector sizes

[[noreturn]] void damagedFile(const QString& name) {
    throw AppError(QStringLiteral("无法读取Excel文件 %1：文件已损坏或不是Excel 97-2003格式").arg(name));
}

// `count` bytes of the file from `at`; a last sector cut short (some writers stop at the
// end of the data) reads as if padded with zeros.
void readFile(QIODevice* file, qint64 at, char* into, qint64 count, const QString& name) {
    if (!file->seek(at))
        damagedFile(name);
    const qint64 got = file->read(into, count);
    if (got < 0)
        damagedFile(name);
    // E.g. a 512-byte read with 300 bytes left in the file gives those 300 bytes followed by 212
    // zeros.
    std::fill(into + got, into + count, '\0');
}

} // namespace

// Reads the container's tables once for open and builds the Stream; it does not outlive open.
class Reader {
public:
    Reader(QIODevice* file, const QString& fileName)
        : m_file(file), m_fileSize(file->size()), m_name(fileName) {}

    [[noreturn]] void damaged() const { damagedFile(m_name); }

    void readHeader() {
        // The byte-order field is not checked: writers that get it wrong still write
        // little-endian files, and the spreadsheet programs read them.
        if (m_fileSize < 512)
            damaged();
        m_header = QByteArray(512, Qt::Uninitialized);
        readFile(m_file, 0, m_header.data(), 512, m_name);
        if (!m_header.startsWith(QByteArrayLiteral("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1")))
            damaged();
        const int shift = qFromLittleEndian<quint16>(m_header.constData() + 0x1E);
        if (shift != 9 && shift != 12)
            damaged();
        m_sectorSize = 1 << shift;
        // The mini sector shift must be 6, matching the 64-byte mini sectors that miniStream
        // reads.
        if (qFromLittleEndian<quint16>(m_header.constData() + 0x20) != 6)
            damaged();
        // Counts the sectors after the header, a partial last one included: with 512-byte sectors,
        // a 1300-byte file gives (788 + 511) / 512 = 2.
        m_sectors = (m_fileSize - m_sectorSize + m_sectorSize - 1) / m_sectorSize;
        m_miniCutoff = headerU32(0x38);
        // The sector allocation table, from the header's list and the chain of list sectors.
        QList<quint32> fatSectors;
        for (int i = 0; i < 109; ++i)
            if (const quint32 s = headerU32(0x4C + i * 4); s <= MaxSector)
                fatSectors << s;
        quint32 next = headerU32(0x44);
        // The last four bytes of a list sector point to the next one, so a 512-byte sector holds
        // 127 entries.
        const int perSector = m_sectorSize / 4 - 1;
        for (qsizetype hops = 0; next <= MaxSector; ++hops) {
            // A chain longer than the file has sectors must loop, and is refused.
            if (hops > m_sectors)
                damaged();
            const QByteArray list = sector(next);
            for (int i = 0; i < perSector; ++i)
                if (const quint32 s = qFromLittleEndian<quint32>(list.constData() + i * 4); s <= MaxSector)
                    fatSectors << s;
            next = qFromLittleEndian<quint32>(list.constData() + perSector * 4);
        }
        if (fatSectors.size() > m_sectors)
            damaged();
        for (quint32 s : std::as_const(fatSectors)) {
            const QByteArray table = sector(s);
            for (int i = 0; i < m_sectorSize / 4; ++i)
                m_fat << qFromLittleEndian<quint32>(table.constData() + i * 4);
        }
        // Read through chain, so a directory chain that loops or leaves the table is refused.
        m_directory = whole(chain(headerU32(0x30), m_fat));
        if (const quint32 miniFatStart = headerU32(0x3C); miniFatStart <= MaxSector) {
            const QByteArray miniFat = whole(chain(miniFatStart, m_fat));
            for (qsizetype i = 0; i + 4 <= miniFat.size(); i += 4)
                m_miniFat << qFromLittleEndian<quint32>(miniFat.constData() + i);
        }
    }

    Stream find(const QStringList& names) const {
        const qsizetype entries = m_directory.size() / 128;
        quint32 rootStart = EndOfChain;
        quint64 rootSize = 0;
        bool rootSeen = false;
        bool encrypted = false; // an .xlsx with a password is such a container
        for (qsizetype e = 0; e < entries; ++e) {
            const char* entry = m_directory.constData() + e * 128;
            // Type 0 marks an unused entry, 5 the root and 2 a stream.
            const int type = quint8(entry[0x42]);
            if (type == 0)
                continue;
            // The name field holds 32 UTF-16 units at most, its terminating zero included.
            const quint16 nameBytes = qFromLittleEndian<quint16>(entry + 0x40);
            if (nameBytes > 64 || nameBytes % 2 != 0)
                damaged();
            const QString name =
                QString::fromUtf16(reinterpret_cast<const char16_t*>(entry), std::max(0, nameBytes / 2 - 1));
            const quint32 start = qFromLittleEndian<quint32>(entry + 0x74);
            const quint64 size =
                qFromLittleEndian<quint32>(entry + 0x78); // the high half is unused in version 3 files
            // Only the first root entry sets where the mini stream lies.
            if (type == 5 && !rootSeen) {
                rootSeen = true;
                rootStart = start;
                rootSize = size;
                continue;
            }
            // Noted over every entry seen, but reported only when no wanted stream follows.
            encrypted = encrypted || name == QLatin1String("EncryptedPackage");
            if (type != 2 || !names.contains(name, Qt::CaseInsensitive))
                continue;
            // A declared size larger than the whole file is refused before anything is read.
            if (size > quint64(m_fileSize))
                damaged();
            Stream stream;
            stream.m_file = m_file;
            stream.m_name = m_name;
            stream.m_size = qint64(size);
            stream.m_sectorSize = m_sectorSize;
            // Streams under the cutoff live in the mini stream and are read whole; the rest keep
            // only their sector offsets.
            if (size < m_miniCutoff) {
                stream.m_whole = miniStream(start, rootStart, rootSize);
                if (quint64(stream.m_whole.size()) < size)
                    damaged();
                // The last mini sector is padded to 64 bytes, so the bytes past the size are cut
                // off.
                stream.m_whole.truncate(qsizetype(size));
            } else {
                stream.m_offsets = chain(start, m_fat);
                // The chain must have enough sectors for the declared size, or read could ask for
                // a sector the chain lacks.
                if (quint64(stream.m_offsets.size()) * quint64(m_sectorSize) < size)
                    damaged();
            }
            return stream;
        }
        if (encrypted)
            throw AppError(QStringLiteral("文件 %1 设有密码，请先在表格程序中取消密码后再导入").arg(m_name));
        throw AppError(QStringLiteral("无法读取Excel文件 %1：其中没有工作簿").arg(m_name));
    }

private:
    quint32 headerU32(int at) const { return qFromLittleEndian<quint32>(m_header.constData() + at); }

    qint64 offset(quint32 sector) const {
        // Sector n starts at (n + 1) * sectorSize because the header occupies the first slot: with
        // 512-byte sectors, sector 0 is at 512.
        const qint64 at = (qint64(sector) + 1) * m_sectorSize;
        // Only the start must lie inside the file; a sector cut short at the end is zero-padded by
        // readFile.
        if (sector > MaxSector || at >= m_fileSize)
            damaged();
        return at;
    }

    QByteArray sector(quint32 sector) const {
        QByteArray bytes(m_sectorSize, Qt::Uninitialized);
        readFile(m_file, offset(sector), bytes.data(), m_sectorSize, m_name);
        return bytes;
    }

    // The file offsets of a chain's sectors, in order; a chain that loops or leaves the
    // table is damage.
    QList<qint64> chain(quint32 start, const QList<quint32>& table) const {
        QList<qint64> out;
        // A loop is seen at its first sector visited twice, before it costs a sector a hop.
        std::vector<bool> visited(size_t(table.size()));
        for (quint32 s = start; s != EndOfChain; s = table[s]) {
            if (s >= quint32(table.size()) || visited[s])
                damaged();
            visited[s] = true;
            out << offset(s);
        }
        return out;
    }

    QByteArray whole(const QList<qint64>& offsets) const {
        QByteArray out(offsets.size() * m_sectorSize, Qt::Uninitialized);
        for (qsizetype i = 0; i < offsets.size(); ++i)
            readFile(m_file, offsets[i], out.data() + i * m_sectorSize, m_sectorSize, m_name);
        return out;
    }

    // A stream kept in the root's mini stream, in sectors of 64 bytes.
    QByteArray miniStream(quint32 start, quint32 rootStart, quint64 rootSize) const {
        if (start == EndOfChain)
            return {};
        if (rootStart > MaxSector)
            damaged();
        // The root's chain is cut to its declared size, and that size is itself capped at the file
        // size.
        const QByteArray mini =
            whole(chain(rootStart, m_fat)).left(qsizetype(std::min(rootSize, quint64(m_fileSize))));
        QByteArray out;
        std::vector<bool> visited(size_t(m_miniFat.size()));
        for (quint32 s = start; s != EndOfChain; s = m_miniFat[s]) {
            if (s >= quint32(m_miniFat.size()) || visited[s])
                damaged();
            visited[s] = true;
            const qsizetype at = qsizetype(s) * 64;
            if (at + 64 > mini.size())
                damaged();
            out.append(mini.constData() + at, 64);
        }
        return out;
    }

    QIODevice* m_file;
    qint64 m_fileSize;
    QString m_name;
    QByteArray m_header;
    int m_sectorSize = 512;
    qint64 m_sectors = 0;
    quint32 m_miniCutoff = 4096;
    QList<quint32> m_fat;
    QList<quint32> m_miniFat;
    QByteArray m_directory;
};

void Stream::damaged() const {
    damagedFile(m_name);
}

QByteArray Stream::read(qint64 at, qint64 count) const {
    if (at < 0 || count < 0 || at + count > m_size)
        damaged();
    // A stream kept whole, or one with no sector offsets, is answered by slicing m_whole.
    if (!m_whole.isNull() || m_offsets.isEmpty())
        return m_whole.mid(at, count);
    QByteArray out;
    // Space is reserved only when the range spans chunks: at 65530 with count 10, the range
    // touches chunks 0 and 1.
    if (at / ChunkBytes != (at + count - 1) / ChunkBytes)
        out.reserve(count);
    for (qint64 left = count, pos = at; left > 0;) {
        load(pos / ChunkBytes);
        const qint64 inChunk = pos % ChunkBytes;
        const qint64 step = std::min(left, m_chunk.size() - inChunk);
        // A range inside one chunk is returned as a slice of it, without building out.
        if (step == count)
            return m_chunk.mid(inChunk, step);
        out.append(m_chunk.constData() + inChunk, step);
        pos += step;
        left -= step;
    }
    return out;
}

// One chunk of the stream from its sectors, runs of neighbouring sectors in one read.
void Stream::load(qint64 chunk) const {
    if (chunk == m_chunkIndex)
        return;
    const qint64 from = chunk * ChunkBytes;
    // The last chunk is shorter: a 100000-byte stream gives a chunk 1 of 34464 bytes.
    m_chunk.resize(std::min(ChunkBytes, m_size - from));
    // The cache is marked invalid before reading, so a throw part-way leaves no half-filled chunk
    // counted as loaded.
    m_chunkIndex = -1;
    qint64 done = 0;
    // from is a multiple of the sector size, so the division gives the chunk's first sector
    // exactly.
    for (qsizetype s = from / m_sectorSize; done < m_chunk.size();) {
        const qint64 start = m_offsets[s];
        qint64 run = m_sectorSize;
        // The run grows while the next sector in stream order sits right after it in the file,
        // stopping at the chunk's end or at the last offset.
        while (done + run < m_chunk.size() && s + run / m_sectorSize < m_offsets.size() &&
               m_offsets[s + run / m_sectorSize] == start + run)
            run += m_sectorSize;
        run = std::min(run, m_chunk.size() - done);
        readFile(m_file, start, m_chunk.data() + done, run, m_name);
        done += run;
        // Advance by the sectors the run covered, counting a trimmed last one as whole.
        s += (run + m_sectorSize - 1) / m_sectorSize;
    }
    m_chunkIndex = chunk;
}

Stream open(QIODevice* file, const QStringList& names, const QString& fileName) {
    Reader reader(file, fileName);
    reader.readHeader();
    return reader.find(names);
}

} // namespace CompoundFile
