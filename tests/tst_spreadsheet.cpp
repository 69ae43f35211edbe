/*
 * Qt Test cases that feed spreadsheet and text-table files through SpreadsheetReader and compare
 * the headers, rows, notes or refusal texts it gives. Most inputs are built at run time in a
 * QTemporaryDir: OOXML and ODS packages through ZipPackage, Excel 97-2003 streams through
 * XlsWriter or hand-assembled BIFF records from biffRecord, and CSV bytes written straight to
 * disk. Other inputs are fixture files found through fixture(). Data-driven cases pair each *_data
 * slot, which fills rows with QTest::newRow, with the slot of the same name that reads them
 * through QFETCH. NumberFormat and Formula are also tested on their own, SpreadsheetWriter output
 * is read back, and refusals are checked by catching AppError and searching its text for a phrase.
 */
#include "AppError.h"
#include "CsvReader.h"
#include "Formula.h"
#include "NumberFormat.h"
#include "SpreadsheetReader.h"
#include "SpreadsheetWriter.h"
#include "TextEncoding.h"
#include "XlsWriter.h"
#include "ZipPackage.h"

#include <QFile>
#include <QRandomGenerator>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

namespace {
// Joins a fixture file name onto the directory given by the CORVANE_FIXTURES macro, so
// fixture("contacts.xls") becomes that directory, a slash and the name.
QString fixture(const char* name) {
    return QStringLiteral(CORVANE_FIXTURES "/") + QLatin1String(name);
}

// One record of an Excel 97-2003 workbook stream: type, length, data.
QByteArray biffRecord(quint16 type, const QByteArray& data) {
    // Builds a four-byte header from the 16-bit type and the 16-bit data length, both
    // little-endian, and puts the data after it; a 3-byte payload gives a 7-byte record. The
    // length field holds only 16 bits, so callers keep data at or under 65535 bytes.
    char head[4];
    qToLittleEndian(type, head);
    qToLittleEndian(quint16(data.size()), head + 2);
    return QByteArray(head, 4) + data;
}

// Two rows that mix the kinds of value a round trip must keep apart: a phone with a leading zero
// and an 18-digit number kept as text, an integer and a double, quotes and an apostrophe, an
// embedded line feed, and a null QVariant or empty QString in the last column.
SheetOut sample(const QString& name) {
    SheetOut out;
    out.sheetName = name;
    out.headers = {"联系人", "手机", "身份证", "次数", "空"};
    out.rows.append({QStringLiteral("张三"), QStringLiteral("013912345678"),
                     QStringLiteral("330106199001011234"), 3, QVariant()});
    out.rows.append(
        {QStringLiteral("O'Neil \"x\""), 13912345678.0, QStringLiteral("多行\n文本"), 2.5, QString()});
    return out;
}
} // namespace

