#include "XlsReader.h"

#include "AppError.h"
#include "CompoundFile.h"
#include "NumberFormat.h"
#include "SharedStrings.h"
#include "SheetBuilder.h"
#include "XlsDecryption.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QStringDecoder>
#include <QtEndian>
#include <cstring>

namespace XlsReader {

namespace {

constexpr qint64 MaxFileBytes = 256LL * 1024 * 1024;

enum Record : quint16 {
    Formula = 0x0006,
    Eof = 0x000A,
    DateMode = 0x0022,
    FilePass = 0x002F,
    Continue = 0x003C,
    CodePage = 0x0042,
    BoundSheet = 0x0085,
    MulRk = 0x00BD,
    RString = 0x00D6,
    Xf = 0x00E0,
    Sst = 0x00FC,
    LabelSst = 0x00FD,
    Number = 0x0203,
    Label = 0x0204,
    BoolErr = 0x0205,
    String = 0x0207,
    Rk = 0x027E,
    SharedFormula = 0x04BC,
    Format = 0x041E,
    Bof = 0x0809,
};

// A record's bytes and those of the CONTINUE records after it, read with bounds checks.
// Where a string's characters cross into a CONTINUE record, that record starts with a new
// option byte (BIFF8).
// Reading past the end of a record: the record is damaged, the workbook may not be.
struct RecordOverrun {};

class Cursor {
public:
    Cursor(QList<QByteArray> parts, const QString& fileName) : m_parts(std::move(parts)), m_name(fileName) {}

    [[noreturn]] void damaged() const { throw RecordOverrun{}; }
    bool atEnd() const {
        return m_part >= m_parts.size() || (m_part == m_parts.size() - 1 && m_at >= m_parts[m_part].size());
    }

    quint8 u8() {
        nextPartIfDone();
        if (m_part >= m_parts.size() || m_at >= m_parts[m_part].size())
            damaged();
        return quint8(m_parts[m_part][m_at++]);
    }
    quint16 u16() { return quint16(u8() | (u8() << 8)); }
    quint32 u32() { return quint32(u16()) | (quint32(u16()) << 16); }
    double f64() {
        quint64 bits = 0;
        for (int i = 0; i < 8; ++i)
            bits |= quint64(u8()) << (8 * i);
        double d;
        std::memcpy(&d, &bits, sizeof d);
        return d;
    }
    void skip(qint64 count) {
        for (qint64 left = count; left > 0;) {
            nextPartIfDone();
            if (m_part >= m_parts.size())
                damaged();
            const qint64 step = std::min<qint64>(left, m_parts[m_part].size() - m_at);
            m_at += step;
            left -= step;
        }
    }

    // BIFF8 characters: 16-bit or compressed (high bytes zero); a CONTINUE record in the
    // middle starts with a new option byte.
    QString chars(int count, bool wide, bool keep = true) {
        QString out;
        if (keep)
            out.reserve(std::min(count, SheetBuilder::MaxCellChars));
        qsizetype part = m_part;
        for (int i = 0; i < count; ++i) {
            nextPartIfDone();
            if (m_part != part) {
                part = m_part;
                wide = (u8() & 0x01) != 0;
            }
            const char16_t c = wide ? u16() : u8();
            if (keep && out.size() < SheetBuilder::MaxCellChars)
                out += QChar(c);
        }
        return out;
    }

    // XLUnicodeRichExtendedString (the shared strings and cell strings of BIFF8).
    // `keep` false: the string is passed over, and an empty one answered.
    QString unicodeString(bool longCount, bool keep = true) {
        const int count = longCount ? u16() : u8();
        const quint8 flags = u8();
        const int runs = (flags & 0x08) ? u16() : 0;
        const quint32 extra = (flags & 0x04) ? u32() : 0;
        const QString text = chars(count, flags & 0x01, keep);
        skip(qint64(runs) * 4 + extra);
        return text;
    }

    // A byte string of BIFF5 in the workbook's code page.
    QByteArray bytes(int count) {
        QByteArray out;
        for (int i = 0; i < count; ++i)
            out += char(u8());
        return out;
    }

private:
    void nextPartIfDone() {
        while (m_part < m_parts.size() && m_at >= m_parts[m_part].size() && m_part + 1 < m_parts.size()) {
            ++m_part;
            m_at = 0;
        }
    }

