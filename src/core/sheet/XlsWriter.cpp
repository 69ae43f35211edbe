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

constexpr int MaxRecordData = 8224;

// Little-endian record payloads.
class Bytes {
public:
    Bytes& U8(int v) {
        m_data.append(char(v & 0xFF));
        return *this;
    }
    Bytes& U16(int v) { return U8(v).U8(v >> 8); }
    Bytes& U32(quint32 v) { return U16(int(v & 0xFFFF)).U16(int(v >> 16)); }
    Bytes& F64(double v) {
        char raw[8];
        qToLittleEndian(v, raw);
        m_data.append(raw, 8);
        return *this;
    }
    Bytes& Utf16(const QString& s) {
        for (QChar c : s)
            U16(c.unicode());
        return *this;
    }
    Bytes& Raw(const QByteArray& b) {
        m_data.append(b);
        return *this;
    }
    const QByteArray& Data() const { return m_data; }
    int Size() const { return int(m_data.size()); }

private:
    QByteArray m_data;
};

void Record(QByteArray& stream, int type, const QByteArray& data) {
    Bytes header;
    header.U16(type).U16(int(data.size()));
    stream += header.Data();
    stream += data;
}

QByteArray Bof(int kind) {
    return Bytes().U16(0x0600).U16(kind).U16(0x0DBB).U16(0x07CC).U32(0).U32(0x06).Data();
}

// Style XFs 0-14 and the cell XF 15 every cell uses.
void Formats(QByteArray& s) {
    const QByteArray font = Bytes()
                                .U16(200) // 10 pt
                                .U16(0)
                                .U16(0x7FFF)
                                .U16(400)
                                .U16(0)
                                .U8(0)
                                .U8(0)
                                .U8(0x86) // GB2312 character set, for Chinese glyphs
                                .U8(0)
                                .U8(2) // name length
                                .U8(1)
                                .Utf16(QStringLiteral("宋体"))
                                .Data();
    for (int i = 0; i < 4; ++i) // font 4 does not exist in BIFF; four fonts keep 0..3 valid
        Record(s, 0x0031, font);
    auto xf = [](int flags, int usedAttributes) {
        return Bytes()
            .U16(0) // font
            .U16(0) // number format: General
            .U16(flags)
            .U8(0x20) // aligned to the bottom
            .U8(0)
            .U8(0)
            .U8(usedAttributes)
            .U32(0) // no borders
            .U32(0)
            .U16(0x20C0) // default pattern colours
            .Data();
    };
    for (int i = 0; i < 15; ++i)
        Record(s, 0x00E0, xf(0xFFF5, 0xF4));            // style records
    Record(s, 0x00E0, xf(0x0001, 0x00));                // the cell format, index 15
    Record(s, 0x0293, QByteArray::fromHex("008000ff")); // the Normal style
}

// The shared string table, continued in CONTINUE records when it outgrows one record; a
// string cut at a record boundary carries its option byte again, as BIFF8 wants.
void StringTable(QByteArray& s, const QStringList& strings, int total) {
    QList<QByteArray> records;
    Bytes current;
    current.U32(quint32(total)).U32(quint32(strings.size()));
    for (const QString& str : strings) {
        if (current.Size() + 3 + 2 > MaxRecordData) {
            records.append(current.Data());
            current = Bytes();
        }
        current.U16(int(str.size())).U8(1);
        qsizetype done = 0;
        while (done < str.size()) {
            const qsizetype room = (MaxRecordData - current.Size()) / 2;
            if (room <= 0) {
                records.append(current.Data());
                current = Bytes();
                current.U8(1);
                continue;
            }
            const qsizetype n = std::min(room, str.size() - done);
            current.Utf16(str.mid(done, n));
            done += n;
        }
    }
    records.append(current.Data());
    Record(s, 0x00FC, records.first());
    for (qsizetype i = 1; i < records.size(); ++i)
        Record(s, 0x003C, records[i]);
}

} // namespace

QByteArray WorkbookStream(const SheetOut& sheet) {
    if (sheet.rows.size() + 1 > MaxRows)
        throw AppError(QStringLiteral("数据共 %1 行，超过Excel 97-2003格式的上限 %2 行，请导出为 .xlsx 文件")
                           .arg(sheet.rows.size())
                           .arg(MaxRows - 1));
    QStringList strings;
    QHash<QString, int> index;
    int total = 0;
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
    auto cell = [&](int row, int col, const QVariant& v) {
        if (v.isNull() || (v.typeId() == QMetaType::QString && v.toString().isEmpty()))
            return;
        const int id = v.typeId();
        if (id == QMetaType::Int || id == QMetaType::LongLong || id == QMetaType::Double ||
            id == QMetaType::UInt)
            Record(cells, 0x0203, Bytes().U16(row).U16(col).U16(15).F64(v.toDouble()).Data());
        else
            Record(cells, 0x00FD,
                   Bytes().U16(row).U16(col).U16(15).U32(quint32(intern(v.toString()))).Data());
    };
    for (int c = 0; c < sheet.headers.size(); ++c)
        cell(0, c, sheet.headers[c]);
    for (int r = 0; r < sheet.rows.size(); ++r) {
        columns = std::max(columns, int(sheet.rows[r].size()));
        for (int c = 0; c < sheet.rows[r].size(); ++c)
            cell(r + 1, c, sheet.rows[r][c]);
    }

    QByteArray sheetStream;
    Record(sheetStream, 0x0809, Bof(0x0010));
    Record(sheetStream, 0x0200,
           Bytes().U32(0).U32(quint32(sheet.rows.size() + 1)).U16(0).U16(columns).U16(0).Data());
    sheetStream += cells;
    Record(sheetStream, 0x023E,
           Bytes().U16(0x06B6).U16(0).U16(0).U16(0x40).U16(0).U16(0).U16(0).U32(0).Data());
    Record(sheetStream, 0x000A, {});

    const QString name = sheet.sheetName.isEmpty() ? QStringLiteral("Sheet1") : sheet.sheetName.left(31);
    auto globals = [&](quint32 sheetOffset) {
        QByteArray g;
        Record(g, 0x0809, Bof(0x0005));
        Record(g, 0x0042, Bytes().U16(1200).Data()); // UTF-16
        Record(
            g, 0x003D,
            Bytes().U16(0).U16(0).U16(0x4000).U16(0x2000).U16(0x38).U16(0).U16(0).U16(1).U16(0x258).Data());
        Formats(g);
        Record(g, 0x0085, Bytes().U32(sheetOffset).U8(0).U8(0).U8(int(name.size())).U8(1).Utf16(name).Data());
        StringTable(g, strings, total);
        Record(g, 0x000A, {});
        return g;
    };
    const QByteArray head = globals(0);
    return globals(quint32(head.size())) + sheetStream;
}

void Write(const QString& path, const SheetOut& sheet) {
    WriteStream(path, WorkbookStream(sheet));
}

void WriteStream(const QString& path, const QByteArray& stream) {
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
    g_object_unref(file);
    GsfOutput* workbook = gsf_outfile_new_child(ole, "Workbook", FALSE);
    const bool written =
        gsf_output_write(workbook, gsize(stream.size()), reinterpret_cast<const guint8*>(stream.constData()));
    const bool closed = gsf_output_close(workbook) && gsf_output_close(GSF_OUTPUT(ole));
    g_object_unref(workbook);
    g_object_unref(ole);
    if (!written || !closed)
        throw AppError(failed);
}

} // namespace XlsWriter