// Each private slot is one test; a slot ending in _data fills the table that the slot of the same
// name runs once per row.
class TestSpreadsheet : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The same workbook plain, and protected against changes by Excel (encrypted through
    // CryptoAPI with the default key).
    void readsXlsFixture_data() {
        // One column, the fixture file name; both rows must read to the same sheet name, headers
        // and cells.
        QTest::addColumn<QString>("file");
        QTest::newRow("plain") << "contacts.xls";
        QTest::newRow("protected") << "contacts-protected.xls";
    }
    void readsXlsFixture() {
        QFETCH(QString, file);
        // qPrintable converts the fetched QString into the char pointer that fixture() takes; the
        // buffer lives until the end of this statement, by which point fixture has already built
        // its QString.
        const SheetData d = SpreadsheetReader::read(fixture(qPrintable(file)));
        QCOMPARE(d.sheetName, QStringLiteral("导入格式"));
        QCOMPARE(d.headers,
                 QStringList({"联系人", "公司名称", "手机", "城市", "地址", "电话", "身份证", "日期"}));
        QCOMPARE(d.rows.size(), 3);                                // the empty row holds no value: not a row
        QCOMPARE(d.rows[0][2], QStringLiteral("139123456789012")); // a phone stored as a number
        QCOMPARE(d.rows[0][6], QStringLiteral("330106199001011234"));
        // The date cell comes back as ISO text, year-month-day.
        QCOMPARE(d.rows[0][7], QStringLiteral("2026-12-12"));
        QCOMPARE(d.rows[2][2], QStringLiteral("13800138000"));
        // columnOf finds a header by its text and gives its zero-based position: 手机 is the third
        // header, so 2.
        QCOMPARE(d.columnOf("手机"), 2);
    }

    void readsXlsxAndOds() {
        const SheetData x = SpreadsheetReader::read(fixture("receivers.xlsx"));
        QCOMPARE(x.headers, QStringList({"联系人", "手机", "日期", "时间"}));
        QCOMPARE(x.rows.size(), 2);
        QCOMPARE(x.rows[0].toList(),
                 QStringList({"王五", "13912345678", "2026-12-12", "2026/12/12 12:00:00"}));
        // A number stored as 1.5 shows as 1.5, with no trailing zeros added.
        QCOMPARE(x.rows[1].value(1), QStringLiteral("1.5"));
        const SheetData o = SpreadsheetReader::read(fixture("receivers.ods"));
        QCOMPARE(o.headers, QStringList({"联系人", "手机", "日期"}));
        QCOMPARE(o.rows.size(), 1); // the repeated empty rows and the second sheet are not read
        // The two spaces inside the name are kept as written.
        QCOMPARE(o.rows[0].toList(), QStringList({"赵  六", "13612345678", "2026-12-12"}));
    }

    void readsCsv_data() {
        QTest::addColumn<QByteArray>("bytes");
        // The header 联系人 has a trailing space that must be trimmed, lines end in CRLF, and the
        // quoted address holds a comma, doubled quotes and a bare LF; every row in this table must
        // read back to the same three headers and one row.
        const QString text =
            QStringLiteral("联系人 ,手机,地址\r\n张三,13912345678,\"杭州, \"\"西湖\"\"\n文三路\"\r\n");
        QTest::newRow("utf-8") << text.toUtf8();
        QTest::newRow("utf-8 bom") << QByteArray("\xEF\xBB\xBF") + text.toUtf8();
        // The same text in GB18030, with no byte-order mark, which must still give the same cells
        // as the UTF-8 rows.
        QTest::newRow("gbk") << TextEncoding::encodeGb18030(text);
        const QString semicolons =
            QString(text)
                .replace(QStringLiteral(",手机,"), QStringLiteral(";手机;"))
                .replace(QStringLiteral("张三,13912345678,"), QStringLiteral("张三;13912345678;"));
        // Four separators must have changed, two in the header line and two in the data line; the
        // comma inside the quoted address stays a comma, so the quoted comma must not count as a
        // delimiter.
        QVERIFY(semicolons.count(QLatin1Char(';')) == 4);
        QTest::newRow("semicolons") << semicolons.toUtf8();
        // Other programs' ways: a byte-order mark naming UTF-16 or UTF-32, lines ended by CR
        // alone, Excel's "sep=" line before the titles.
        auto encoded = [&text](QStringConverter::Encoding e) {
            // WriteBom puts the chosen encoding's byte-order mark in front of the text; that mark
            // is the only hint these rows give about the encoding.
            QStringEncoder encoder(e, QStringConverter::Flag::WriteBom);
            return QByteArray(encoder(text));
        };
        QTest::newRow("utf-16le bom") << encoded(QStringConverter::Utf16LE);
        QTest::newRow("utf-16be bom") << encoded(QStringConverter::Utf16BE);
        QTest::newRow("utf-32le bom") << encoded(QStringConverter::Utf32LE);
        QTest::newRow("cr only")
            << QString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\r")).toUtf8();
        // The sep= line names the semicolon and is no header row: the headers must still be 联系人,
        // 手机, 地址.
        QTest::newRow("sep line") << "sep=;\r\n" + semicolons.toUtf8();
    }
    void readsCsv() {
        QFETCH(QByteArray, bytes);
        // Each row writes into a fresh temporary directory, which is removed when dir goes out of
        // scope.
        QTemporaryDir dir;
        QFile f(dir.filePath("r.csv"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        // Closing flushes the bytes before the reader opens the same path.
        f.close();
        const SheetData d = SpreadsheetReader::read(f.fileName());
        QCOMPARE(d.headers, QStringList({"联系人", "手机", "地址"}));
        QCOMPARE(d.rows.size(), 1);
        // The quoted field comes back without its outer quotes, with each doubled quote made
        // single and its LF kept.
        QCOMPARE(d.rows[0].toList(), QStringList({"张三", "13912345678", "杭州, \"西湖\"\n文三路"}));
    }

    // Cells as the spreadsheet program shows them: OOXML's _xHHHH_ escapes decoded (an
    // escaped underscore stays one), ISO date cells as dates, an empty Boolean empty.
    void xlsxCellTexts() {
        QTemporaryDir dir;
        const QString path = dir.filePath("cells.xlsx");
        // ZipPackage::xlsx wraps the row XML into a minimal workbook package. Every cell here
        // holds inline text except B2, an ISO date cell, and C2, a Boolean with no value.
        QVERIFY(ZipPackage::write(
            path, ZipPackage::xlsx(
                      "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>地址</t></is></c>"
                      "<c r=\"B1\" t=\"inlineStr\"><is><t>日期</t></is></c>"
                      "<c r=\"C1\" t=\"inlineStr\"><is><t>保价</t></is></c>"
                      "<c r=\"D1\" t=\"inlineStr\"><is><t>备注</t></is></c></row>"
                      "<row r=\"2\"><c r=\"A2\" t=\"inlineStr\"><is><t>西湖区_x000D_文三路</t></is></c>"
                      "<c r=\"B2\" t=\"d\"><v>2024-03-05T00:00:00</v></c>"
                      "<c r=\"C2\" t=\"b\"/>"
                      "<c r=\"D2\" t=\"inlineStr\"><is><t>A_x005F_x000D_B</t></is></c></row>")));
        const SheetData d = SpreadsheetReader::read(path);
        // _x000D_ becomes a carriage return; _x005F_ becomes one literal underscore, so the x000D_
        // after it stays text; the date keeps only its day; the empty Boolean gives an empty
        // string.
        QCOMPARE(d.rows.value(0).toList(), QStringList({"西湖区\r文三路", "2024-03-05", "", "A_x000D_B"}));
    }

    // A pretty-printed ODS file: the indentation between elements is no text, white space
    // inside a paragraph is one space, <text:s/> and line breaks are what the writer meant.
    void odsIndentedCells() {
        QTemporaryDir dir;
        const QString path = dir.filePath("indented.ods");
        QVERIFY(ZipPackage::write(
            path,
            ZipPackage::ods("\n  <table:table-row>\n    <table:table-cell office:value-type=\"string\">\n"
                            "      <text:p>地址</text:p>\n    </table:table-cell>\n  </table:table-row>\n"
                            "  <table:table-row>\n    <table:table-cell office:value-type=\"string\">\n"
                            "      <text:p>  西湖区\n        文三路<text:s text:c=\"2\"/>100号 </text:p>\n"
                            "      <text:p><text:span>3 楼</text:span><text:line-break/>东</text:p>\n"
                            "    </table:table-cell>\n  </table:table-row>\n")));
        const SheetData d = SpreadsheetReader::read(path);
        QCOMPARE(d.headers, QStringList({"地址"}));
        // The leading spaces go, and the newline plus indentation between 西湖区 and 文三路 becomes one
        // space. text:s with c=2 gives two spaces, and the trailing space before </text:p> goes.
        // Each paragraph break and each line-break element gives an LF, and text:span adds nothing
        // of its own.
        QCOMPARE(d.rows.value(0).toList(), QStringList({"西湖区 文三路  100号\n3 楼\n东"}));
    }

    // A number shown through its cell's format, as the spreadsheet program shows it.
    void numberFormats_data() {
        // Each row holds a format code, a number and the text that number must show under that
        // code.
        QTest::addColumn<QString>("code");
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("shown");
        // Worked examples: 0.5625 of a day is 13.5 hours, so h:mm gives 13:30 and the AM/PM form
        // gives 1:30 PM. 1.5 days is 36 elapsed hours and 0.0625 days is 90 minutes. 12345 scaled
        // by one trailing comma is 12.345, shown as 12.3. Serial 59 is 1900-02-28 because Excel
        // counts a 29 February 1900 at serial 60. The double nearest 2.675 lies just below it, yet
        // the code must show 2.68.
        const QList<std::tuple<const char*, const char*, double, const char*>> cases{
            {"postcode", "000000", 10020, "010020"},
            {"General keeps 15 digits", "General", 123456789012345678.0, "123456789012346000"},
            {"fixed decimals round", "0.00", 2566.37168141593, "2566.37"},
            {"half away from zero", "0.00", 2.675, "2.68"},
            {"rounding carries", "0.00", 9.999, "10.00"},
            {"thousands", "#,##0.00", 1234567.891, "1,234,567.89"},
            {"thousands below one thousand", "#,##0", 999.5, "1,000"},
            {"negative section", "#,##0.00;[Red]-#,##0.00", -1250.5, "-1,250.50"},
            {"parentheses for negatives", "0;(0)", -12, "(12)"},
            {"single section keeps the sign", "0.0", -3.25, "-3.3"},
            {"zero section", "0;-0;\"-\"", 0, "-"},
            {"optional decimals", "0.##", 3.1, "3.1"},
            {"percent", "0.0%", 0.1234, "12.3%"},
            {"currency literal", "\"¥\"#,##0.00\"元\"", 88, "¥88.00元"},
            {"locale currency tag", "[$¥-804]#,##0.00", 5, "¥5.00"},
            {"digits around a literal", "000-0000", 1234567, "123-4567"},
            {"scaled by thousands", "0.0,", 12345, "12.3"},
            {"scientific", "0.00E+00", 12345, "1.23E+04"},
            {"padding and fill", "_(* #,##0_)", 42, " 42 "},
            {"text format shows the number", "@", 13800138000.0, "13800138000"},
            {"date", "yyyy/m/d", 46368, "2026/12/12"},
            {"Chinese date", "yyyy\"年\"m\"月\"d\"日\"", 46368, "2026年12月12日"},
            {"minutes, not months", "h:mm", 0.5625, "13:30"},
            {"twelve-hour clock", "h:mm AM/PM", 0.5625, "1:30 PM"},
            {"Chinese twelve-hour clock", "上午/下午h\"时\"mm\"分\"", 0.25, "上午6时00分"},
            {"elapsed hours", "[h]:mm:ss", 1.5, "36:00:00"},
            {"elapsed minutes", "[mm]:ss", 0.0625, "90:00"},
            {"fractional seconds", "mm:ss.00", 0.000011574, "00:01.00"},
            {"month name", "d-mmm-yy", 46368, "12-Dec-26"},
            {"date before March 1900", "yyyy-mm-dd", 59, "1900-02-28"},
        };
        // Structured bindings unpack each tuple; the name becomes the row tag that QTest prints on
        // failure.
        for (const auto& [name, code, value, shown] : cases)
            QTest::newRow(name) << QString::fromUtf8(code) << value << QString::fromUtf8(shown);
    }
    void numberFormats() {
        QFETCH(QString, code);
        QFETCH(double, value);
        QFETCH(QString, shown);
        // render is called with false as its second argument in every row here.
        QCOMPARE(NumberFormat(code).render(value, false), shown);
    }

    // Codes and formulas from a hostile file: any text gives an answer, never a crash or a
    // runaway text.
    void anyFormatOrFormulaText() {
        // A fixed seed makes each run draw the same 20000 format and formula texts, so a failure
        // repeats.
        QRandomGenerator random(31);
        // These are characters that mean something in format codes, including the Chinese date and
        // AM/PM words, so random strings hit sections, literals, brackets and date parts.
        const QString formatChars = QStringLiteral("0#?.,%E+-;@\"\\_*[]$hmsdyAMP/年月日 上午下午General");
        const QString formulaChars = QStringLiteral("=A1B2$:&+-*/^()\",.CONCATENATE_xlfn 0123456789E");
        auto randomText = [&random](const QString& chars, int longest) {
            QString text;
            // bounded(longest) gives 0 to longest-1, so some texts are empty.
            for (int n = random.bounded(longest); n > 0; --n)
                text += chars[random.bounded(int(chars.size()))];
            return text;
        };
        // A sheet with gaps. Where row plus column is a multiple of 3, the cell is missing.
        // Elsewhere the cell's text is the product, its number is the row, and it counts as text
        // when row plus column is even, so (1,1) is the text "1" and (0,1) is the number 0.
        const Formula::Lookup lookup = [](qint64 r, qint64 c) -> std::optional<Formula::Value> {
            if ((r + c) % 3 == 0)
                return std::nullopt;
            return Formula::Value{QString::number(r * c), double(r), (r + c) % 2 == 0};
        };
        // Zero, a negative fraction and very large and very tiny magnitudes, so the sections for
        // negatives and zero and the date parts all meet extreme values.
        const double values[] = {0, -1.5, 1e300, -1e-300, 46368.75, 2958465.9, 123456789012345678.0};
        for (int i = 0; i < 20000; ++i) {
            const NumberFormat format(randomText(formatChars, 24));
            for (double v : values)
                QVERIFY(format.render(v, i % 2 == 0).size() < 2000);
            const std::optional<Formula::Value> result =
                Formula::fromText(randomText(formulaChars, 30)).evaluate(lookup);
            // A formula that cannot be worked out may give no value; any value it does give must
            // stay under 100000 characters.
            QVERIFY(!result || result->text.size() < 100000);
        }
    }

    // The workbook's own definitions come before the built-in formats of the same id (a
    // workbook may define 50-58, which some locales build in as dates).
    void xlsxCellsShowTheirFormats() {
        QTemporaryDir dir;
        const QString path = dir.filePath("formats.xlsx");
        // The cells carry style indexes s=1 to s=4, which the reader follows through cellXfs in
        // styles.xml to a numFmtId and then to a format code.
        ZipPackage::Members members = ZipPackage::xlsx(
            "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>邮编</t></is></c>"
            "<c r=\"B1\" t=\"inlineStr\"><is><t>金额</t></is></c>"
            "<c r=\"C1\" t=\"inlineStr\"><is><t>时长</t></is></c>"
            "<c r=\"D1\" t=\"inlineStr\"><is><t>日期</t></is></c></row>"
            "<row r=\"2\"><c r=\"A2\" s=\"1\"><v>10020</v></c><c r=\"B2\" s=\"2\"><v>1250.5</v></c>"
            "<c r=\"C2\" s=\"3\"><v>1.5</v></c><c r=\"D2\" s=\"4\"><v>46368</v></c></row>");
        // Ids 50 and 51 are defined by the workbook. Ids 46 and 14 have no numFmt entry here and
        // fall back to built-in codes, so 1.5 under 46 shows 36:00:00 and 46368 under 14 shows
        // 2026-12-12.
        members.append(std::pair<QString, QByteArray>{
            "xl/styles.xml", "<?xml version=\"1.0\"?><styleSheet><numFmts>"
                             "<numFmt numFmtId=\"50\" formatCode=\"000000\"/>"
                             "<numFmt numFmtId=\"51\" formatCode=\"#,##0.00\"/></numFmts>"
                             "<cellXfs><xf numFmtId=\"0\"/><xf numFmtId=\"50\"/><xf numFmtId=\"51\"/>"
                             "<xf numFmtId=\"46\"/><xf numFmtId=\"14\"/></cellXfs></styleSheet>"});
        QVERIFY(ZipPackage::write(path, members));
        const SheetData d = SpreadsheetReader::read(path);
        // 10020 under 000000 pads to 010020, and 1250.5 under #,##0.00 gives 1,250.50, so the
        // workbook's own codes for 50 and 51 win over any built-in meaning.
        QCOMPARE(d.rows.value(0).toList(), QStringList({"010020", "1,250.50", "36:00:00", "2026-12-12"}));
    }

    // Formulas worked out over a sheet whose A1 is "浙江省", B1 "杭州市", C1 2, D1 empty.
    void formulaResults_data() {
        QTest::addColumn<QString>("formula");
        QTest::addColumn<QString>("result"); // null: cannot be worked out
        // Worked cases: -C1^2 is 4 because negation binds before the power. D1 is empty text and
        // counts as 0 in arithmetic, so D1+1 is 1. A1 is text that is not a number, so A1+1 has no
        // result. Division by zero, an unknown function, another sheet and a dangling & give no
        // result either.
        const QList<std::pair<const char*, const char*>> cases{
            {"=\"13800000001\"", "13800000001"},
            {"=A1&B1", "浙江省杭州市"},
            {"=A1 & \" \" & \"\"\"x\"\"\"", "浙江省 \"x\""},
            {"=CONCATENATE(A1,\"-\",C1)", "浙江省-2"},
            {"=_xlfn.CONCAT(A1:B1,D1)", "浙江省杭州市"},
            {"=C1*2+1", "5"},
            {"=-C1^2", "4"},
            {"=(C1+1)/4", "0.75"},
            {"=D1+1", "1"},
            {"=$C$1&D1", "2"},
            {"=C1/0", nullptr},
            {"=A1+1", nullptr},
            {"=VLOOKUP(A1,B1:C1,2,0)", nullptr},
            {"=Sheet2!A1", nullptr},
            {"=A1&", nullptr},
        };
        // A null pointer in the result column becomes a null QString, which formulaResults reads
        // as "no value expected".
        for (const auto& [formula, result] : cases)
            QTest::newRow(formula) << QString::fromUtf8(formula)
                                   << (result ? QString::fromUtf8(result) : QString());
    }
    void formulaResults() {
        QFETCH(QString, formula);
        QFETCH(QString, result);
        const QStringList row{"浙江省", "杭州市"};
        // Cells are zero-based, so A1 is (0,0). Row 0, column 2 (C1) is the number 2. The other
        // columns of row 0 give text from row, where row.value(3) for D1 is an empty string, and
        // each cell outside row 0 is empty text.
        const Formula::Lookup lookup = [&row](qint64 r, qint64 c) -> std::optional<Formula::Value> {
            if (r == 0 && c == 2)
                return Formula::Value{{}, 2, false};
            return Formula::Value{r == 0 ? row.value(c) : QString(), 0, true};
        };
        const std::optional<Formula::Value> v = Formula::fromText(formula).evaluate(lookup);
        // A null expected string means evaluate must give std::nullopt.
        QCOMPARE(v.has_value(), !result.isNull());
        if (v)
            QCOMPARE(v->isText ? v->text : CellText::fromNumber(v->number), result);
    }

    // A workbook written by a script holds no results of its formulas (or a 0 for each):
    // simple ones are worked out, shared ones for every cell they cover; the others stay
    // empty and the user is told which.
    void xlsxFormulasWithoutResults() {
        QTemporaryDir dir;
        const QString path = dir.filePath("script.xlsx");
        // Row 2 holds a shared formula anchored at C2 covering C2:C3, a text constant with a
        // cached 0, a number formula over F2, and a lookup the evaluator cannot do. Row 3 reuses
        // the shared formula and has a division with a cached 0. Row 4 reads a cell whose cached 0
        // stays.
        ZipPackage::Members members = ZipPackage::xlsx(
            "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>省</t></is></c>"
            "<c r=\"B1\" t=\"inlineStr\"><is><t>市</t></is></c><c r=\"C1\" "
            "t=\"inlineStr\"><is><t>地址</t></is></c>"
            "<c r=\"D1\" t=\"inlineStr\"><is><t>手机</t></is></c><c r=\"E1\" "
            "t=\"inlineStr\"><is><t>金额</t></is></c>"
            "<c r=\"F1\" t=\"inlineStr\"><is><t>运费</t></is></c></row>"
            "<row r=\"2\"><c r=\"A2\" t=\"inlineStr\"><is><t>浙江省</t></is></c>"
            "<c r=\"B2\" t=\"inlineStr\"><is><t>杭州市</t></is></c>"
            "<c r=\"C2\"><f t=\"shared\" ref=\"C2:C3\" si=\"0\">A2&amp;B2</f></c>"
            "<c r=\"D2\"><f>\"13800000001\"</f><v>0</v></c>"
            "<c r=\"E2\" s=\"1\"><f>F2*2</f></c><c r=\"F2\"><f>VLOOKUP(A2,Sheet2!A:B,2,0)</f></c></row>"
            "<row r=\"3\"><c r=\"A3\" t=\"inlineStr\"><is><t>江苏省</t></is></c>"
            "<c r=\"B3\" t=\"inlineStr\"><is><t>南京市</t></is></c>"
            "<c r=\"C3\"><f t=\"shared\" si=\"0\"/></c><c r=\"E3\" "
            "s=\"1\"><f>1250.5/1</f><v>0</v></c></row>"
            // A formula read from one whose cached 0 stays: it reads that 0.
            "<row r=\"4\"><c r=\"A4\" t=\"inlineStr\"><is><t>x</t></is></c><c r=\"E4\"><f>F4+1</f></c>"
            "<c r=\"F4\"><f>VLOOKUP(A4,Sheet2!A:B,2,0)</f><v>0</v></c></row>");
        // Style 1 maps to built-in number format 4, so the 1250.5 worked out in E3 shows as
        // 1,250.50.
        members.append(std::pair<QString, QByteArray>{
            "xl/styles.xml",
            "<?xml version=\"1.0\"?><styleSheet><cellXfs><xf numFmtId=\"0\"/><xf numFmtId=\"4\"/>"
            "</cellXfs></styleSheet>"});
        QVERIFY(ZipPackage::write(path, members));
        const SheetData d = SpreadsheetReader::read(path);
        // E2 and F2 stay empty, and trailing empty cells end the row, so the first data row has
        // four entries.
        QCOMPARE(d.rows.value(0).toList(), QStringList({"浙江省", "杭州市", "浙江省杭州市", "13800000001"}));
        QCOMPARE(d.rows.value(1).toList(), QStringList({"江苏省", "南京市", "江苏省南京市", "", "1,250.50"}));
        // F4 keeps its cached 0, and E4 = F4+1 reads that 0 and gives 1.
        QCOMPARE(d.rows.value(2).toList(), QStringList({"x", "", "", "", "1", "0"}));
        // Only E2 and F2 are reported, by sheet row number and header, along with the count of
        // such cells; F4 with its cached 0 is not in the note.
        QCOMPARE(d.notes,
                 QStringList({"第 2 行“金额”、第 2 行“运费”等 2 个单元格是公式，文件中没有它们的结果；"
                              "请用表格程序打开并另存一次"}));
    }

    // A first sheet that uses a few of many shared strings (the others belong to other
    // sheets): each cell still gets its own string, an index past the list none.
    void fewOfManySharedStrings_data() {
        QTest::addColumn<QString>("format");
        QTest::newRow("xls") << "xls";
        QTest::newRow("xlsx") << "xlsx";
    }
    void fewOfManySharedStrings() {
        QFETCH(QString, format);
        // The first two strings are the headers; indexes 2 to 399 are filler, as if other sheets
        // used them.
        QStringList strings = {"联系人", "地址"};
        for (int i = strings.size(); i < 400; ++i)
            strings << QStringLiteral("别的表%1").arg(i);
        // Each pair is a cell number and a string index: n/2 is the zero-based row and n%2 the
        // column. So {2,399} and {3,250} fill row 1, while {4,7000}, past the 400 strings, lands
        // alone in A3 and gives an empty row.
        const QList<std::pair<int, quint32>> cells = {{0, 0}, {1, 1}, {2, 399}, {3, 250}, {4, 7000}};
        QTemporaryDir dir;
        const QString path = dir.filePath("few." + format);
        if (format == "xlsx") {
            QByteArray sst = "<?xml version=\"1.0\"?><sst>";
            for (const QString& text : std::as_const(strings))
                sst += "<si><t>" + text.toUtf8() + "</t></si>";
            QByteArray sheet;
            // The row template fills in the row number twice; replace then turns "A<row>" in the
            // cell reference into "B<row>" for odd n, and leaves r="<row>" on the row alone
            // because it has no letter.
            for (const auto& [n, index] : cells)
                sheet += QStringLiteral("<row r=\"%1\"><c r=\"A%1\" t=\"s\"><v>%2</v></c></row>")
                             .arg(n / 2 + 1)
                             .arg(index)
                             .toUtf8()
                             .replace("A" + QByteArray::number(n / 2 + 1), n % 2 ? "B" : "A");
            ZipPackage::Members members = ZipPackage::xlsx(sheet);
            members.append({"xl/sharedStrings.xml", sst + "</sst>"});
            QVERIFY(ZipPackage::write(path, members));
        } else {
            // These copy the value's bytes as they lie in memory.
            auto u16 = [](quint16 v) { return QByteArray(reinterpret_cast<const char*>(&v), 2); };
            auto u32 = [](quint32 v) { return QByteArray(reinterpret_cast<const char*>(&v), 4); };
            // The string table starts with the total count and the unique count, both 400, then
            // gives each string as its character count, a flag byte 0x01 for 16-bit characters,
            // and its UTF-16 units.
            QByteArray sst = u32(quint32(strings.size())) + u32(quint32(strings.size()));
            for (const QString& text : std::as_const(strings))
                sst += u16(quint16(text.size())) + '\x01' +
                       QByteArray(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
            // A BIFF8 record holds at most 8224 bytes of data, so the table must fit in one record
            // with no CONTINUE records.
            QVERIFY(sst.size() < 8224);
            // The workbook-globals and worksheet BOF payloads are 16 bytes each: four given bytes
            // and twelve zeros.
            const QByteArray bof = QByteArray("\x00\x06\x05\x00", 4) + QByteArray(12, '\0');
            const QByteArray sheetBof = QByteArray("\x00\x06\x10\x00", 4) + QByteArray(12, '\0');
            // Each sheet entry holds the 32-bit stream position of the sheet's BOF, two zero
            // bytes, the name length, a zero byte and the name, so "S1" gives 10 bytes of data in
            // a 14-byte record.
            auto boundSheet = [&u32](quint32 at, const char* name) {
                return biffRecord(0x0085, u32(at) + QByteArray(2, '\0') + char(strlen(name)) + '\0' + name);
            };
            const QByteArray head = biffRecord(0x0809, bof) + biffRecord(0x00FC, sst);
            QByteArray first = biffRecord(0x0809, sheetBof);
            for (const auto& [n, index] : cells)
                first += biffRecord(0x00FD, u16(quint16(n / 2)) + u16(quint16(n % 2)) + u16(15) + u32(index));
            first += biffRecord(0x000A, {});
            // The globals end after head, the two sheet entries and a 4-byte end record; that
            // length is where S1's BOF starts, and S2 starts right after first.
            const int globals = int(head.size() + 2 * boundSheet(0, "S1").size() + 4);
            const QByteArray stream =
                head + boundSheet(globals, "S1") + boundSheet(quint32(globals + first.size()), "S2") +
                biffRecord(0x000A, {}) + first + biffRecord(0x0809, sheetBof) + biffRecord(0x000A, {});
            XlsWriter::writeStream(path, stream);
        }
        const SheetData d = SpreadsheetReader::read(path);
        QCOMPARE(d.headers, QStringList({"联系人", "地址"}));
        // Row 1 gets strings 399 and 250, although the sheet uses only four indexes below 400.
        QCOMPARE(d.rows.value(0).toList(), QStringList({"别的表399", "别的表250"}));
        QCOMPARE(d.rows.size(), 1); // the row whose string is past the list is empty
    }

    // A LibreOffice .xls caches 0 for text formulas over a shared formula: the formula is
    // worked out for each cell, relative to it.
    void xlsSharedFormulaOverCachedZero() {
        SheetOut sheet;
        sheet.headers = {"省", "市", "地址", "备注"};
        // Three data rows; the third has a value only in column D, so the shared formula in C runs
        // over two empty cells.
        sheet.rows = {{QStringLiteral("浙江省"), QStringLiteral("杭州市")},
                      {QStringLiteral("江苏省"), QStringLiteral("南京市")},
                      {QString(), QString(), QString(), QStringLiteral("x")}};
        // XlsWriter's stream ends with the sheet's end record, four bytes that are chopped off so
        // formula records can join the sheet before a new end record.
        QByteArray stream = XlsWriter::workbookStream(sheet);
        QVERIFY(stream.endsWith(QByteArray("\x0A\x00\x00\x00", 4)));
        stream.chop(4);
        auto record = [&stream](quint16 type, const QByteArray& data) { stream += biffRecord(type, data); };
        auto formula = [](quint16 row) {
            QByteArray f(20, '\0'); // row, column 2, format 15, a cached number 0
            qToLittleEndian(row, f.data());
            qToLittleEndian(quint16(2), f.data() + 2);
            qToLittleEndian(quint16(15), f.data() + 4);
            qToLittleEndian(quint16(0x0008), f.data() + 14);          // shared
            return f + QByteArray("\x05\x00\x01\x01\x00\x02\x00", 7); // ptgExp to C2
        };
        // The first formula cell, at row index 1 (C2), comes just before the shared-formula
        // definition that it anchors.
        record(0x0006, formula(1));
        // ptgRefN two and one columns to the left in the same row, then ptgConcat.
        record(0x04BC, QByteArray("\x01\x00\x03\x00\x02\x02\x00\x03\x0B\x00"
                                  "\x2C\x00\x00\xFE\xC0\x2C\x00\x00\xFF\xC0\x08",
                                  21));
        // Rows 2 and 3 carry only the ptgExp reference and the cached 0; each must be worked out
        // relative to its own row.
        record(0x0006, formula(2));
        record(0x0006, formula(3)); // over two empty cells: an empty result, not the cached 0
        record(0x000A, {});
        QTemporaryDir dir;
        const QString path = dir.filePath("lo.xls");
        XlsWriter::writeStream(path, stream);
        const SheetData d = SpreadsheetReader::read(path);
        QCOMPARE(d.rows.value(0).value(2), QStringLiteral("浙江省杭州市"));
        QCOMPARE(d.rows.value(1).value(2), QStringLiteral("江苏省南京市"));
        // The third row keeps four entries because column D holds x.
        QCOMPARE(d.rows.value(2).toList(), QStringList({"", "", "", "x"}));
    }

    // Files other writers make that the spreadsheet programs read: read here too, or
    // refused with what is wrong and what to do.
    void filesFromOtherWriters_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("shown"); // the first data row's first cell, or the refusal
        QTest::newRow("xls whose last sector is short") << "short sector"
                                                        << "张三";
        QTest::newRow("xls with a wrong byte-order field") << "byte order"
                                                           << "张三";
        QTest::newRow("xls whose sheet offset misses its BOF") << "sheet offset"
                                                               << "张三";
        QTest::newRow("xls with one cell running past its record") << "long cell"
                                                                   << "张三";
        QTest::newRow("BIFF5 without a code page is GBK") << "biff5 gbk"
                                                          << "宅急送";
        QTest::newRow("BIFF5 in Mac Central European") << "biff5 10029"
                                                       << "Łódź";
        QTest::newRow("xlsx whose workbook lies elsewhere") << "moved workbook"
                                                            << "张三";
        QTest::newRow("xlsx with backslashes in names") << "backslashes"
                                                        << "张三";
        QTest::newRow("encrypted xlsx") << "encrypted xlsx"
                                        << "设有密码";
        QTest::newRow("encrypted ods") << "encrypted ods"
                                       << "设有密码";
        QTest::newRow("Excel 4.0 workbook") << "biff4"
                                            << "Excel 2.x-4.0 的旧格式";
    }
    void filesFromOtherWriters() {
        QFETCH(QString, kind);
        QFETCH(QString, shown);
        QTemporaryDir dir;
        // By default the output is an .xls built from a one-row sheet; kinds that need another
        // format change path and fill package instead.
        QString path = dir.filePath("f.xls");
        SheetOut sheet;
        sheet.headers = {"联系人", "手机"};
        sheet.rows = {{QStringLiteral("张三"), QStringLiteral("13800138000")}};
        // Some kinds change stream in memory; others patch the written container file further
        // down.
        QByteArray stream = XlsWriter::workbookStream(sheet);
        // A local alias for biffRecord, captured by reference in the lambdas below.
        const auto record = biffRecord;
        // Builds a BIFF5 workbook. Its globals part holds a BOF, an optional code-page record, one
        // sheet entry and an end record. Its sheet holds the header label T in row 0 and the given
        // bytes in row 1.
        auto biff5 = [&record](quint16 codePage, const QByteArray& text) {
            const QByteArray bof = record(0x0809, QByteArray("\x00\x05\x05\x00\x00\x00\x00\x00", 8));
            QByteArray globals = bof;
            // A code page of 0 leaves the record out, which is the case the data row expects to
            // read as GBK.
            if (codePage)
                globals += record(0x0042, QByteArray(reinterpret_cast<const char*>(&codePage), 2));
            const QByteArray boundSheet = QByteArray(4, '\0') + QByteArray("\x00\x00\x01S", 4);
            globals += record(0x0085, boundSheet) + record(0x000A, {});
            QByteArray out = globals;
            // The sheet entry's position field is set to globals.size(), the byte where the
            // sheet's BOF begins. That is 12 + 12 + 4 = 28 without a code page and 34 with one.
            qToLittleEndian(quint32(globals.size()), out.data() + out.indexOf(boundSheet) + 0);
            auto label = [&record](quint16 row, const QByteArray& bytes) {
                // Each label holds a 16-bit row, column 0, format 15 and a byte length, then the
                // raw bytes in the workbook's code page.
                QByteArray d(8, '\0');
                qToLittleEndian(row, d.data());
                qToLittleEndian(quint16(15), d.data() + 4);
                qToLittleEndian(quint16(bytes.size()), d.data() + 6);
                return record(0x0204, d + bytes);
            };
            out += record(0x0809, QByteArray("\x00\x05\x10\x00\x00\x00\x00\x00", 8)) + label(0, "T") +
                   label(1, text) + record(0x000A, {});
            return out;
        };
        auto patch = [](QByteArray& bytes, qsizetype at, quint16 value) {
            qToLittleEndian(value, bytes.data() + at);
        };
        ZipPackage::Members package;
        const QByteArray sst = "<sst><si><t>联系人</t></si><si><t>张三</t></si></sst>";
        const QByteArray cells = "<sheetData><row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c></row>"
                                 "<row r=\"2\"><c r=\"A2\" t=\"s\"><v>1</v></c></row></sheetData>";
        if (kind == "sheet offset") {
            // Finds the first sheet entry by its type bytes; at+4 skips the record header to the
            // low half of the stream position, which is moved 7 bytes past the sheet's BOF.
            const qsizetype at = stream.indexOf(QByteArray("\x85\x00", 2));
            patch(stream, at + 4, qFromLittleEndian<quint16>(stream.constData() + at + 4) + 7);
        } else if (kind == "long cell") {
            stream.chop(4); // the sheet's EOF
            // A label in row 2, column 0 whose data, a zero flag byte and three letters, ends long
            // before its stated length.
            QByteArray label(8, '\0');
            qToLittleEndian(quint16(2), label.data());
            qToLittleEndian(quint16(15), label.data() + 4);
            qToLittleEndian(quint16(40), label.data() + 6); // 40 characters said, 3 there
            stream += record(0x0204, label + QByteArray("\x00"
                                                        "abc",
                                                        4)) +
                      record(0x000A, {});
        } else if (kind == "biff5 gbk") {
            stream = biff5(0, TextEncoding::encodeGb18030(QStringLiteral("宅急送")));
        } else if (kind == "biff5 10029") {
            // Bytes in Mac code page 10029, to be read through the code-page record.
            stream = biff5(10029, QByteArray("\xFC\x97"
                                             "d\x90",
                                             4));
        } else if (kind == "moved workbook") {
            path = dir.filePath("f.xlsx");
            package = {
                {"[Content_Types].xml",
                 "<Types><Override PartName=\"/book/main.xml\" ContentType=\"application/"
                 "vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/></Types>"},
                {"_rels/.rels",
                 "<Relationships><Relationship Id=\"r\" Type=\"http://schemas.openxmlformats.org/"
                 "officeDocument/2006/relationships/officeDocument\" Target=\"/book/main.xml\"/>"
                 "</Relationships>"},
                {"book/main.xml",
                 "<workbook xmlns:r=\"urn:r\"><sheets><sheet name=\"S\" r:id=\"a\"/></sheets></workbook>"},
                {"book/_rels/main.xml.rels",
                 "<Relationships><Relationship Id=\"a\" Type=\"x/worksheet\" Target=\"../data/s.xml\"/>"
                 "<Relationship Id=\"b\" Type=\"x/sharedStrings\" Target=\"strings.xml\"/></Relationships>"},
                {"data/s.xml", "<worksheet>" + cells + "</worksheet>"},
                {"book/strings.xml", sst}};
        } else if (kind == "backslashes") {
            path = dir.filePath("f.xlsx");
            package = {
                {"[Content_Types].xml", "<Types/>"},
                {"xl\\workbook.xml",
                 "<workbook xmlns:r=\"urn:r\"><sheets><sheet name=\"S\" r:id=\"a\"/></sheets></workbook>"},
                {"xl\\_rels\\workbook.xml.rels", "<Relationships><Relationship Id=\"a\" Type=\"x/worksheet\" "
                                                 "Target=\"worksheets/sheet1.xml\"/>"
                                                 "</Relationships>"},
                {"xl\\worksheets\\sheet1.xml", "<worksheet>" + cells + "</worksheet>"},
                {"xl\\sharedStrings.xml", sst}};
        } else if (kind == "encrypted ods") {
            path = dir.filePath("f.ods");
            package = {{"mimetype", "application/vnd.oasis.opendocument.spreadsheet"},
                       {"META-INF/manifest.xml",
                        "<manifest:manifest><manifest:file-entry manifest:full-path="
                        "\"content.xml\"><manifest:encryption-data/></manifest:file-entry>"
                        "</manifest:manifest>"},
                       {"content.xml", QByteArray("\x8f\x13\xa0\x77", 4)}};
        }
        // Zip packages are written as they are; otherwise the .xls stream is written and then read
        // back whole, so container-level patches can be applied to its bytes.
        if (!package.isEmpty()) {
            QVERIFY(ZipPackage::write(path, package));
        } else {
            XlsWriter::writeStream(path, stream);
            QFile file(path);
            QVERIFY(file.open(QIODevice::ReadWrite));
            QByteArray bytes = file.readAll();
            if (kind == "short sector") {
                // Cut the last sector short where it holds no data.
                // Cut the last sector short where it holds nothing: here the unused end of
                // the allocation table.
                QVERIFY(bytes.size() % 512 == 0 && bytes.endsWith(QByteArray(256, '\xFF')));
                // Dropping 256 bytes leaves a file whose length is not a multiple of 512.
                bytes.chop(256);
            } else if (kind == "byte order") {
                // Offset 0x1C holds the compound file header's byte-order field.
                patch(bytes, 0x1C, 0xFEFF);
            } else if (kind == "encrypted xlsx") {
                // The container of an .xlsx with a password holds an EncryptedPackage stream.
                const QByteArray name = QByteArray("W\0o\0r\0k\0b\0o\0o\0k\0\0\0", 18);
                // Directory entry names are UTF-16 with a terminating zero, so searching for
                // Workbook plus its terminator finds the workbook stream's entry.
                const qsizetype at = bytes.indexOf(name);
                QVERIFY(at > 0);
                const QString encrypted = QStringLiteral("EncryptedPackage");
                // EncryptedPackage is 16 UTF-16 units, which is 32 bytes, plus a 2-byte
                // terminator: 34 bytes written over the name field.
                bytes.replace(at, 34,
                              QByteArray(reinterpret_cast<const char*>(encrypted.utf16()), 32) +
                                  QByteArray(2, '\0'));
                // Offset 0x40 of a directory entry holds the name length in bytes including the
                // terminator, here 34.
                patch(bytes, at + 0x40, 34);
            } else if (kind == "biff4") {
                // The whole file is replaced by a short record with 64 zero bytes after it; the
                // data row expects a refusal that names the Excel 2.x-4.0 format.
                bytes = QByteArray("\x09\x04\x06\x00\x00\x00\x10\x00", 8) + QByteArray(64, '\0');
            }
            // Truncating before the write matters when the new bytes are shorter than the file, as
            // with the short sector and biff4 kinds.
            file.resize(0);
            file.seek(0);
            file.write(bytes);
        }
        // A kind passes either by reading with shown as the first data cell, or by a refusal whose
        // text contains shown.
        try {
            const SheetData d = SpreadsheetReader::read(path);
            QCOMPARE(d.rows.value(0).value(0), shown);
        } catch (const AppError& e) {
            QVERIFY2(e.text().contains(shown), qPrintable(e.text()));
        }
    }

    void writerRoundTrip_data() {
        QTest::addColumn<QString>("file");
        QTest::newRow("xls") << "out.xls";
        QTest::newRow("xlsx") << "out.xlsx";
    }
    void writerRoundTrip() {
        QFETCH(QString, file);
        QTemporaryDir dir;
        const QString path = dir.filePath(file);
        // sample's rows end in a null QVariant and an empty QString, which must not come back as
        // cells.
        SpreadsheetWriter::write(path, sample("编码"));
        const SheetData d = SpreadsheetReader::read(path);
        // Either the sheet name comes back or none is given; both are accepted.
        QCOMPARE(d.sheetName.isEmpty() || d.sheetName == QStringLiteral("编码"), true);
        QCOMPARE(d.headers, QStringList({"联系人", "手机", "身份证", "次数", "空"}));
        QCOMPARE(d.rows.size(), 2);
        // Rows end at their last value.
        QCOMPARE(d.rows[0].toList(), QStringList({"张三", "013912345678", "330106199001011234", "3"}));
        // Numbers come back as shown, 13912345678.0 as 13912345678 and 2.5 as 2.5, while the
        // multi-line text keeps its LF.
        QCOMPARE(d.rows[1].toList(), QStringList({"O'Neil \"x\"", "13912345678", "多行\n文本", "2.5"}));
    }

    void longStringTableContinues() {
        // More text than one record holds: the shared strings go on in CONTINUE records.
        QTemporaryDir dir;
        SheetOut out;
        out.headers = {"A", "B"};
        for (int i = 0; i < 3000; ++i)
            out.rows.append({QStringLiteral("收件人%1号").arg(i), QString(i % 7 + 1, QChar(0x5730))});
        // The last row holds a 5000-character string, which the read must return whole.
        out.rows.append({QString(5000, QLatin1Char('x')), QStringLiteral("尾")});
        const QString path = dir.filePath("big.xls");
        SpreadsheetWriter::write(path, out);
        const SheetData d = SpreadsheetReader::read(path);
        // 3000 numbered rows plus the long row.
        QCOMPARE(d.rows.size(), 3001);
        QCOMPARE(d.rows[2999][0], QStringLiteral("收件人2999号"));
        QCOMPARE(d.rows[3000][0].size(), 5000);
        QCOMPARE(d.rows[3000][1], QStringLiteral("尾"));
    }

    void badFilesAreRefused_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("message");
        QTest::newRow("not a spreadsheet") << "text.xls"
                                           << "不是可识别的表格文件";
        QTest::newRow("empty") << "empty.xlsx"
                               << "是空的";
        QTest::newRow("truncated xls") << fixture("truncated.xls") << "已损坏";
        QTest::newRow("encrypted xls") << fixture("encrypted.xls") << "密码";
        QTest::newRow("xls with a password of its own") << fixture("lo-orders-password.xls") << "设有密码";
        QTest::newRow("zip bomb") << fixture("bomb.xlsx") << "过大";
        QTest::newRow("missing") << "nowhere.xls"
                                 << "无法打开";
    }
    void badFilesAreRefused() {
        QFETCH(QString, path);
        QFETCH(QString, message);
        QTemporaryDir dir;
        // Each run writes a CSV text under an .xls name and a zero-byte .xlsx into its temporary
        // directory; the first two rows use them.
        QFile text(dir.filePath("text.xls"));
        QVERIFY(text.open(QIODevice::WriteOnly));
        text.write("姓名,电话\n张三,1\n");
        text.close();
        QFile empty(dir.filePath("empty.xlsx"));
        QVERIFY(empty.open(QIODevice::WriteOnly));
        empty.close();
        // Fixture paths exist and are used as given. Other names are looked up in the temporary
        // directory, where nowhere.xls is not written, so it cannot be opened.
        const QString file = QFile::exists(path) ? path : dir.filePath(path);
        try {
            SpreadsheetReader::read(file);
            // QFAIL ends the test if the read returns instead of throwing.
            QFAIL("read without an error");
        } catch (const AppError& e) {
            QVERIFY2(e.text().contains(message), qPrintable(e.text()));
        }
    }

    // A text table whose quote never ends, or a cell no field takes: refused with the line
    // (where the quote began), not read as one huge cell.
    void csvRefusals_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("message");
        QTest::newRow("quote never ends, short")
            << QByteArray("联系人,地址\n张三,\"杭州\n李四,南京\n") << "第 2 行的引号没有结束";
        QTest::newRow("quote never ends, long") << QByteArray("联系人,地址\n张三,杭州\n王五,\"") +
                                                       QByteArray(200000, 'x') + "\n" + QByteArray(100, 'y')
                                                << "第 3 行的引号没有结束";
        // A 5000-character cell in row 2, column 2 is over the 4000 limit that the message names.
        QTest::newRow("a cell too long") << QByteArray("联系人,地址\n张三,") + QByteArray(5000, 'x') + "\n"
                                         << "第 2 行第 2 列的内容超过 4000 个字";
    }
    void csvRefusals() {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, message);
        QTemporaryDir dir;
        QFile f(dir.filePath("r.csv"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        f.close();
        try {
            SpreadsheetReader::read(f.fileName());
            QFAIL("read without an error");
        } catch (const AppError& e) {
            // The message must also name the file, r.csv.
            QVERIFY2(e.text().contains(message) && e.text().contains("r.csv"), qPrintable(e.text()));
        }
    }

    void tooManyRowsForXls() {
        QTemporaryDir dir;
        SheetOut out;
        out.headers = {"CODE"};
        // 65536 data rows plus the header row make 65537 rows, one more than an .xls sheet holds.
        for (int i = 0; i < 65536; ++i)
            out.rows.append({QString::number(i)});
        QVERIFY_THROWS_EXCEPTION(AppError, SpreadsheetWriter::write(dir.filePath("many.xls"), out));
        // The refused write must leave no partial file behind.
        QVERIFY(!QFile::exists(dir.filePath("many.xls")));
    }
    // One order sheet saved by LibreOffice in every format (and with the 1904 date system,
    // and protected against changes, which encrypts an .xls with Excel's default key):
    // every format gives the texts the spreadsheet program shows.
    void sameTextsInEveryFormat_data() {
        QTest::addColumn<QString>("file");
        for (const char* name :
             {"lo-orders.xls", "lo-orders.xlsx", "lo-orders.ods", "lo-orders-1904.xls", "lo-orders-1904.xlsx",
              "lo-orders-1904.ods", "lo-orders-repeated.ods", "lo-orders-protected.xls"})
            QTest::newRow(name) << QString::fromLatin1(name);
    }
    void sameTextsInEveryFormat() {
        QFETCH(QString, file);
        const SheetData d = SpreadsheetReader::read(fixture(qPrintable(file)));
        QCOMPARE(d.headers, QStringList({"联系人", "手机", "数量", "日期", "时间", "长数字", "地址"}));
        // The comment on 张三 is not part of the value; the formula cells give their results;
        // 18 digits stored as a number show 15 of them; a row marked repeated counts twice.
        QCOMPARE(d.rows.size(), 3);
        // 18 digits stored as a number show 15 significant digits followed by zeros,
        // 123456789012346000; the address keeps its two inner spaces.
        QCOMPARE(d.rows[0].toList(), QStringList({"张三", "13800138000", "6", "2026-12-12", "13:30:00",
                                                  "123456789012346000", "文三路  100号"}));
        QCOMPARE(d.rows[1].toList(), QStringList({"李四", "13900139000", "1"}));
        // The repeated row compares equal to row 1 cell by cell.
        QCOMPARE(d.rows[2], d.rows[1]);
    }
};

// QTEST_GUILESS_MAIN creates a QCoreApplication, runs the slots of TestSpreadsheet and returns
// non-zero if any test fails.
QTEST_GUILESS_MAIN(TestSpreadsheet)
#include "tst_spreadsheet.moc"