    QList<QByteArray> m_parts;
    QString m_name;
    qsizetype m_part = 0;
    qsizetype m_at = 0;
};

struct RecordAt {
    quint16 type = 0;
    qsizetype offset = 0; // of the header in the stream
    QByteArray data;
};

class Biff {
public:
    Biff(CompoundFile::Stream stream, QString fileName)
        : m_stream(std::move(stream)), m_name(std::move(fileName)) {}

    [[noreturn]] void damaged() const {
        throw AppError(QStringLiteral("无法读取Excel文件 %1：文件已损坏或不是Excel 97-2003格式").arg(m_name));
    }

    bool readRecord(qsizetype& at, RecordAt& r) const {
        if (at + 4 > m_stream.size())
            return false;
        const QByteArray header = m_stream.read(at, 4);
        r.type = qFromLittleEndian<quint16>(header.constData());
        const quint16 length = qFromLittleEndian<quint16>(header.constData() + 2);
        if (at + 4 + length > m_stream.size())
            damaged();
        r.offset = at;
        r.data = m_stream.read(at + 4, length);
        if (m_decryption)
            m_decryption->decrypt(r.type, r.data, at + 4);
        at += 4 + length;
        return true;
    }

    bool isBofAt(qsizetype at) const {
        return at >= 0 && at + 4 <= m_stream.size() &&
               qFromLittleEndian<quint16>(m_stream.read(at, 2).constData()) == Bof;
    }

    // The record at `at` with the CONTINUE records that follow it.
    Cursor continued(const RecordAt& first, qsizetype& at) const {
        QList<QByteArray> parts{first.data};
        RecordAt next;
        qsizetype probe = at;
        while (readRecord(probe, next) && next.type == Continue) {
            parts << next.data;
            at = probe;
        }
        return Cursor(parts, m_name);
    }

    void readGlobals() {
        try {
            readGlobalRecords();
        } catch (const RecordOverrun&) {
            damaged();
        }
    }

    void readGlobalRecords() {
        qsizetype at = 0;
        RecordAt r;
        if (!readRecord(at, r) || r.type != Bof || r.data.size() < 2)
            damaged();
        const quint16 version = qFromLittleEndian<quint16>(r.data.constData());
        if (version != 0x0600 && version != 0x0500)
            throw AppError(
                QStringLiteral(
                    "Excel文件 %1 的格式太旧，请在Excel中另存为 Excel 97-2003 或 .xlsx 格式后再导入")
                    .arg(m_name));
        m_biff8 = version == 0x0600;
        while (readRecord(at, r) && r.type != Eof) {
            Cursor c = continued(r, at);
            switch (r.type) {
            case FilePass: {
                // Protected against changes only: encrypted with the key everyone knows.
                m_decryption = XlsDecryption::withDefaultKey(r.data);
                if (!m_decryption)
                    throw AppError(
                        QStringLiteral("Excel文件 %1 设有密码，请先在Excel中取消密码后再导入").arg(m_name));
                break;
            }
            case CodePage:
                m_codePage = c.u16();
                break;
            case DateMode:
                m_formats.setDate1904(c.u16() == 1);
                break;
            case Format: {
                const quint16 id = c.u16();
                m_formats.define(id, m_biff8 ? c.unicodeString(true) : decode(c.bytes(c.u8())));
                break;
            }
            case Xf:
                c.u16();
                m_formats.addStyle(c.u16());
                break;
            case Sst:
                // Read once the sheet is known: it may need only a few of the strings.
                m_sstAt = r.offset;
                m_sstBytes = at - r.offset;
                break;
            case BoundSheet:
                if (r.data.size() >= 4)
                    m_sheetOffsets << qFromLittleEndian<quint32>(r.data.constData());
                if (m_sheetOffset < 0) {
                    const quint32 offset = c.u32();
                    c.u8();            // visibility
                    if (c.u8() == 0) { // a worksheet
                        m_sheetOffset = offset;
                        m_sheetName = m_biff8 ? c.unicodeString(false) : decode(c.bytes(c.u8()));
                    }
                }
                break;
            default:
                break;
            }
        }
        m_afterGlobals = at;
        if (m_sheetOffset < 0)
            throw AppError(QStringLiteral("Excel文件 %1 中没有工作表").arg(m_name));
        if (!m_biff8)
            decoder(); // a BIFF5 workbook needs its code page for every string
    }

