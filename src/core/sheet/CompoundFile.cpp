#include "CompoundFile.h"

#include "AppError.h"

#include <QList>
#include <QtEndian>

#include <vector>

namespace CompoundFile {

namespace {

constexpr quint32 EndOfChain = 0xFFFFFFFE;
constexpr quint32 MaxSector = 0xFFFFFFFA;

class Reader {
public:
    Reader(const QByteArray& file, const QString& fileName) : m_file(file), m_name(fileName) {}

    [[noreturn]] void Damaged() const {
        throw AppError(QStringLiteral("无法读取Excel文件 %1：文件已损坏或不是Excel 97-2003格式").arg(m_name));
    }

    quint32 U32(qsizetype at) const {
        if (at < 0 || at + 4 > m_file.size())
            Damaged();
        return qFromLittleEndian<quint32>(m_file.constData() + at);
    }
    quint16 U16(qsizetype at) const {
        if (at < 0 || at + 2 > m_file.size())
            Damaged();
        return qFromLittleEndian<quint16>(m_file.constData() + at);
    }

    void ReadHeader() {
        // The byte-order field is not checked: writers that get it wrong still write
        // little-endian files, and the spreadsheet programs read them.
        if (!m_file.startsWith(QByteArrayLiteral("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1")) || m_file.size() < 512)
            Damaged();
        const int shift = U16(0x1E);
        if (shift != 9 && shift != 12)
            Damaged();
        m_sectorSize = 1 << shift;
        if (U16(0x20) != 6)
            Damaged();
        // A last sector cut short (some writers stop at the end of the data) reads as if
        // padded with zeros.
        if (const qsizetype tail = m_file.size() % m_sectorSize; tail != 0)
            m_file.append(QByteArray(m_sectorSize - tail, '\0'));
        m_sectors = (m_file.size() - m_sectorSize + m_sectorSize - 1) / m_sectorSize;
        m_miniCutoff = U32(0x38);
        // The sector allocation table, from the header's list and the chain of list sectors.
        QList<quint32> fatSectors;
        for (int i = 0; i < 109; ++i)
            if (const quint32 s = U32(0x4C + i * 4); s <= MaxSector)
                fatSectors << s;
        quint32 next = U32(0x44);
        for (qsizetype hops = 0; next <= MaxSector; ++hops) {
            if (hops > m_sectors)
                Damaged();
            const qsizetype at = Offset(next);
            const int perSector = m_sectorSize / 4 - 1;
            for (int i = 0; i < perSector; ++i)
                if (const quint32 s = U32(at + i * 4); s <= MaxSector)
                    fatSectors << s;
            next = U32(at + perSector * 4);
        }
        if (fatSectors.size() > m_sectors)
            Damaged();
        for (quint32 s : std::as_const(fatSectors)) {
            const qsizetype at = Offset(s);
            for (int i = 0; i < m_sectorSize / 4; ++i)
                m_fat << U32(at + i * 4);
        }
        m_directory = Chain(U32(0x30), m_fat, m_sectorSize, [this](quint32 s) { return Offset(s); });
        const quint32 miniFatStart = U32(0x3C);
        if (miniFatStart <= MaxSector) {
            const QByteArray miniFat =
                Chain(miniFatStart, m_fat, m_sectorSize, [this](quint32 s) { return Offset(s); });
            for (qsizetype i = 0; i + 4 <= miniFat.size(); i += 4)
                m_miniFat << qFromLittleEndian<quint32>(miniFat.constData() + i);
        }
    }

    QByteArray Find(const QStringList& names) {
        const qsizetype entries = m_directory.size() / 128;
        QByteArray miniStream;
        bool rootSeen = false;
        bool encrypted = false; // an .xlsx with a password is such a container
        for (qsizetype e = 0; e < entries; ++e) {
            const char* entry = m_directory.constData() + e * 128;
            const int type = quint8(entry[0x42]);
            if (type == 0)
                continue;
            // The name field holds 32 UTF-16 units at most, its terminating zero included.
            const quint16 nameBytes = qFromLittleEndian<quint16>(entry + 0x40);
            if (nameBytes > 64 || nameBytes % 2 != 0)
                Damaged();
            const QString name =
                QString::fromUtf16(reinterpret_cast<const char16_t*>(entry), std::max(0, nameBytes / 2 - 1));
            const quint32 start = qFromLittleEndian<quint32>(entry + 0x74);
            const quint64 size =
                qFromLittleEndian<quint32>(entry + 0x78); // the high half is unused in version 3 files
            if (type == 5 && !rootSeen) {
                rootSeen = true;
                if (start <= MaxSector)
                    miniStream = Chain(start, m_fat, m_sectorSize, [this](quint32 s) {
                                     return Offset(s);
                                 }).left(qsizetype(size));
                continue;
            }
            encrypted = encrypted || name == QLatin1String("EncryptedPackage");
            if (type != 2 || !names.contains(name, Qt::CaseInsensitive))
                continue;
            if (size > quint64(m_file.size()))
                Damaged();
            QByteArray stream;
            if (size < m_miniCutoff)
                stream = Chain(
                    start, m_miniFat, 64,
                    [&miniStream, this](quint32 s) {
                        const qsizetype at = qsizetype(s) * 64;
                        if (at + 64 > miniStream.size())
                            Damaged();
                        return at;
                    },
                    &miniStream);
            else
                stream = Chain(start, m_fat, m_sectorSize, [this](quint32 s) { return Offset(s); });
            if (quint64(stream.size()) < size)
                Damaged();
            return stream.left(qsizetype(size));
        }
        if (encrypted)
            throw AppError(QStringLiteral("文件 %1 设有密码，请先在表格程序中取消密码后再导入").arg(m_name));
        throw AppError(QStringLiteral("无法读取Excel文件 %1：其中没有工作簿").arg(m_name));
    }

private:
    qsizetype Offset(quint32 sector) const {
        const qsizetype at = (qsizetype(sector) + 1) * m_sectorSize;
        if (sector > MaxSector || at + m_sectorSize > m_file.size())
            Damaged();
        return at;
    }

    // The sectors of a chain, in order; a chain that loops or leaves the table is damage.
    template <typename OffsetOf>
    QByteArray Chain(quint32 start, const QList<quint32>& table, int size, OffsetOf offsetOf,
                     const QByteArray* source = nullptr) const {
        const QByteArray& bytes = source ? *source : m_file;
        QByteArray out;
        // A loop is seen at its first sector visited twice, before it costs a sector a hop.
        std::vector<bool> visited(size_t(table.size()));
        for (quint32 s = start; s != EndOfChain; s = table[s]) {
            if (s >= quint32(table.size()) || visited[s])
                Damaged();
            visited[s] = true;
            out.append(bytes.constData() + offsetOf(s), size);
        }
        return out;
    }

    QByteArray m_file;
    QString m_name;
    int m_sectorSize = 512;
    qsizetype m_sectors = 0;
    quint32 m_miniCutoff = 4096;
    QList<quint32> m_fat;
    QList<quint32> m_miniFat;
    QByteArray m_directory;
};

} // namespace

QByteArray Stream(const QByteArray& file, const QStringList& names, const QString& fileName) {
    Reader reader(file, fileName);
    reader.ReadHeader();
    return reader.Find(names);
}

} // namespace CompoundFile
