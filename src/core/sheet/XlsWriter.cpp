// libgsf pulls in GLib, whose headers use names that Qt defines as macros: they come first.
#include <gsf/gsf-infile.h>
#include <gsf/gsf-outfile-msole.h>
#include <gsf/gsf-output-stdio.h>
#include <gsf/gsf-utils.h>

#include "XlsWriter.h"

#include "AppError.h"

#include <QFile>
#include <QHash>
#include <QtEndian>

namespace XlsWriter {

namespace {

// The most data bytes one BIFF8 record may carry. The shared string table moves into CONTINUE
// records once it reaches this size.
constexpr int MaxRecordData = 8224;

// Little-endian record payloads.
class Bytes {
public:
    // Keeps only the low byte. u16 and u32 build on this low byte first, so u16(0x0600) appends 00
    // 06.
    Bytes& u8(int v) {
        m_data.append(char(v & 0xFF));
        return *this;
    }
    Bytes& u16(int v) { return u8(v).u8(v >> 8); }
    Bytes& u32(quint32 v) { return u16(int(v & 0xFFFF)).u16(int(v >> 16)); }
    // Writes the IEEE double in little-endian byte order on any host.
    Bytes& f64(double v) {
        char raw[8];
        qToLittleEndian(v, raw);
        m_data.append(raw, 8);
        return *this;
    }
    // Writes each UTF-16 code unit as two bytes, with no length or option byte; callers write
    // those themselves. A character outside the BMP yields two units.
    Bytes& utf16(const QString& s) {
        for (QChar c : s)
            u16(c.unicode());
        return *this;
    }
    Bytes& raw(const QByteArray& b) {
        m_data.append(b);
        return *this;
    }
    const QByteArray& data() const { return m_data; }
    int size() const { return int(m_data.size()); }

private:
    QByteArray m_data;
};

// A BIFF record is a 16-bit type, the 16-bit length of its data, then the data.
void record(QByteArray& stream, int type, const QByteArray& data) {
    Bytes header;
    header.u16(type).u16(int(data.size()));
    stream += header.data();
    stream += data;
}

// The kind is 0x0005 for the workbook globals and 0x0010 for the worksheet, as workbookStream uses
// them.
QByteArray bof(int kind) {
    return Bytes().u16(0x0600).u16(kind).u16(0x0DBB).u16(0x07CC).u32(0).u32(0x06).data();
}

// Style XFs 0-14 and the cell XF 15 every cell uses.
void formats(QByteArray& s) {
    // The font name is 2 characters, and the option byte 1 before it marks uncompressed UTF-16.
    const QByteArray font = Bytes()
                                .u16(200) // 10 pt
                                .u16(0)
                                .u16(0x7FFF)
                                .u16(400)
                                .u16(0)
                                .u8(0)
                                .u8(0)
                                .u8(0x86) // GB2312 character set, for Chinese glyphs
                                .u8(0)
                                .u8(2) // name length
                                .u8(1)
                                .utf16(QStringLiteral("宋体"))
                                .data();
    for (int i = 0; i < 4; ++i) // font 4 does not exist in BIFF; four fonts keep 0..3 valid
        record(s, 0x0031, font);
    // Every XF uses font 0 and the General format. Only the flags and used-attribute bits tell the
    // style XFs apart from the cell XF.
    auto xf = [](int flags, int usedAttributes) {
        return Bytes()
            .u16(0) // font
            .u16(0) // number format: General
            .u16(flags)
            .u8(0x20) // aligned to the bottom
            .u8(0)
            .u8(0)
            .u8(usedAttributes)
            .u32(0) // no borders
            .u32(0)
            .u16(0x20C0) // default pattern colours
            .data();
    };
    // Fifteen style XFs come first, so the cell XF lands at index 15, the index every cell record
    // in workbookStream names.
    for (int i = 0; i < 15; ++i)
        record(s, 0x00E0, xf(0xFFF5, 0xF4));            // style records
    record(s, 0x00E0, xf(0x0001, 0x00));                // the cell format, index 15
    record(s, 0x0293, QByteArray::fromHex("008000ff")); // the Normal style
}

// The shared string table, continued in CONTINUE records when it outgrows one record; a
// string cut at a record boundary carries its option byte again, as BIFF8 wants.
void stringTable(QByteArray& s, const QStringList& strings, int total) {
    // `records` collects finished payloads, and `current` is the one being filled. The first
    // payload opens with the count of all string uses, then the count of distinct strings.
    QList<QByteArray> records;
    Bytes current;
    current.u32(quint32(total)).u32(quint32(strings.size()));
    for (const QString& str : strings) {
        // A string's 3-byte header (length, option byte) plus at least one 2-byte character must
        // fit, so a header is never left alone at the end of a record.
        if (current.size() + 3 + 2 > MaxRecordData) {
            records.append(current.data());
            current = Bytes();
        }
        current.u16(int(str.size())).u8(1);
        qsizetype done = 0;
        while (done < str.size()) {
            // Room is counted in characters. With 4 bytes left it is 2, so 2 characters go here
            // and the rest go to the next record, after its own option byte.
            const qsizetype room = (MaxRecordData - current.size()) / 2;
            if (room <= 0) {
                records.append(current.data());
                current = Bytes();
                current.u8(1);
                continue;
            }
            const qsizetype n = std::min(room, str.size() - done);
            current.utf16(str.mid(done, n));
            done += n;
        }
    }
    records.append(current.data());
    // The first payload is the SST record (0x00FC); each later one follows as CONTINUE (0x003C).
    record(s, 0x00FC, records.first());
    for (qsizetype i = 1; i < records.size(); ++i)
        record(s, 0x003C, records[i]);
}

} // namespace

QByteArray workbookStream(const SheetOut& sheet) {
    // The header row counts too, so at most MaxRows - 1 data rows fit, and the message names that
    // limit.
    if (sheet.rows.size() + 1 > MaxRows)
        throw AppError(QStringLiteral("数据共 %1 行，超过Excel 97-2003格式的上限 %2 行，请导出为 .xlsx 文件")
                           .arg(sheet.rows.size())
                           .arg(MaxRows - 1));
    QStringList strings;
    QHash<QString, int> index;
    int total = 0;
    // Counts every use in `total` and returns the index of a text's first occurrence. For example,
    // "a", "b", "a" give indexes 0, 1, 0, with total 3 and two strings.
    auto intern = [&](const QString& text) {
        ++total;
        auto it = index.constFind(text);
        if (it != index.constEnd())
            return *it;
        index.insert(text, int(strings.size()));
        strings.append(text);
        return int(strings.size()) - 1;
    };

    QByteArray cells;
    int columns = int(sheet.headers.size());
    // Null values and empty strings write no record. Numbers become NUMBER records (0x0203) and
    // anything else becomes a LABELSST (0x00FD) with its shared-string index. Every cell uses XF
    // 15.
    auto cell = [&](int row, int col, const QVariant& v) {
        if (v.isNull() || (v.typeId() == QMetaType::QString && v.toString().isEmpty()))
            return;
        const int id = v.typeId();
        if (id == QMetaType::Int || id == QMetaType::LongLong || id == QMetaType::Double ||
            id == QMetaType::UInt)
            record(cells, 0x0203, Bytes().u16(row).u16(col).u16(15).f64(v.toDouble()).data());
        else
            record(cells, 0x00FD,
                   Bytes().u16(row).u16(col).u16(15).u32(quint32(intern(v.toString()))).data());
    };
    for (int c = 0; c < sheet.headers.size(); ++c)
        cell(0, c, sheet.headers[c]);
    for (int r = 0; r < sheet.rows.size(); ++r) {
        // `columns` ends as the widest of the headers and all rows; the dimensions record below
        // needs it.
        columns = std::max(columns, int(sheet.rows[r].size()));
        for (int c = 0; c < sheet.rows[r].size(); ++c)
            cell(r + 1, c, sheet.rows[r][c]);
    }

    QByteArray sheetStream;
    record(sheetStream, 0x0809, bof(0x0010));
    // The last row and column here are one past the last used ones: rows + 1 covers the header
    // row.
    record(sheetStream, 0x0200,
           Bytes().u32(0).u32(quint32(sheet.rows.size() + 1)).u16(0).u16(columns).u16(0).data());
    sheetStream += cells;
    record(sheetStream, 0x023E,
           Bytes().u16(0x06B6).u16(0).u16(0).u16(0x40).u16(0).u16(0).u16(0).u32(0).data());
    // The EOF record closes the sheet's substream.
    record(sheetStream, 0x000A, {});

    // Sheet names are cut to 31 characters, the most Excel allows.
    const QString name = sheet.sheetName.isEmpty() ? QStringLiteral("Sheet1") : sheet.sheetName.left(31);
    // The sheet record (0x0085) must hold the byte offset of the sheet's BOF, which equals the
    // size of the globals. The globals are built once with offset 0 to learn that size, then again
    // with it. The offset field has a fixed width, so the size stays the same.
    auto globals = [&](quint32 sheetOffset) {
        QByteArray g;
        record(g, 0x0809, bof(0x0005));
        record(g, 0x0042, Bytes().u16(1200).data()); // UTF-16
        record(
            g, 0x003D,
            Bytes().u16(0).u16(0).u16(0x4000).u16(0x2000).u16(0x38).u16(0).u16(0).u16(1).u16(0x258).data());
        formats(g);
        record(g, 0x0085, Bytes().u32(sheetOffset).u8(0).u8(0).u8(int(name.size())).u8(1).utf16(name).data());
        stringTable(g, strings, total);
        record(g, 0x000A, {});
        return g;
    };
    const QByteArray head = globals(0);
    return globals(quint32(head.size())) + sheetStream;
}

void write(const QString& path, const SheetOut& sheet) {
    writeStream(path, workbookStream(sheet));
}

// The stream goes into a compound-file member named "Workbook", inside a file written through
// stdio.
void writeStream(const QString& path, const QByteArray& stream) {
    const QString failed = QStringLiteral("无法写入文件 %1").arg(path);
    GError* error = nullptr;
    const QByteArray name = QFile::encodeName(path);
    GsfOutput* file = gsf_output_stdio_new(name.constData(), &error);
    if (!file) {
        if (error)
            g_error_free(error);
        throw AppError(failed);
    }
    GsfOutfile* ole = gsf_outfile_msole_new(file);
    // The compound file holds its own reference to the output, so this one is dropped at once.
    g_object_unref(file);
    GsfOutput* workbook = gsf_outfile_new_child(ole, "Workbook", FALSE);
    const bool written =
        gsf_output_write(workbook, gsize(stream.size()), reinterpret_cast<const guint8*>(stream.constData()));
    // The member is closed before the container, which then writes its directory. If the member
    // fails to close, the container is not closed.
    const bool closed = gsf_output_close(workbook) && gsf_output_close(GSF_OUTPUT(ole));
    g_object_unref(workbook);
    g_object_unref(ole);
    if (!written || !closed)
        throw AppError(failed);
}

} // namespace XlsWriter