    SheetData readSheet() {
        SheetBuilder table(QFileInfo(m_name).fileName(), 65536, 256);
        qsizetype at = m_sheetOffset;
        RecordAt r;
        // A sheet offset that misses its BOF: the first sheet follows the workbook's records.
        if (!isBofAt(at))
            at = m_afterGlobals;
        if (!isBofAt(at))
            damaged();
        readStrings(at);
        readRecord(at, r);
        table.setFormats(&m_formats);
        while (readRecord(at, r) && r.type != Eof) {
            if (r.type == Bof) { // an embedded chart or object: skip to its end
                RecordAt inner;
                while (readRecord(at, inner) && inner.type != Eof) {
                }
                continue;
            }
            Cursor c = continued(r, at);
            try {
                readCell(r, c, table);
            } catch (const RecordOverrun&) {
                // One damaged cell: the others are read as the spreadsheet program reads them.
            }
        }
        for (const Suspect& s : std::as_const(m_suspects)) {
            // ptgExp: the cell uses the shared formula written for the cell it names.
            const QByteArray tokens =
                s.tokens.size() == 5 && s.tokens[0] == 0x01
                    ? m_shared.value({qFromLittleEndian<quint16>(s.tokens.constData() + 1),
                                      quint16(qFromLittleEndian<quint16>(s.tokens.constData() + 3) & 0xFF)})
                    : s.tokens;
            const ::Formula formula = ::Formula::fromBiff(tokens, s.row, s.col);
            if (formula.isValid())
                table.putFormula(s.row, s.col, formula, numberText(0, s.xf), s.xf);
        }
        return table.finish(m_sheetName);
    }

private:
    // One record of the sheet: a cell, or what a cell needs.
    void readCell(const RecordAt& r, Cursor& c, SheetBuilder& table) {
        switch (r.type) {
        case LabelSst: {
            const quint16 row = c.u16();
            const quint16 col = c.u16();
            c.u16();
            table.put(row, col, m_strings.at(c.u32()));
            break;
        }
        case Label:
        case RString: {
            const quint16 row = c.u16();
            const quint16 col = c.u16();
            c.u16();
            table.put(row, col, m_biff8 ? c.unicodeString(true) : decode(c.bytes(c.u16())));
            break;
        }
        case Number: {
            const quint16 row = c.u16();
            const quint16 col = c.u16();
            const quint16 xf = c.u16();
            table.put(row, col, numberText(c.f64(), xf));
            break;
        }
        case Rk: {
            const quint16 row = c.u16();
            const quint16 col = c.u16();
            const quint16 xf = c.u16();
            table.put(row, col, numberText(rkValue(c.u32()), xf));
            break;
        }
        case MulRk: {
            const quint16 row = c.u16();
            const quint16 first = c.u16();
            const int count = (int(r.data.size()) - 6) / 6;
            for (int i = 0; i < count; ++i) {
                const quint16 xf = c.u16();
                table.put(row, first + i, numberText(rkValue(c.u32()), xf));
            }
            break;
        }
        case BoolErr: {
            const quint16 row = c.u16();
            const quint16 col = c.u16();
            c.u16();
            const quint8 value = c.u8();
            table.put(row, col, c.u8() ? errorText(value) : boolText(value));
            break;
        }
        case Formula: {
            const quint16 row = c.u16();
            const quint16 col = c.u16();
            const quint16 xf = c.u16();
            const double number = c.f64();
            quint8 result[8];
            std::memcpy(result, &number, sizeof result);
            c.u16(); // options
            c.u32(); // cache
            const QByteArray tokens = c.bytes(c.u16());
            // A formula that is one text constant (="13800138000", as exports write
            // digits) is that text, whatever result a writer cached for it.
            if (const QString constant = constantText(tokens); !constant.isNull()) {
                table.put(row, col, constant);
            } else if (result[6] != 0xFF || result[7] != 0xFF) {
                table.put(row, col, numberText(number, xf));
                if (number == 0 && m_biff8)
                    m_suspects.append({row, col, xf, tokens});
            } else if (result[0] == 0) { // the text follows in a STRING record
                m_formulaRow = row;
                m_formulaCol = col;
            } else if (result[0] == 1) {
                table.put(row, col, boolText(result[2]));
            } else if (result[0] == 2) {
                table.put(row, col, errorText(result[2]));
            }
            break;
        }
        case SharedFormula: {
            const quint16 firstRow = c.u16();
            c.u16();
            const quint8 firstCol = c.u8();
            c.skip(3);
            m_shared.insert({firstRow, firstCol}, c.bytes(c.u16()));
            break;
        }
        case String:
            if (m_formulaRow >= 0)
                table.put(m_formulaRow, m_formulaCol,
                          m_biff8 ? c.unicodeString(true) : decode(c.bytes(c.u16())));
            m_formulaRow = -1;
            break;
        default:
            break;
        }
    }

