/*
 * Runs the program's commands and its window-side file writers against a disk that is full or
 * fills up partway, and checks what is left afterwards. The command cases go through
 * SmallDisk::run, which gets a mount path, a disk size in KB and a shell script that uses $DISK
 * and $CORVANE. The script fills the disk with dd, runs the command, and echoes its exit code and
 * the directory listing for the test to read from out and err. Each test prepares a TestData
 * directory and closes the data store before the script runs. Afterwards it reopens that
 * directory, or a copy of it, to check the pool and the bills. The window writers run in-process
 * inside a FileSizeLimit block instead.
 */
#include "AppError.h"
#include "Database.h"
#include "FileSizeLimit.h"
#include "ReportRenderer.h"
#include "ScriptedSeam.h"
#include "Settings.h"
#include "SheetData.h"
#include "SmallDisk.h"
#include "SpreadsheetWriter.h"
#include "Startup.h"
#include "TestData.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

// Every file the program writes onto a disk that is full, or fills up at the last bytes:
// the command fails, no file (not even an empty one) appears, and nothing counts as
// printed.
namespace {

// Template text with a BillNo field and an R_Man field, each with a position and size, in
// CRLF-separated sections; both command tests install it under the same template name.
const QString Numbered =
    "[S01_BillNo]\r\nFieldName=BillNo\r\nDataType=2\r\nLeft=20\r\nTop=20\r\nWidth=300\r\nHeight=30\r\n"
    "[S01_R_Man]\r\nFieldName=R_Man\r\nLeft=20\r\nTop=80\r\nWidth=300\r\nHeight=30\r\n";

// The waybill numbers (F and digits) printed in a PDF; none when there is no such file.
QStringList numbersIn(const QString& pdf) {
    // Returning an empty list for a missing file lets callers treat a PDF that was never written
    // the same as a PDF with no numbers on it.
    if (!QFile::exists(pdf))
        return {};
    QProcess text;
    text.start("pdftotext", {pdf, "-"});
    // Waits at most 60 seconds; whatever the tool wrote to standard output by then is all that
    // gets searched.
    text.waitForFinished(60000);
    // Only whole words of F followed by exactly four digits count: F0007 matches, F7 and F00071 do
    // not, which fits the zero-padded pool of the as-printed test.
    static const QRegularExpression number("^F\\d{4}$");
    QStringList numbers;
    // Splitting on any run of whitespace separates words that the text dump puts on different
    // lines or columns.
    for (const QString& word :
         QString::fromUtf8(text.readAllStandardOutput()).split(QRegularExpression("\\s+")))
        if (number.match(word).hasMatch())
            numbers << word;
    return numbers;
}

} // namespace

