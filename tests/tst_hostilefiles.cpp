/*
 * Tests how the spreadsheet, CSV, template-packet and backup readers cope with damaged, oversized
 * and crafted input, both in process and by running the program's executable under a memory limit.
 * Helper functions build the inputs: hand-made compound files, zip packages from ZipPackage, byte
 * mutations driven by a seeded generator, and the program's own exported template packet. Each
 * test expects either a result within bounds on cells, cell length, time and memory, or an
 * AppError carrying a given message. Tests that touch the database take a fingerprint of four
 * tables before a call and compare it afterwards, so a refused file must leave stored data
 * unchanged.
 */
#include "AppError.h"
#include "BatchData.h"
#include "ColumnMapping.h"
#include "ContactImport.h"
#include "DataMaintenance.h"
#include "Database.h"
#include "ItemSettingsText.h"
#include "MemDataSet.h"
#include "NumberPool.h"
#include "ReportComposer.h"
#include "SampleTemplate.h"
#include "ScriptedSeam.h"
#include "SheetData.h"
#include "SheetPreview.h"
#include "SpreadsheetReader.h"
#include "TemplatePacket.h"
#include "TestData.h"
#include "TextEncoding.h"
#include "WaybillTemplate.h"
#include "ZipPackage.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLoggingCategory>
#include <QProcess>
#include <QRandomGenerator>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

// Files from elsewhere, real and hostile: the readers answer with a result or a clear
// message, never a crash, and a refused file changes nothing.
namespace {

// Joins the build-time CORVANE_FIXTURES directory and a file name; fixtures are read in place, not
// copied.
QString fixture(const char* name) {
    return QStringLiteral(CORVANE_FIXTURES "/") + QLatin1String(name);
}

// Returns an empty array when the file cannot be opened, so a missing fixture shows up in a later
// check, such as the search for a known marker, not here.
QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// On failure the QVERIFY returns only from this helper; the test is still marked failed.
void writeAll(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// Everything the program keeps, as one fingerprint.
QByteArray fingerprint() {
    // Hashes the rows of four tables in ID order, so equal contents give equal digests; the hash
    // serves only as a compact value to compare.
    QCryptographicHash hash(QCryptographicHash::Sha1);
    for (const char* table : {"Links", "Bills", "Model", "CODES"}) {
        QSqlQuery q = Database::instance()->query(
            QStringLiteral("select * from %1 order by ID").arg(QLatin1String(table)));
        // Columns are read by position until value(c) comes back invalid or 200 are taken, because
        // each table has its own column count; the '|' after each value keeps "ab","c" apart from
        // "a","bc".
        while (q.next())
            for (int c = 0; c < 200 && q.value(c).isValid(); ++c)
                hash.addData(q.value(c).toString().toUtf8() + '|');
    }
    return hash.result();
}

// The packet the program writes for its sample template, as text to edit.
QByteArray samplePacket(const QString& dir) {
    // Needs an open database holding the sample template. The ID is looked up by
    // SampleTemplate::Name, the template is exported to sample.dat in dir, and the file's bytes
    // are returned, so callers edit exactly what the program writes.
    const int id =
        Database::instance()->scalar("select ID from Model where MDName=?", {SampleTemplate::Name}).toInt();
    WaybillTemplate(id, Database::instance()->connection()).exportTemplate(dir + "/sample.dat");
    return readAll(dir + "/sample.dat");
}

// Changes 1 to 8 places at random. Each change overwrites a byte with a random value, writes 0xFF,
// inserts 1 to 4 copies of one random byte, or removes 1 to 4 bytes. Every position is at or after
// `from`, so the bytes before it are never touched.
QByteArray mutate(QByteArray bytes, QRandomGenerator& random, qsizetype from = 0) {
    const int flips = 1 + random.bounded(8);
    // The size check also keeps bounded() from being asked for an empty range once removals shrink
    // the array down to `from` bytes.
    for (int i = 0; i < flips && bytes.size() > from; ++i) {
        // A position is drawn afresh for each edit, because inserts and removals change the
        // array's length.
        const qsizetype at = from + random.bounded(bytes.size() - from);
        switch (random.bounded(4)) {
        case 0:
            bytes[at] = char(random.bounded(256));
            break;
        case 1:
            bytes[at] = char(0xFF);
            break;
        case 2:
            bytes.insert(at, QByteArray(1 + random.bounded(4), char(random.bounded(256))));
            break;
        default:
            // QByteArray::remove stops at the end of the array, so a removal near the end simply
            // shortens it.
            bytes.remove(at, 1 + random.bounded(4));
        }
    }
    return bytes;
}

// An Excel 97-2003 container of 4096-byte sectors whose allocation table is long (100
// sectors of it) and whose directory chain comes back to its own first sector.
QByteArray loopingDirectory() {
    constexpr int Sector = 4096;
    constexpr quint32 FatSectors = 100;
    constexpr quint32 Directory = FatSectors;
    // A leading 4096-byte block for the header fields, then the 100 table sectors, then the
    // directory sector: 4096 × 102 = 417,792 zero bytes to start, well under the 1 MiB the test
    // allows.
    QByteArray file(Sector * int(FatSectors + 2), '\0');
    // Both writers store a little-endian value at a byte offset into the buffer.
    auto put32 = [&file](qsizetype at, quint32 v) { qToLittleEndian(v, file.data() + at); };
    auto put16 = [&file](qsizetype at, quint16 v) { qToLittleEndian(v, file.data() + at); };
    file.replace(0, 8, QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8));
    put16(0x18, 0x3E);
    put16(0x1A, 4);
    put16(0x1C, 0xFFFE);
    put16(0x1E, 12);
    put16(0x20, 6);
    // The table's length and the directory's first sector are stored from FatSectors and
    // Directory; the other header values are fixed and written as they stand.
    put32(0x2C, FatSectors);
    put32(0x30, Directory);
    put32(0x38, 4096);
    put32(0x3C, 0xFFFFFFFE);
    put32(0x44, 0xFFFFFFFE);
    // The 109 four-byte slots from 0x4C list table sectors 0 to 99 in order, and the last 9 are
    // filled with 0xFFFFFFFF.
    for (quint32 i = 0; i < 109; ++i)
        put32(0x4C + i * 4, i < FatSectors ? i : 0xFFFFFFFF);
    // Fills all 100 × 4096 / 4 = 102,400 entries of the table. Entries 0 to 99 get 0xFFFFFFFD,
    // entry 100 (the directory's) names sector 100 itself, and every other entry gets 0xFFFFFFFF.
    // Following the directory chain from sector 100 therefore returns to sector 100 forever.
    for (quint32 s = 0; s < FatSectors * Sector / 4; ++s)
        put32(Sector + s * 4, s < FatSectors ? 0xFFFFFFFD : s == Directory ? Directory : 0xFFFFFFFF);
    return file;
}

} // namespace