    // The shared strings, all of them or, when they outweigh the sheet starting at
    // `sheetAt` (the other sheets' strings), those the sheet uses.
    void readStrings(qsizetype sheetAt) {
        if (m_sstAt < 0)
            return;
        qint64 sheetEnd = m_stream.size();
        for (qint64 offset : std::as_const(m_sheetOffsets))
            if (offset > sheetAt && offset < sheetEnd)
                sheetEnd = offset;
        if (m_sstBytes > sheetEnd - sheetAt)
            m_strings = SharedStrings(usedStrings(sheetAt));
        qsizetype at = m_sstAt;
        RecordAt r;
        readRecord(at, r);
        Cursor c = continued(r, at);
        try {
            c.u32();
            const quint32 unique = c.u32();
            // Each string takes at least three bytes: a count larger than the record allows is damage.
            if (qint64(unique) * 3 > m_stream.size())
                damaged();
            for (quint32 i = 0; i < unique && !c.atEnd(); ++i) {
                const bool wanted = m_strings.wantsNext();
                const QString text = c.unicodeString(true, wanted);
                m_strings.append(text);
            }
        } catch (const RecordOverrun&) {
            damaged();
        }
    }

    // The shared-string indexes the cells of the sheet at `at` use.
    QSet<qint64> usedStrings(qsizetype at) const {
        QSet<qint64> used;
        RecordAt r;
        readRecord(at, r);
        while (readRecord(at, r) && r.type != Eof) {
            if (r.type == Bof) { // an embedded chart or object: skipped as the sheet reads it
                RecordAt inner;
                while (readRecord(at, inner) && inner.type != Eof) {
                }
            } else if (r.type == LabelSst && r.data.size() >= 10) {
                used.insert(qFromLittleEndian<quint32>(r.data.constData() + 6));
            }
        }
        return used;
    }

    // The text of a formula whose tokens are one string constant (ptgStr), else null.
    QString constantText(const QByteArray& tokens) {
        if (tokens.size() < 3 || quint8(tokens[0]) != 0x17)
            return {};
        const int count = quint8(tokens[1]);
        if (!m_biff8)
            return tokens.size() == 2 + count ? decode(tokens.mid(2)) : QString();
        const bool wide = quint8(tokens[2]) & 0x01;
        if (tokens.size() != 3 + count * (wide ? 2 : 1))
            return {};
        QString text;
        for (int i = 0; i < count; ++i)
            text += QChar(wide ? qFromLittleEndian<quint16>(tokens.constData() + 3 + 2 * i)
                               : quint8(tokens[3 + i]));
        return text.isNull() ? QStringLiteral("") : text;
    }

    static double rkValue(quint32 rk) {
        double value = 0;
        if (rk & 0x02) {
            value = double(qint32(rk) >> 2);
        } else {
            const quint64 bits = quint64(rk & 0xFFFFFFFC) << 32;
            std::memcpy(&value, &bits, sizeof value);
        }
        return (rk & 0x01) ? value / 100 : value;
    }

    QString numberText(double value, quint16 xf) const { return m_formats.render(value, xf); }