class TestFullDisk : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void commandsOnAFullDisk_data() {
        QTest::addColumn<QStringList>("command");
        QTest::addColumn<QString>("output");
        QTest::addColumn<int>("freeKb"); // room left on the disk before the command
        // $DISK stays literal here and becomes the shell variable in the script; the template name
        // must match the one addTemplate installs.
        const QStringList shortPdf{"print",   "--template", "单号",         "--set",
                                   "R_Man=x", "--pdf",      "$DISK/out.pdf"};
        QTest::newRow("short PDF, no room") << shortPdf << "out.pdf" << 0;
        // 4 KB free lets the PDF start and then fail partway, so the check that no partial file
        // remains really applies.
        QTest::newRow("short PDF, room for its start") << shortPdf << "out.pdf" << 4;
        // Uses the 200-row receiver CSV the test writes, so the larger output runs out of the 64
        // KB while it is being written rather than at its start.
        QTest::newRow("long PDF") << QStringList{"print",      "--template", "单号",         "--receivers",
                                                 "$SRC/r.csv", "--pdf",      "$DISK/out.pdf"}
                                  << "out.pdf" << 64;
        QTest::newRow("PDF as printed")
            << shortPdf + QStringList{"--as-printed", "--no-history"} << "out.pdf" << 0;
        // These two cases write something other than a PDF; the disk has no room at all.
        QTest::newRow("exchange file")
            << QStringList{"export-template", "单号", "$DISK/t.dat"} << "t.dat" << 0;
        QTest::newRow("backup") << QStringList{"backup", "$DISK/b.db"} << "b.db" << 0;
    }
    void commandsOnAFullDisk() {
        QFETCH(QStringList, command);
        QFETCH(QString, output);
        QFETCH(int, freeKb);
        // Skips with the reason SmallDisk gives whenever it cannot make a small disk here.
        if (const QString why = SmallDisk::unavailable(); !why.isEmpty())
            QSKIP(qPrintable(why));
        TestData data;
        data.openDatabase();
        TestData::addTemplate("单号", Numbered, 10, 5);
        // Three pool numbers that must all still read N after the failed command.
        TestData::addCodes({"F1", "F2", "F3"});
        // Header row, then 200 receivers whose phone ends in the index padded to eight digits, so
        // index 7 gives 139 followed by 00000007.
        QByteArray csv = "联系人,手机,地址\n";
        for (int i = 0; i < 200; ++i)
            csv +=
                QStringLiteral("收件人%1,139%2,某路%1号\n").arg(i).arg(i, 8, 10, QLatin1Char('0')).toUtf8();
        data.writeFile("r.csv", csv);
        // The command runs in another process on this directory, and the later openDatabase reads
        // back what that process left.
        Startup::closeDataStore();
        QTemporaryDir disk;
        QStringList args;
        // Each argument is single-quoted for the shell, with $SRC filled in now; $DISK is left for
        // the script to expand.
        for (const QString& a : command)
            args << "'" + QString(a).replace("$SRC", data.dir()) + "'";
        // On a 1024 KB disk, dd writes 1024 - freeKb KB of zeros, so freeKb 4 writes 1020 KB. The
        // replace turns '$DISK/out.pdf' into "$DISK"'/out.pdf', which expands the variable and
        // keeps the rest single-quoted.
        const SmallDisk::Result r =
            SmallDisk::run(disk.filePath("mnt"), 1024,
                           QStringLiteral("dd if=/dev/zero of=\"$DISK/filler\" bs=1k count=%1 2>/dev/null\n"
                                          "\"$CORVANE\" --data-dir '%2' %3; echo \"rc=$?\"; ls -l \"$DISK\"")
                               .arg(1024 - freeKb)
                               .arg(data.dir(), args.join(' ').replace("'$DISK/", "\"$DISK\"'/")));
        // An exit status of 1 is required; out and err are both shown if the command succeeded or
        // failed some other way.
        QVERIFY2(r.out.contains("rc=1"), qPrintable(r.out + r.err));
        // The ls -l listing must not name the output at all, so even an empty file fails the test.
        QVERIFY2(!r.out.contains(output), qPrintable(r.out));
        // The error output must say either that it could not write or that the disk is full.
        QVERIFY2(r.err.contains(QStringLiteral("无法写入")) || r.err.contains(QStringLiteral("磁盘已满")),
                 qPrintable(r.err));
        // Reopens the same directory the command used, to see whether any number was drawn or any
        // bill recorded.
        data.openDatabase();
        QCOMPARE(TestData::joined("select FLAG from CODES order by ID"), QStringLiteral("N,N,N"));
        QCOMPARE(Database::instance()->scalar("select count(*) from Bills").toInt(), 0);
    }

    // A batch printed as-printed while the data directory's disk is nearly full: whatever
    // fails (the journal, the history), every number that reached the output is used and
    // recorded once by the next print, when there is room again, and never printed again.
    void numbersOnPaperOnAFullDataDisk_data() {
        QTest::addColumn<int>("freeKb");
        // Four amounts of free room on the data disk, so the journal and the history run out at
        // different points of the batch.
        for (int kb : {150, 250, 350, 500})
            QTest::addRow("%d KB free", kb) << kb;
    }
    void numbersOnPaperOnAFullDataDisk() {
        QFETCH(int, freeKb);
        if (const QString why = SmallDisk::unavailable(); !why.isEmpty())
            QSKIP(qPrintable(why));
        TestData data;
        data.openDatabase();
        TestData::addTemplate("单号", Numbered, 10, 5);
        QStringList codes;
        // Numbers F0001 to F0700, zero-padded to four digits so numbersIn recognises each one in
        // the PDF text.
        for (int i = 1; i <= 700; ++i)
            codes << QStringLiteral("F%1").arg(i, 4, 10, QLatin1Char('0'));
        TestData::addCodes(codes);
        QByteArray csv = "联系人,手机,地址\n";
        for (int i = 0; i < 300; ++i)
            csv += QStringLiteral("收件人%1,139%2,浙江省杭州市西湖区某路%1号\n")
                       .arg(i)
                       .arg(i, 8, 10, QLatin1Char('0'))
                       .toUtf8();
        data.writeFile("r.csv", csv);
        Startup::closeDataStore();
        // Only the data directory is copied onto the small disk; the PDFs go to out, a normal
        // temporary directory, so they can always be written and read back.
        QTemporaryDir disk;
        QTemporaryDir out;
        // %1 is the output folder, %2 the PDF name and %3 the receivers or the single receiver;
        // each run echoes its own rc= line.
        const QString print =
            QStringLiteral("\"$CORVANE\" --data-dir \"$DISK/data\" print --template 单号 --as-printed "
                           "--set S_Man=店主 --set S_Tel=13800000000 --set S_A=杭州市文三路1号 "
                           "--pdf '%1/%2.pdf' %3; echo \"rc=$?\"\n");
        // The filler size is 4096 minus what du reports as used after the copy, minus freeKb: a
        // copy of 900 KB with freeKb 250 writes 2946 KB. Then the batch runs, the filler is
        // removed, one more print runs with room again, and the data directory is copied out as
        // after for inspection.
        const SmallDisk::Result r = SmallDisk::run(
            disk.filePath("mnt"), 4096,
            QStringLiteral(
                "cp -r '%1' \"$DISK/data\"\n"
                "dd if=/dev/zero of=\"$DISK/filler\" bs=1k count=$((4096 - $(du -sk \"$DISK\" | cut -f1) - "
                "%2)) 2>/dev/null\n")
                    .arg(data.dir())
                    .arg(freeKb) +
                print.arg(out.path(), "batch", "--receivers '" + data.path("r.csv") + "'") +
                QStringLiteral("rm \"$DISK/filler\"\n") +
                print.arg(out.path(), "next",
                          "--set R_Man=next --set R_Tel=13900000000 --set R_A=杭州市西湖区某路1号") +
                QStringLiteral("cp -r \"$DISK/data\" '%1/after'\n").arg(out.path()));
        // Both prints must have run far enough to echo their status, whatever that status was.
        QVERIFY2(r.out.count("rc=") == 2, qPrintable(r.out + r.err));
        const QStringList onPaper = numbersIn(out.filePath("batch.pdf"));
        const QStringList next = numbersIn(out.filePath("next.pdf"));
        // The print made once room is back must put exactly one number on paper.
        QVERIFY2(next.size() == 1, qPrintable(r.out + r.err));
        QVERIFY2(!onPaper.contains(next.first()), qPrintable(r.out + r.err));
        // Opens the copied data directory rather than the one on the small disk; the scope guard
        // closes it even when a check fails.
        QStringList args{"corvane", "--data-dir", out.filePath("after")};
        Startup::openDataStore(&args);
        const auto close = qScopeGuard([] { Startup::closeDataStore(); });
        const QStringList used =
            TestData::joined("select CODE from CODES where FLAG='Y' order by CODE").split(',');
        for (const QString& number : onPaper + next)
            QVERIFY2(used.contains(number),
                     qPrintable(number + " on paper, free in the pool\n" + r.out + r.err));
        // Used numbers are exactly those printed in the batch plus the one next print, so nothing
        // extra was marked used.
        QCOMPARE(used.size(), onPaper.size() + 1);
        // The recorded bills carry exactly the used numbers, one bill each, so none is recorded
        // twice.
        QCOMPARE(TestData::joined("select BillNo from Bills order by BillNo").split(','), used);
        // No journal is left waiting in the copy once the next print has run.
        QCOMPARE(QDir(out.filePath("after/unrecorded")).entryList(QDir::Files), QStringList());
        // What was said matches what happened: nothing called recorded that was not.
        QVERIFY2(!(r.err.contains("已打印并记录") && r.err.contains("没能保存")), qPrintable(r.err));
    }

    // The writers the windows use (spreadsheets, settings, pictures) on a disk that fills
    // up: an error, the earlier file untouched, no partial one.
    void windowWritersOnAFullDisk() {
        TestData data;
        data.openDatabase();
        // Earlier contents for the settings file and the .xls, so the test can check that the
        // failed writes left them alone.
        writeIniStr("config.ini", "option", "PrintMan", "before");
        data.writeFile("list.xls", "earlier");
        SheetOut sheet;
        sheet.headers = {"联系人", "地址"};
        // 2000 rows keep both spreadsheet formats well above the 4096 limit used below.
        for (int i = 0; i < 2000; ++i)
            sheet.rows.append({QStringLiteral("收件人%1").arg(i), QStringLiteral("某省某市某路%1号").arg(i)});
        QImage picture(600, 400, QImage::Format_RGB32);
        picture.fill(Qt::white);
        {
            // Each writer inside this block runs with FileSizeLimit full(4096) in place; the block
            // ends before the results are checked.
            FileSizeLimit full(4096);
            QVERIFY_THROWS_EXCEPTION(AppError, SpreadsheetWriter::write(data.path("list.xls"), sheet));
            QVERIFY_THROWS_EXCEPTION(AppError, SpreadsheetWriter::write(data.path("list.xlsx"), sheet));
            // An 8000-character value pushes the settings file past the limit.
            QVERIFY_THROWS_EXCEPTION(AppError,
                                     writeIniStr("config.ini", "option", "PrintMan", QString(8000, 'x')));
            // The image writer reports failure through its return value instead of throwing
            // AppError.
            QVERIFY(!ReportRenderer::writeImage(picture, data.path("page.bmp")));
        }
        QCOMPARE(data.readFile("list.xls"), QByteArray("earlier"));
        QCOMPARE(readIniStr("config.ini", "option", "PrintMan", ""), QStringLiteral("before"));
        // Hidden files are listed too, so a leftover temporary file that starts with a dot is also
        // caught by the .part filter.
        const QStringList left = QDir(data.dir()).entryList(QDir::Files | QDir::Hidden);
        QVERIFY2(!left.contains("list.xlsx") && !left.contains("page.bmp") && left.filter(".part").isEmpty(),
                 qPrintable(left.join(',')));
    }
};

QTEST_MAIN(TestFullDisk)
#include "tst_fulldisk.moc"