// Qt Test class: each private slot is a test, a slot ending in _data supplies that test's rows,
// and initTestCase runs once before the others.
class TestHostileFiles : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Files of a few hundred kilobytes that describe huge empty sheets or loop: read (or
    // refused as damaged) by the real program within a small memory budget, keeping only the
    // cells that hold values.
    void smallFilesStaySmall_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("file"); // empty: made below from `rows`
        QTest::addColumn<int>("codes");       // numbers imported; -1: refused as damaged
        // One title row, then one row repeated 65,536 times. Its cells are X1 in column A, 16,382
        // empty columns and z in column 16,384, so each row holds exactly two values and the
        // import expects 65,536 codes.
        QByteArray repeated =
            "<table:table-row><table:table-cell office:value-type=\"string\"><text:p>编码</text:p>"
            "</table:table-cell></table:table-row>"
            "<table:table-row table:number-rows-repeated=\"65536\"><table:table-cell office:value-type="
            "\"string\"><text:p>X1</text:p></table:table-cell><table:table-cell "
            "table:number-columns-repeated=\"16382\"/><table:table-cell office:value-type=\"string\">"
            "<text:p>z</text:p></table:table-cell></table:table-row>";
        QTest::newRow("ods repeats a row with a far cell") << "far.ods" << repeated << 65536;
        QByteArray wide = "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>编码</t></is></c></row>";
        // Rows 2 to 20001 make 20,000 rows below the title in A1, each with a code in A and a
        // value in XFD, the last column.
        for (int r = 2; r <= 20001; ++r)
            wide += QStringLiteral("<row r=\"%1\"><c r=\"A%1\" t=\"inlineStr\"><is><t>X%1</t></is></c>"
                                   "<c r=\"XFD%1\" t=\"inlineStr\"><is><t>z</t></is></c></row>")
                        .arg(r)
                        .toUtf8();
        QTest::newRow("xlsx with values in A and XFD") << "far.xlsx" << wide << 20000;
        // Each row's stray value in a column of its own: thousands of columns without a title.
        QByteArray scattered = "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>编码</t></is></c></row>";
        QByteArray scatteredOds = "<table:table-row><table:table-cell office:value-type=\"string\">"
                                  "<text:p>编码</text:p></table:table-cell></table:table-row>";
        // For row r the stray value goes in column n = r % 16000 + 1, written as letters, so
        // columns reach about 16,000 and repeat after row 16000. For example, r = 2 gives n = 3,
        // "C", and r = 27 gives n = 28, "AB".
        for (int r = 2; r <= 20001; ++r) {
            QString column;
            // Bijective base 26: each pass takes the last letter from (n - 1) % 26 and continues
            // with (n - 1) / 26. For n = 28, 27 % 26 = 1 gives B, then n = 1 gives A.
            for (int n = r % 16000 + 1; n > 0; n = (n - 1) / 26)
                column.prepend(QChar('A' + (n - 1) % 26));
            scattered += QStringLiteral("<row r=\"%1\"><c r=\"A%1\" t=\"inlineStr\"><is><t>X%1</t></is></c>"
                                        "<c r=\"%2%1\"><v>1</v></c></row>")
                             .arg(r)
                             .arg(column)
                             .toUtf8();
            // The ods rows put r % 16000 + 1 empty cells between the code and the value, so the
            // value lands in a column that changes from row to row until the same wrap at 16000.
            scatteredOds +=
                QStringLiteral("<table:table-row><table:table-cell office:value-type=\"string\">"
                               "<text:p>X%1</text:p></table:table-cell><table:table-cell "
                               "table:number-columns-repeated=\"%2\"/><table:table-cell "
                               "office:value-type=\"float\" office:value=\"1\"/></table:table-row>")
                    .arg(r)
                    .arg(r % 16000 + 1)
                    .toUtf8();
        }
        QTest::newRow("xlsx with a stray value in its own column on each row")
            << "scattered.xlsx" << scattered << 20000;
        QTest::newRow("ods with a stray value in its own column on each row")
            << "scattered.ods" << scatteredOds << 20000;
        // The title line carries 100,000 commas, which makes 100,001 columns of which only the
        // first has a title; the two rows below give two codes.
        QTest::newRow("csv titles of 100,000 commas")
            << "wide.csv"
            << "编码" + QByteArray(100000, ',') + "\n" + QByteArray("X1\nX2\n") << 2;
        // Built by loopingDirectory. The -1 means the program must refuse it, so only the child
        // process reads this file.
        QTest::newRow("xls directory chain that loops") << "loop.xls" << loopingDirectory() << -1;
    }
    void smallFilesStaySmall() {
        QFETCH(QString, name);
        QFETCH(QByteArray, file);
        QFETCH(int, codes);
        QTemporaryDir dir;
        const QString path = dir.filePath(name);
        // The ods and xlsx rows hold only the sheet XML, which ZipPackage wraps in a package;
        // other kinds are written as given.
        if (name.endsWith(".ods"))
            QVERIFY(ZipPackage::write(path, ZipPackage::ods(file)));
        else if (name.endsWith(".xlsx"))
            QVERIFY(ZipPackage::write(path, ZipPackage::xlsx(file)));
        else
            writeAll(path, file);
        // Every input here is small on disk, so any large memory use comes from how the file is
        // read.
        QVERIFY(QFileInfo(path).size() < 1024 * 1024);
        // Refused files are read only by the limited child process below.
        if (codes >= 0) {
            const SheetData sheet = SpreadsheetReader::read(path);
            // The header-by-row product is bounded at two million and each row at two stored
            // cells. Every row of these inputs holds at most two values, and the empty cells must
            // not be kept.
            QVERIFY(qint64(sheet.headers.size()) * sheet.rows.size() <= 2'000'000);
            for (const SheetRow& row : sheet.rows)
                QVERIFY(row.cells().size() <= 2);
        }
        // Runs the real executable under prlimit with a 200,000,000-byte data limit and the
        // temporary directory as its data directory. Memory use that follows a sheet's declared
        // size, rather than its values, then exceeds the limit.
        QProcess program;
        QStringList limit;
#ifndef CORVANE_SANITIZED
        limit << "--data=200000000"; // what the data needs, not gigabytes (a sanitizer needs its own room)
#endif
        program.start("prlimit",
                      limit + QStringList{CORVANE_EXE, "--data-dir", dir.path(), "import-codes", path});
        // Allows two minutes; running longer fails the row.
        QVERIFY(program.waitForFinished(120000));
        const QString err = QString::fromUtf8(program.readAllStandardError());
        // A refusal must exit with code 1 and print the damaged-file message on standard error. A
        // successful read must exit with 0 and report the count as 共N条, with N equal to the
        // expected number of codes.
        if (codes < 0) {
            QCOMPARE(program.exitCode(), 1);
            QVERIFY2(err.contains("已损坏"), qPrintable(err));
        } else {
            QVERIFY2(program.exitCode() == 0 && err.contains(QStringLiteral("共%1条").arg(codes)),
                     qPrintable(err));
        }
    }

    void initTestCase() {
        // Damaged pictures of mutated packets are expected; their decoder's complaints are not news.
        QLoggingCategory::setFilterRules(QStringLiteral("qt.gui.imageio*=false"));
    }

    // An ods cell whose spaces element comes before its paragraph. The two spaces come first, then
    // the paragraph starts a new line, giving "  \n名" in the first data row after the title row t.
    void odsSpaceOutsideAParagraph() {
        TestData data;
        QVERIFY(ZipPackage::write(
            data.path("s.ods"), ZipPackage::ods("<table:table-row><table:table-cell><text:p>t</text:p>"
                                                "</table:table-cell></table:table-row><table:table-row>"
                                                "<table:table-cell office:value-type=\"string\">"
                                                "<text:s text:c=\"2\"/><text:p>名</text:p></table:table-cell>"
                                                "</table:table-row>")));
        const SheetData d = SpreadsheetReader::read(data.path("s.ods"));
        QCOMPARE(d.rows.value(0).toList(), QStringList({"  \n名"}));
    }

    // Relationship targets that climb above the package's root name no part: the reader
    // takes the parts where Excel puts them, or refuses, and never fails on them.
    void packagePathsStayInside() {
        TestData data;
        ZipPackage::Members members =
            ZipPackage::xlsx("<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>联系人</t></is></c></row>");
        // Appended after the members ZipPackage::xlsx gives. Its target starts with a slash, which
        // marks a path from the package root, and then climbs three levels.
        members.append(std::pair<QString, QByteArray>{
            "_rels/.rels", "<?xml version=\"1.0\"?><Relationships><Relationship Id=\"r\" "
                           "Type=\"x/officeDocument\" Target=\"/../../../xl/workbook.xml\"/>"
                           "</Relationships>"});
        // Rewrites the workbook relations in place: rId1 has no Type and climbs four levels, rId2
        // walks down into theme1.xml and back up past the root, and rId3 names only "..". The
        // sheet's title must still come through as the only header.
        for (auto& [name, bytes] : members)
            if (name == "xl/_rels/workbook.xml.rels")
                bytes = "<?xml version=\"1.0\"?><Relationships>"
                        "<Relationship Id=\"rId1\" Target=\"../../../../sheet1.xml\"/>"
                        "<Relationship Id=\"rId2\" Type=\"x/styles\" "
                        "Target=\"theme/theme1.xml/../../../../1.txt\"/>"
                        "<Relationship Id=\"rId3\" Type=\"x/sharedStrings\" Target=\"..\"/></Relationships>";
        QVERIFY(ZipPackage::write(data.path("climb.xlsx"), members));
        const SheetData d = SpreadsheetReader::read(data.path("climb.xlsx"));
        QCOMPARE(d.headers, QStringList({"联系人"}));
    }

    // Tiny files that once asked for gigabytes: each is read or refused at once, small.
    void tinyFilesStaySmall_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QByteArray>("xml");
        QTest::addColumn<QString>("refusal"); // empty: read
        // Row 2147483647 is the largest 32-bit signed integer; it must be refused with a message
        // containing 超出.
        QTest::newRow("row 2147483647")
            << "xlsx"
            << QByteArray(
                   "<row r=\"2147483647\"><c r=\"A2147483647\" t=\"inlineStr\"><is><t>x</t></is></c></row>")
            << "超出";
        // XFD1048576 is the last cell of an Excel sheet, 16,384 columns by 1,048,576 rows. It must
        // be read while only the two cells with values are kept.
        QTest::newRow("a stray cell at XFD1048576")
            << "xlsx"
            << QByteArray(
                   "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>联系人</t></is></c></row>"
                   "<row r=\"1048576\"><c r=\"XFD1048576\" t=\"inlineStr\"><is><t>x</t></is></c></row>")
            << "";
        // A twenty-letter column is far past XFD; its number would need more than 64 bits, since
        // 26^20 is about 2 × 10^28. It must be refused with 超出.
        QTest::newRow("column letters beyond XFD")
            << "xlsx"
            << QByteArray(
                   "<row r=\"1\"><c r=\"AAAAAAAAAAAAAAAAAAAA1\" t=\"inlineStr\"><is><t>x</t></is></c></row>")
            << "超出";
        // Must be read, with each cell held within 32,767 characters as checked below.
        QTest::newRow("two billion spaces")
            << "ods"
            << QByteArray(
                   "<table:table-row><table:table-cell><text:p>a<text:s text:c=\"2000000000\"/>b</text:p>"
                   "</table:table-cell></table:table-row>")
            << "";
        // Must be read within the 20,000-cell bound, so the two billion repeats cannot all be
        // expanded.
        QTest::newRow("a value repeated across two billion columns")
            << "ods"
            << QByteArray("<table:table-row><table:table-cell table:number-columns-repeated=\"2000000000\" "
                          "office:value-type=\"string\">"
                          "<text:p>x</text:p></table:table-cell></table:table-row>")
            << "";
        // A title row t, then two billion rows holding a value: this is refused as too much data,
        // with 数据过多.
        QTest::newRow("a value row repeated two billion times")
            << "ods"
            << QByteArray("<table:table-row><table:table-cell><text:p>t</text:p></table:table-cell></"
                          "table:table-row>"
                          "<table:table-row "
                          "table:number-rows-repeated=\"2000000000\"><table:table-cell><text:p>x</text:p>"
                          "</table:table-cell></table:table-row>")
            << "数据过多";
        // Padding reaches 1,048,576 rows by 16,384 columns of empty cells. The file is read, and
        // since no padding cell holds a value, only the title counts toward the cell bound.
        QTest::newRow("empty padding rows")
            << "ods"
            << QByteArray("<table:table-row><table:table-cell><text:p>t</text:p></table:table-cell></"
                          "table:table-row>"
                          "<table:table-row table:number-rows-repeated=\"1048575\"><table:table-cell "
                          "table:number-columns-repeated=\"16384\"/></table:table-row>")
            << "";
    }
    void tinyFilesStaySmall() {
        QFETCH(QString, kind);
        QFETCH(QByteArray, xml);
        QFETCH(QString, refusal);
        TestData data;
        const QString path = data.path("tiny." + kind);
        // Each row's XML is wrapped in a package of its kind in a temporary directory.
        QVERIFY(ZipPackage::write(path, kind == "xlsx" ? ZipPackage::xlsx(xml) : ZipPackage::ods(xml)));
        QElapsedTimer timer;
        timer.start();
        // Only AppError counts as a refusal; any other exception escapes and fails the test.
        try {
            const SheetData d = SpreadsheetReader::read(path);
            // Reaching this line means the read succeeded, which is correct only for rows with an
            // empty refusal.
            QVERIFY2(refusal.isEmpty(), "read a file that must be refused");
            // Headers and the cells each row keeps are counted together.
            qsizetype cells = d.headers.size();
            for (const SheetRow& row : d.rows)
                cells += row.cells().size();
            QVERIFY(cells <= 20000); // only what holds values
            for (const SheetRow& row : d.rows)
                for (const auto& [column, cell] : row.cells())
                    QVERIFY(cell.size() <= 32767);
        } catch (const AppError& e) {
            // A refusal passes only when this row expects one and the message contains the
            // expected text.
            QVERIFY2(!refusal.isEmpty() && e.text().contains(refusal), qPrintable(e.text()));
        }
        // The 20-second bound applies to reads and refusals alike.
        QVERIFY2(timer.elapsed() < 20000, "took too long");
    }

    // Item positions near the integer limit are clamped when read and refused on import.
    void itemGeometryIsBounded() {
        TestData data;
        data.openDatabase();
        // Left and Width sit at or just under 2147483647, Top just above its negative, and Height
        // is an ordinary value.
        const QString settings = "[S01_R_Man]\r\nFieldName=R_Man\r\nLeft=2147483600\r\nTop=-"
                                 "2147483600\r\nWidth=2147483647\r\nHeight=99\r\n";
        // parse clamps each out-of-range coordinate to ±MaxCoordinate instead of refusing the
        // text.
        const QList<ItemSettings> items = ItemSettingsText::parse(settings);
        QCOMPARE(items.size(), 1);
        QCOMPARE(items[0].left, ItemSettingsText::MaxCoordinate);
        QCOMPARE(items[0].top, -ItemSettingsText::MaxCoordinate);
        QCOMPARE(items[0].width, ItemSettingsText::MaxCoordinate);
        // The raw, unclamped text is stored as a template, composed into a page that must have
        // objects, and exported.
        const int id = TestData::addTemplate("远", settings);
        WaybillTemplate model(id, Database::instance()->connection());
        const ReportPage page = ReportComposer::compose(model, model.readItemSettings(), nullptr);
        QVERIFY(!page.objects.isEmpty());
        model.exportTemplate(data.path("far.dat"));
        // The stored template is removed, so the import below starts without the template it came
        // from.
        Database::instance()->exec("delete from Model where ID=?", {id});
        try {
            // Importing the export with no rename callback must throw, and the message must quote
            // the offending Left line.
            WaybillTemplate(0, Database::instance()->connection()).importTemplate(data.path("far.dat"), {});
            QFAIL("imported");
        } catch (const AppError& e) {
            QVERIFY2(e.text().contains("Left=2147483600"), qPrintable(e.text()));
        }
    }

    // The Debian .xls library read its stack out of bounds on a compound-file directory
    // entry whose name length passes the 64 bytes its field holds; the program's reader
    // refuses such a file.
    void xlsDirectoryNameTooLong() {
        TestData data;
        QByteArray bytes = readAll(fixture("contacts.xls"));
        // Finds the root entry's name as UTF-16LE "Root"; the two bytes at offsets 64 and 65 from
        // there receive a name length past the 64-byte name field.
        const qsizetype root = bytes.indexOf(QByteArray("R\0o\0o\0t\0", 8));
        QVERIFY(root > 0);
        // Each length is written little-endian over the same two bytes, so each pass differs from
        // the fixture only there. 66 is just past the field, and 65535 is the largest 16-bit
        // value.
        for (quint16 length : {quint16(66), quint16(0x8916), quint16(65535)}) {
            bytes[root + 64] = char(length & 0xFF);
            bytes[root + 65] = char(length >> 8);
            writeAll(data.path("bad.xls"), bytes);
            QVERIFY_THROWS_EXCEPTION(AppError, SpreadsheetReader::read(data.path("bad.xls")));
        }
    }

    void marketplaceValues() {
        TestData data;
        // Tab-separated text with ="..." wrappers: the wrapper is removed, and the comma inside it
        // stays part of the value.
        writeAll(data.path("tab.csv"), "联系人\t手机\t备注\n张三\t=\"13800138000\"\t=\"a,b\"\n");
        SheetData d = SpreadsheetReader::read(data.path("tab.csv"));
        QCOMPARE(d.headers, QStringList({"联系人", "手机", "备注"}));
        QCOMPARE(d.rows.value(0).toList(), QStringList({"张三", "13800138000", "a,b"}));
        QVERIFY(ZipPackage::write(
            data.path("m.xlsx"),
            ZipPackage::xlsx(
                "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>手机</t></is></c></row>"
                "<row r=\"2\"><c r=\"A2\" t=\"inlineStr\"><is><t>=\"0571-88886666\"</t></is></c></row>")));
        // The same wrapper inside an xlsx inline string is removed too.
        d = SpreadsheetReader::read(data.path("m.xlsx"));
        QCOMPARE(d.rows.value(0).value(0), QStringLiteral("0571-88886666"));
    }

    void workbooksWithoutKnownTitlesAreRefused() {
        TestData data;
        data.openDatabase();
        // Titles that the contact import does not know.
        writeAll(data.path("odd.csv"), "客户编码,号码\n张三,1\n");
        const SheetData sheet = SpreadsheetReader::read(data.path("odd.csv"));
        MemDataSet waybillRows;
        // A query matching no row gives a data set with the Bills columns and no records; one
        // empty record is appended before the batch is prepared.
        waybillRows.createFromQuery(Database::instance()->connection(), "select * from Bills where 1=2");
        waybillRows.append();
        MemDataSet senderRows;
        MemDataSet receiverRows;
        BatchData::prepareBatch(waybillRows, senderRows, receiverRows);
        try {
            // appendWorkbook must refuse the sheet, name the expected titles in its message and
            // leave receiverRows without records.
            BatchData::appendWorkbook(sheet, receiverRows);
            QFAIL("appended");
        } catch (const AppError& e) {
            QVERIFY(e.text().contains("联系人、公司名称"));
        }
        QCOMPARE(receiverRows.recordCount(), 0);
        MemDataSet preview;
        // The same sheet goes through the preview data set into both importers, and each must
        // throw.
        ContactImport::toDataSet(sheet, preview);
        QVERIFY_THROWS_EXCEPTION(AppError, NumberPool::import(preview));
        QVERIFY_THROWS_EXCEPTION(
            AppError,
            ContactImport::import(preview, "R", ColumnMapping::propose(ContactImport::titles(preview))));
        // Neither importer may have stored anything, so Links and CODES stay empty.
        QCOMPARE(Database::instance()->scalar("select count(*) from Links").toInt() +
                     Database::instance()->scalar("select count(*) from CODES").toInt(),
                 0);
    }

    void exchangeFilesRefusedWhole_data() {
        QTest::addColumn<QByteArray>("from");
        QTest::addColumn<QByteArray>("to");
        QTest::addColumn<QString>("message");
        // Inserts a second MDName field definition before MDDesc, so the packet declares MDName
        // twice.
        QTest::newRow("a repeated FIELD") << QByteArray("<FIELD attrname=\"MDDesc\"")
                                          << QByteArray("<FIELD attrname=\"MDName\" fieldtype=\"string\" "
                                                        "WIDTH=\"255\"/><FIELD attrname=\"MDDesc\"")
                                          << "出现了两次";
        // Removes the MDName definition altogether.
        QTest::newRow("no MDName field")
            << QByteArray("<FIELD attrname=\"MDName\" fieldtype=\"string\" WIDTH=\"255\"/>") << QByteArray()
            << "没有模板名称";
    }
    void exchangeFilesRefusedWhole() {
        QFETCH(QByteArray, from);
        QFETCH(QByteArray, to);
        QFETCH(QString, message);
        TestData data;
        data.openDatabase();
        QByteArray packet = samplePacket(data.dir());
        // Confirms the exported packet still holds the text being replaced, so the replacement
        // below always edits something.
        QVERIFY(packet.contains(from));
        packet.replace(from, to);
        writeAll(data.path("bad.dat"), packet);
        // Taken right before the import, so anything the import leaves in the four tables shows up
        // in the comparison.
        const QByteArray before = fingerprint();
        try {
            WaybillTemplate(0, Database::instance()->connection())
                .importTemplate(data.path("bad.dat"), [](QString& name) {
                    name += "2";
                    return true;
                });
            QFAIL("imported");
        } catch (const AppError& e) {
            QVERIFY2(e.text().contains(message), qPrintable(e.text()));
        }
        QCOMPARE(fingerprint(), before);
    }

    // The program's own round trip keeps every character; packets from elsewhere are read
    // the way they were written.
    void exchangeFilesKeepEveryCharacter() {
        TestData data;
        data.openDatabase();
        // The text mixes characters outside the Basic Multilingual Plane (an emoji and a CJK
        // Extension B character, each two UTF-16 units) with a euro sign, an accented letter and
        // Chinese.
        const QString text = QStringLiteral("😀€é𠀀 中文");
        // The same text goes into the description and into a new label item appended to the sample
        // template's settings.
        Database::instance()->exec(
            "update Model set MDDesc=?, MDSET=MDSET || ? where MDName=?",
            {text, "[S09_Label]\r\nType=L\r\nText=" + text + "\r\n", SampleTemplate::Name});
        QByteArray packet = samplePacket(data.dir());
        // Parsing the exported packet back must give the description and the label text unchanged.
        QCOMPARE(TemplatePacket::fromXml(packet).value("MDDesc").toString(), text);
        QVERIFY(TemplatePacket::fromXml(packet).value("MDSET").toString().contains("Text=" + text));

        // A wide memo, a picture in PNG, Base64 in lines, a declared GBK encoding.
        QImage png(30, 20, QImage::Format_RGB32);
        png.fill(Qt::red);
        QByteArray pngBytes;
        QBuffer buffer(&pngBytes);
        buffer.open(QIODevice::WriteOnly);
        png.save(&buffer, "PNG");
        const QString settings = "[S01_R_Man]\r\nFieldName=R_Man\r\nCaption=收件人\r\n";
        // The settings' UTF-16 code units are copied as raw bytes in host byte order, then
        // Base64-encoded below as the wide-text field.
        QByteArray wide(reinterpret_cast<const char*>(settings.utf16()), settings.size() * 2);
        QByteArray lines = pngBytes.toBase64();
        // Breaks the Base64 into 76-character lines. The first CRLF goes after 76 characters and
        // each later one 78 further on, skipping the 76 characters plus the 2 just inserted, so
        // inserts fall at 76, 154, 232 and so on.
        for (qsizetype at = 76; at < lines.size(); at += 78)
            lines.insert(at, "\r\n");
        // The name is encoded with the GB18030 encoder, while the XML declares GBK.
        const QByteArray gbkName = TextEncoding::encodeGb18030(QStringLiteral("韵达"));
        const QByteArray foreign = "<?xml version=\"1.0\" encoding=\"GBK\" standalone=\"yes\"?><DATAPACKET "
                                   "Version=\"2.0\"><METADATA><FIELDS>"
                                   "<FIELD attrname=\"MDName\" fieldtype=\"string\" WIDTH=\"255\"/><FIELD "
                                   "attrname=\"MDWidth\" fieldtype=\"r8\"/>"
                                   "<FIELD attrname=\"MDHeight\" fieldtype=\"r8\"/><FIELD attrname=\"MDIMG\" "
                                   "fieldtype=\"bin.hex\" SUBTYPE=\"Binary\"/>"
                                   "<FIELD attrname=\"MDSET\" fieldtype=\"bin.hex\" "
                                   "SUBTYPE=\"WideText\"/></FIELDS></METADATA><ROWDATA><ROW MDName=\"" +
                                   gbkName + "\" MDWidth=\"20\" MDHeight=\"10\" MDIMG=\"" + lines +
                                   "\" MDSET=\"" + wide.toBase64() + "\"/></ROWDATA></DATAPACKET>";
        writeAll(data.path("foreign.dat"), foreign);
        // Import of the foreign packet without a rename callback must succeed.
        QVERIFY(WaybillTemplate(0, Database::instance()->connection())
                    .importTemplate(data.path("foreign.dat"), {}));
        // The lookup uses the decoded name, so it finds the row only if the name bytes were
        // decoded correctly.
        const int id = Database::instance()
                           ->scalar("select ID from Model where MDName=?", {QStringLiteral("韵达")})
                           .toInt();
        QVERIFY(id > 0);
        WaybillTemplate model(id, Database::instance()->connection());
        // The picture from the line-broken Base64 keeps its 30 by 20 size, and the wide memo's
        // first item reads back as R_Man.
        QCOMPARE(model.picture.size(), QSize(30, 20));
        QCOMPARE(model.readItemSettings().value(0).fieldName, QStringLiteral("R_Man"));
    }

    // Deterministic mutations of one small file of each kind through the code the commands
    // run: a result or a clear message, never a crash; a refusal leaves the data alone.
    void mutatedFiles_data() {
        QTest::addColumn<QString>("kind");
        // One row per input kind; "xls-protected" uses a second xls fixture.
        for (const char* kind : {"xls", "xls-protected", "xlsx", "ods", "csv", "dat", "db"})
            QTest::newRow(kind) << QString::fromLatin1(kind);
    }
    void mutatedFiles() {
        QFETCH(QString, kind);
        TestData data;
        data.openDatabase();
        ScriptedSeam seam;
        QByteArray original;
        ZipPackage::Members members;
        if (kind == "xls")
            original = readAll(fixture("lo-orders.xls"));
        else if (kind == "xls-protected")
            original = readAll(fixture("lo-orders-protected.xls"));
        else if (kind == "xlsx")
            members = ZipPackage::read(fixture("lo-orders.xlsx"));
        else if (kind == "ods")
            members = ZipPackage::read(fixture("lo-orders.ods"));
        else if (kind == "csv")
            original = "联系人,手机,地址\n张三,=\"13800138000\",\"杭州, 西湖\"\n李四,139,\"多\n行\"\n";
        else if (kind == "dat")
            original = samplePacket(data.dir());
        else {
            // The db case starts from a backup of the freshly opened database.
            DataMaintenance::backup(data.path("b.db"));
            original = readAll(data.path("b.db"));
        }
        // Seed 16 makes each run of the test produce the same 300 mutations.
        QRandomGenerator random(16);
        int refused = 0;
        int read = 0;
        for (int run = 0; run < 300; ++run) {
            // section('-', 0, 0) keeps the part before the first dash, so xls-protected is written
            // as m.xls; each run overwrites the same file.
            const QString path = data.path("m." + kind.section('-', 0, 0));
            if (!members.isEmpty()) {
                // Into the XML itself, or into the container.
                ZipPackage::Members mutated = members;
                // ZipPackage::write rebuilds the container around the one mutated member, so that
                // damage reaches the member's own parser.
                const int at = random.bounded(int(mutated.size()));
                mutated[at].second = mutate(mutated[at].second, random);
                QVERIFY(ZipPackage::write(path, mutated));
                // Runs 0, 5, 10 and so on also damage the written package's bytes.
                if (run % 5 == 0)
                    writeAll(path, mutate(readAll(path), random));
            } else {
                // For the xls kinds the first 512 bytes are kept as they are.
                writeAll(path, mutate(original, random, kind.startsWith("xls") ? 512 : 0));
            }
            // Taken on every run, since a successful import changes the tables.
            const QByteArray before = fingerprint();
            try {
                if (kind == "dat") {
                    // Each run proposes a name containing its run number, so no run reuses a name
                    // an earlier run gave.
                    WaybillTemplate(0, Database::instance()->connection())
                        .importTemplate(path, [&run](QString& name) {
                            name = QStringLiteral("变体%1").arg(run);
                            return true;
                        });
                } else if (kind == "db") {
                    // A restore that succeeds must leave a database that passes SQLite's integrity
                    // check.
                    DataMaintenance::restore(path);
                    QCOMPARE(Database::instance()->scalar("PRAGMA integrity_check").toString(),
                             QStringLiteral("ok"));
                } else {
                    MemDataSet preview;
                    // The sheet is read into a preview, blank rows are dropped, titles are mapped
                    // by proposal, and the rows are imported with "R".
                    ContactImport::toDataSet(SpreadsheetReader::read(path), preview);
                    ContactImport::dropBlankRows(preview);
                    ContactImport::import(preview, "R",
                                          ColumnMapping::propose(ContactImport::titles(preview)));
                }
                ++read;
            } catch (const AppError& e) {
                // A refusal needs a non-empty message and must leave the fingerprint as it was;
                // any exception other than AppError fails the test.
                QVERIFY(!e.text().isEmpty());
                QCOMPARE(fingerprint(), before);
                ++refused;
            }
        }
        qInfo("%s: %d read, %d refused", qPrintable(kind), read, refused);
        // At least one of the 300 runs must be refused, which shows the mutations reach checks
        // that reject input.
        QVERIFY(refused > 0);
    }
};

// QTEST_MAIN supplies main(); the moc include is needed because the Q_OBJECT class is declared in
// this .cpp file.
QTEST_MAIN(TestHostileFiles)
#include "tst_hostilefiles.moc"