    static QString boolText(quint8 value) { return value ? QStringLiteral("TRUE") : QStringLiteral("FALSE"); }

    static QString errorText(quint8 code) {
        static const QHash<int, QString> errors{{0x00, "#NULL!"}, {0x07, "#DIV/0!"}, {0x0F, "#VALUE!"},
                                                {0x17, "#REF!"},  {0x1D, "#NAME?"},  {0x24, "#NUM!"},
                                                {0x2A, "#N/A"}};
        return errors.value(code);
    }

    // The text decoder of the workbook's code page (BIFF5 strings are bytes in it).
    QStringDecoder& decoder() {
        if (!m_decoder.isValid()) {
            static const QHash<int, const char*> names{{367, "US-ASCII"},
                                                       {437, "IBM437"},
                                                       {874, "windows-874"},
                                                       {932, "Shift_JIS"},
                                                       {936, "GB18030"},
                                                       {949, "windows-949"},
                                                       {950, "Big5"},
                                                       {1200, "UTF-16LE"},
                                                       {1250, "windows-1250"},
                                                       {1251, "windows-1251"},
                                                       {1252, "windows-1252"},
                                                       {1253, "windows-1253"},
                                                       {1254, "windows-1254"},
                                                       {1255, "windows-1255"},
                                                       {1256, "windows-1256"},
                                                       {1257, "windows-1257"},
                                                       {1258, "windows-1258"},
                                                       {10000, "macintosh"},
                                                       {32768, "macintosh"},
                                                       {32769, "windows-1252"},
                                                       {65001, "UTF-8"},
                                                       {10006, "x-mac-greek"},
                                                       {10007, "x-mac-cyrillic"},
                                                       {10008, "GB2312"},
                                                       {10029, "x-mac-centraleurroman"},
                                                       {10079, "x-mac-icelandic"},
                                                       {10081, "x-mac-turkish"}};
            const char* name = names.value(m_codePage, nullptr);
            if (name)
                m_decoder = QStringDecoder(name);
            if (!m_decoder.isValid())
                throw AppError(
                    QStringLiteral(
                        "Excel文件 %1 使用了本程序不支持的代码页 %2，请在Excel中另存为 .xlsx 格式后再导入")
                        .arg(m_name)
                        .arg(m_codePage));
        }
        return m_decoder;
    }

    QString decode(const QByteArray& bytes) { return decoder().decode(bytes); }

    CompoundFile::Stream m_stream;
    // Records after a FILEPASS record are decrypted as they are read.
    mutable std::optional<XlsDecryption> m_decryption;
    QString m_name;
    bool m_biff8 = true;
    // A BIFF5 workbook without a CODEPAGE record: for this program's users GBK is the
    // likely one.
    int m_codePage = 936;
    QStringDecoder m_decoder;
    CellFormats m_formats;
    SharedStrings m_strings;
    qsizetype m_sstAt = -1; // the SST record, with its CONTINUE records m_sstBytes long
    qint64 m_sstBytes = 0;
    QList<qint64> m_sheetOffsets; // of every sheet
    qint64 m_sheetOffset = -1;
    qsizetype m_afterGlobals = 0;
    // The formula whose text a STRING record brings.
    qint64 m_formulaRow = -1;
    qint64 m_formulaCol = -1;
    // Formulas whose cached 0 may be a placeholder (LibreOffice caches 0 for text formulas
    // over shared formulas), and the shared formulas by the cell they were written for.
    struct Suspect {
        quint16 row, col, xf;
        QByteArray tokens;
    };
    QList<Suspect> m_suspects;
    QHash<std::pair<quint16, quint16>, QByteArray> m_shared;
    QString m_sheetName;
};

} // namespace

SheetData read(const QString& path) {
    const QString name = QFileInfo(path).fileName();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw AppError(QStringLiteral("无法打开文件 %1").arg(path));
    if (file.size() > MaxFileBytes)
        throw AppError(QStringLiteral("文件 %1 过大，不能导入").arg(name));
    Biff biff(CompoundFile::open(&file, {QStringLiteral("Workbook"), QStringLiteral("Book")}, name), name);
    biff.readGlobals();
    return biff.readSheet();
}

} // namespace XlsReader
