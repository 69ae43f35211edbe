/*
 * Runs the built command-line program as a child process against throwaway data directories and
 * checks its exit codes, console text, written PDFs and database rows. The helpers in the
 * anonymous namespace start the program (optionally with stdin, as uid 65534 through setpriv, or
 * under a file size limit), seed or query its SQLite store directly over short-lived named
 * connections, and read and write plain files. Each TestCli slot makes its own QTemporaryDir,
 * prepares templates, number pools or input sheets, runs one or more commands, then inspects the
 * PDFs through PdfProbe or pdftotext and counts rows in tables such as Bills, CODES, Links and
 * Model. Direct SQL needs a store the program has already created, so many tests begin with a
 * backup or export run. The expectations treat exit 0 as done, 1 as an error, 2 as a usage mistake
 * and 3 as work only partly done.
 */
#include "PdfProbe.h"
#include "SampleTemplate.h"
#include "Startup.h"
#include "StockLabels.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <sys/resource.h>
#include <unistd.h>

namespace {

// What one run of the program left behind: its exit code and both console streams decoded as
// UTF-8.
struct Result {
    // Stays -1 when the child did not exit normally, so a crash can never pass as exit code 0.
    int code = -1;
    QString err;
    QString out;
};

// How the program is started: as a script would, optionally with input, as a user who
// may not write the data directory, or with a limit on the size of files it writes.
struct Start {
    // A null array, the default, writes nothing to stdin and leaves the channel open; any non-null
    // array, even an empty one, is written and the channel is then closed so the program sees end
    // of input.
    QByteArray input;
    // Honoured only when the test itself runs as root; otherwise the program runs as the current
    // user.
    bool asNobody = false;
    // A size in bytes applied as both the soft and the hard RLIMIT_FSIZE of the child; zero or
    // less sets no limit.
    qint64 fileSizeLimit = 0;
};

// Copies the test's environment without the display variables, so any command that tried to open a
// window would fail instead of quietly using the tester's screen.
QProcessEnvironment headless() {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove("QT_QPA_PLATFORM"); // a command needs no display of its own
    env.remove("DISPLAY");
    env.remove("WAYLAND_DISPLAY");
    return env;
}

// The real program, as a shop's script would call it.
Result corvane(const QString& dataDir, const QStringList& args, const Start& how = {}) {
    // Builds "--data-dir DIR" followed by the command's arguments, then wraps the call in setpriv
    // or a resource limit as asked, feeds stdin and waits for the child.
    QProcess p;
    p.setProcessEnvironment(headless());
    QStringList all = QStringList{"--data-dir", dataDir} + args;
    // An empty data directory passes the arguments alone, for commands such as parse-address that
    // need no store.
    if (dataDir.isEmpty())
        all = args;
    QString program = QStringLiteral(CORVANE_EXE);
    // setpriv switches the real and effective uid and gid to 65534 and drops supplementary groups
    // before it runs the program, whose path becomes setpriv's last fixed argument.
    if (how.asNobody && geteuid() == 0) {
        all = QStringList{"--reuid=65534", "--regid=65534", "--clear-groups", program} + all;
        program = "setpriv";
    }
    // The modifier runs in the child between fork and exec, so the limit binds the program and all
    // of its writes but not the test process.
    if (how.fileSizeLimit > 0)
        p.setChildProcessModifier([limit = how.fileSizeLimit] {
            const rlimit r{rlim_t(limit), rlim_t(limit)};
            setrlimit(RLIMIT_FSIZE, &r);
        });
    p.start(program, all);
    // Stdin is written only after start; closing it afterwards lets a program that reads to end of
    // input finish.
    if (!how.input.isNull()) {
        p.write(how.input);
        p.closeWriteChannel();
    }
    // Two minutes per run; the result is read whether or not the child finished in time.
    p.waitForFinished(120000);
    // Stderr comes before stdout here because that is the field order of Result.
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
            QString::fromUtf8(p.readAllStandardError()), QString::fromUtf8(p.readAllStandardOutput())};
}

// Runs one statement with positional binds on the program's DB.db in the data directory, bypassing
// the program, to seed rows it offers no command for.
void exec(const QString& dataDir, const QString& sql, const QVariantList& binds = {}) {
    {
        // The fixed connection name "write" means calls must not nest and must not overlap with
        // another open "write" connection.
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "write");
        db.setDatabaseName(QDir(dataDir).filePath("DB.db"));
        // A failed QVERIFY inside this helper returns from the helper only: the test is marked
        // failed, but the calling slot carries on.
        QVERIFY(db.open());
        QSqlQuery q(db);
        QVERIFY(q.prepare(sql));
        for (const QVariant& v : binds)
            q.addBindValue(v);
        QVERIFY2(q.exec(), qPrintable(q.lastError().text()));
    }
    // The inner block has already destroyed the database handle and the query, so the connection
    // can be removed without being in use.
    QSqlDatabase::removeDatabase("write");
}

// A data directory with a 20 x 10 cm template whose BillNo item is a number item, and the
// numbers given into the pool.
void numberedStore(const QString& dataDir, const QStringList& codes) {
    // A backup run makes the program create the data directory and its database with all tables,
    // which the inserts below rely on.
    QCOMPARE(corvane(dataDir, {"backup", QDir(dataDir).filePath("first.db")}).code, 0);
    // MDSET holds the items as CRLF-separated INI sections; DataType=2 on the BillNo item is what
    // makes it draw from the number pool, and R_Man gives each waybill a visible name.
    exec(dataDir,
         "insert into Model (MDName, MDWidth, MDHeight, MDLeftNum, MDTopNum, FontSize, MDSET) values "
         "('带单号', 20, 10, 0, 0, 12, ?)",
         {"[S01_BillNo]\r\nFieldName=BillNo\r\nDataType=2\r\nLeft=20\r\nTop=20\r\nWidth=300\r\nHeight=30\r\n"
          "[S01_R_Man]\r\nFieldName=R_Man\r\nLeft=20\r\nTop=80\r\nWidth=300\r\nHeight=30\r\n"});
    // Codes enter the pool with FLAG 'N'; the tests count FLAG='N' as still free and FLAG='Y' as
    // drawn.
    for (const QString& c : codes)
        exec(dataDir, "insert into CODES (CODE, FLAG, TP) values (?, 'N', 0)", {c});
}

// A receivers sheet with the header row plus count data rows. For i = 12 the row is
// 收件人12,13800000012,某路12号: the index is padded to four digits, so every phone has 11 digits up to
// i = 9999.
QByteArray receiverRows(int count) {
    QByteArray csv = "联系人,手机,地址\n";
    for (int i = 0; i < count; ++i)
        csv +=
            QStringLiteral("收件人%1,1380000%2,某路%1号\n").arg(i).arg(i, 4, 10, QLatin1Char('0')).toUtf8();
    return csv;
}

// Returns the first column of the first row as an int, or -1 when the query fails or yields no
// row, so a missing table reads as -1 rather than 0.
int count(const QString& dataDir, const QString& sql) {
    int n = -1;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "probe");
        db.setDatabaseName(QDir(dataDir).filePath("DB.db"));
        // The open result is not checked; a store that cannot be opened shows up as the -1 from
        // the failed query.
        db.open();
        QSqlQuery q(db);
        if (q.exec(sql) && q.next())
            n = q.value(0).toInt();
    }
    // Removed only after the handle and query in the block above are gone, under its own
    // connection name "probe".
    QSqlDatabase::removeDatabase("probe");
    return n;
}

// An unreadable file and an empty file both return an empty array.
QByteArray read(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Opening WriteOnly truncates an existing file; the bytes are flushed when the QFile goes out of
// scope at the end.
void write(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

} // namespace

// Each slot is an independent scenario with its own temporary data directory; the _data slots feed
// rows to the slot of the same name without the suffix.
class TestCli : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void printReceiversToPdf() {
        QTemporaryDir dir;
        // The third row has a phone and an address but no contact name; the page count below
        // expects it to produce no waybill.
        write(dir.filePath("r.csv"),
              "联系人,手机,地址\nALPHA,138,Road 1\nBRAVO,139,Road 2\n,137,phone only\n");
        // --set gives every page the same goods text, while the receiver fields come from the
        // sheet row by row.
        const Result r = corvane(dir.path(), {"print", "--template", SampleTemplate::Name, "--receivers",
                                              dir.filePath("r.csv"), "--set", "IT_Name=DOCS", "--pdf",
                                              dir.filePath("out.pdf")});
        QCOMPARE(r.code, 0);
        // Two pages: one per named receiver.
        QCOMPARE(PdfProbe::pageCount(dir.filePath("out.pdf")), 2);
        const auto words = PdfProbe::words(dir.filePath("out.pdf"));
        // The sample template's R_Man item is at (538, 74), IT_Name at (86, 300): plus the text gap.
        for (int page = 0; page < 2; ++page) {
            const PdfWord name = PdfProbe::find(words, page == 0 ? "ALPHA" : "BRAVO", page);
            QCOMPARE(name.page, page);
            // Expected left edge is 538 × 0.75 + 1.5 = 405, allowed to be off by less than one
            // unit.
            QVERIFY(qAbs(name.box.left() - (538 * 0.75 + 1.5)) < 1);
            // The top must lie in 55.5 ≤ top < 63.5, from 74 × 0.75 = 55.5 plus an eight-unit band
            // for the line.
            QVERIFY(name.box.top() >= 74 * 0.75 && name.box.top() < 74 * 0.75 + 8);
            const PdfWord goods = PdfProbe::find(words, "DOCS", page);
            QVERIFY(qAbs(goods.box.left() - (86 * 0.75 + 1.5)) < 1);
        }
        QCOMPARE(count(dir.path(), "select count(*) from Bills"), 0); // an export is not a print
        // The titles the imports know, 姓名 and 收货地址 among them, name the columns here too.
        write(dir.filePath("shop.csv"), "姓名,联系电话,收货地址\nCHARLIE,136,Road 3\n");
        // Uses the other header titles 姓名, 联系电话 and 收货地址; CHARLIE on the first page shows they map
        // to the receiver fields.
        QCOMPARE(corvane(dir.path(), {"print", "--template", SampleTemplate::Name, "--receivers",
                                      dir.filePath("shop.csv"), "--pdf", dir.filePath("shop.pdf")})
                     .code,
                 0);
        QCOMPARE(PdfProbe::find(PdfProbe::words(dir.filePath("shop.pdf")), "CHARLIE", 0).page, 0);
    }

    // However the receiver's address comes in, its region stands once in the receiver's
    // block: in the 省/市/区 boxes when the template has them, else in the address; a
    // label's big 市/区 sorting boxes show it besides, and its stub keeps the whole address.
    void regionStandsOnce_data() {
        // Each row names a template and, in the order of the word list in the comment beside
        // counts, how many times each word must appear on the page.
        QTest::addColumn<QString>("templateName");
        QTest::addColumn<QStringList>("counts"); // 浙江省, 西湖区, 文三路100号, 上海市, 世纪大道1号
        QTest::newRow("sample") << QString(SampleTemplate::Name) << QStringList{"1", "1", "1", "2", "1"};
        QTest::newRow("one address box") << "一个地址框" << QStringList{"1", "1", "1", "1", "1"};
        // Every stock label gets the same expected counts, so a label that places region or
        // address text differently fails under its own row name.
        for (const QString& label : StockLabels::names())
            QTest::newRow(qPrintable(label)) << label << QStringList{"2", "3", "2", "2", "1"};
    }
    void regionStandsOnce() {
        QFETCH(QString, templateName);
        QFETCH(QStringList, counts);
        QTemporaryDir dir;
        // Creates the store so the extra template can be inserted directly.
        QCOMPARE(corvane(dir.path(), {"backup", dir.filePath("first.db")}).code, 0);
        // The one-address-box template has only a receiver name, a receiver address and a sender
        // address, with no province, city or district boxes.
        exec(dir.path(),
             "insert into Model (MDName, MDWidth, MDHeight, MDLeftNum, MDTopNum, FontSize, MDSET) values "
             "('一个地址框', 20, 10, 0, 0, 12, ?)",
             {"[S01_R_Man]\r\nFieldName=R_Man\r\nLeft=20\r\nTop=20\r\nWidth=300\r\nHeight=30\r\n"
              "[S01_R_A]\r\nFieldName=R_A\r\nLeft=20\r\nTop=80\r\nWidth=600\r\nHeight=30\r\n"
              "[S01_S_A]\r\nFieldName=S_A\r\nLeft=20\r\nTop=140\r\nWidth=600\r\nHeight=30\r\n"});
        // The sender address is given whole; 上海市 and 世纪大道1号 in the counts check how its region is
        // shown.
        const QStringList sender{
            "--set", "S_Man=寄", "--set", "S_Mobile=13700000000", "--set", "S_A=上海市浦东新区世纪大道1号"};
        write(dir.filePath("receivers.csv"),
              "联系人,手机,地址\n张三,13800138000,浙江省杭州市西湖区文三路100号\n");
        write(dir.filePath("orders.csv"), "订单编号,收货人姓名,联系手机,收货地址\n"
                                          "A1,张三,'13800138000,浙江省 杭州市 西湖区 文三路100号\n");
        // Four ways in for the same receiver: one whole address, address split across R_S, R_X,
        // R_Z and R_A, a receivers sheet, and an order export.
        const QList<QStringList> paths{{"--set", "R_Man=张三", "--set", "R_A=浙江省杭州市西湖区文三路100号"},
                                       {"--set", "R_Man=张三", "--set", "R_S=浙江省", "--set", "R_X=杭州市",
                                        "--set", "R_Z=西湖区", "--set", "R_A=文三路100号"},
                                       {"--receivers", dir.filePath("receivers.csv")},
                                       {"--records", dir.filePath("orders.csv")}};
        for (const QStringList& path : paths) {
            const QString pdf = dir.filePath("out.pdf");
            const Result r = corvane(dir.path(), QStringList{"print", "--template", templateName} + path +
                                                     sender + QStringList{"--pdf", pdf});
            // Exit 3 is accepted because a label with a number item finds no codes in this pool.
            QVERIFY2(r.code == 0 || r.code == 3, qPrintable(r.err)); // a label without numbers: 3
            QProcess text;
            // pdftotext writes the page text to stdout when the output file is "-"; the tool must
            // be on the PATH.
            text.start("pdftotext", {pdf, "-"});
            QVERIFY(text.waitForFinished());
            const QString page = QString::fromUtf8(text.readAllStandardOutput());
            QStringList got;
            // QString::count counts non-overlapping occurrences of each word in the whole
            // extracted text.
            for (const char* word : {"浙江省", "西湖区", "文三路100号", "上海市", "世纪大道1号"})
                got << QString::number(page.count(QString::fromUtf8(word)));
            // On mismatch the message shows the input path, the counts got and the page text.
            QVERIFY2(got == counts, qPrintable(path.join(' ') + ": " + got.join(',') + "\n" + page));
        }
    }

    // Printed without a window, a batch still gives each waybill its own number and copied
    // value in fixed-text items, and the fixed text of an entry field.
    void printsCopyAndNumberItemsPerRecord() {
        QTemporaryDir dir;
        QCOMPARE(corvane(dir.path(), {"backup", dir.filePath("first.db")}).code, 0);
        // Three fixed-text items of Type=L: a number item (DataType=2), one copying R_Man
        // (DataType=1 with FieldCopy), and an IT_Name entry field with fixed text FIXED
        // (DataType=3).
        exec(dir.path(),
             "insert into Model (MDName, MDWidth, MDHeight, MDLeftNum, MDTopNum, FontSize, MDSET) values "
             "('标签', 20, 10, 0, 0, 12, ?)",
             {"[S01_Label]\r\nType=L\r\nDataType=2\r\nLeft=20\r\nTop=20\r\nWidth=300\r\nHeight=30\r\n"
              "[S02_Label]\r\nType=L\r\nDataType=1\r\nFieldCopy=R_Man\r\nLeft=20\r\nTop=80\r\nWidth="
              "300\r\nHeight=30\r\n"
              "[S01_IT_Name]\r\nFieldName=IT_Name\r\nDataType=3\r\nText=FIXED\r\nLeft=20\r\nTop=140\r\nWidth="
              "300\r\nHeight=30\r\n"});
        // Exactly one code per receiver, so each page draws its own.
        for (const char* c : {"NUM-1", "NUM-2"})
            exec(dir.path(), "insert into CODES (CODE, FLAG, TP) values (?, 'N', 0)", {c});
        write(dir.filePath("r.csv"), "联系人,手机,地址\nALPHA,138,Road 1\nBRAVO,139,Road 2\n");
        const Result r = corvane(dir.path(), {"print", "--template", "标签", "--receivers",
                                              dir.filePath("r.csv"), "--pdf", dir.filePath("out.pdf")});
        QCOMPARE(r.code, 0);
        const auto words = PdfProbe::words(dir.filePath("out.pdf"));
        // Per page, the expected words in item order: number, copied name, fixed text.
        const QStringList pages[] = {{"NUM-1", "ALPHA", "FIXED"}, {"NUM-2", "BRAVO", "FIXED"}};
        for (int page = 0; page < 2; ++page)
            for (int i = 0; i < 3; ++i) {
                const PdfWord w = PdfProbe::find(words, pages[page][i], page);
                QVERIFY2(w.page == page, qPrintable(pages[page][i]));
                // Item i sits at template top 20 + 60·i, so expected tops are 15, 60 and 105 after
                // × 0.75, within 8.
                QVERIFY2(qAbs(w.box.top() - (20 + 60 * i) * 0.75) < 8, qPrintable(pages[page][i]));
            }
        QCOMPARE(count(dir.path(), "select count(*) from CODES where FLAG='N'"),
                 2); // an export gives them back
    }

    // An order export with a mapping file: one page per order, each with its own goods and
    // quantity at their items; the goods lines of an order joined.
    void printRecordsToPdf() {
        QTemporaryDir dir;
        // Order A1 spans two rows; the second carries only its goods line, so buyer, phone and
        // address must come from the first row.
        write(dir.filePath("orders.csv"), "Order,Buyer,Phone,Addr,SKU,Qty\n"
                                          "A1,ALPHA,13800138000,Road 1,CUP,2\n"
                                          "A1,,,,MUG,1\n"
                                          "A2,BRAVO,13900139000,Road 2,PEN,5\n");
        // Maps each sheet title to a waybill field, so titles the program would not know by
        // themselves can be used.
        write(dir.filePath("map.ini"),
              "[map]\nOrder=OrderNo\nBuyer=R_Man\nPhone=R_Mobile\nAddr=R_A\nSKU=IT_Name\nQty=IT_Num\n");
        const Result r = corvane(dir.path(), {"print", "--template", SampleTemplate::Name, "--records",
                                              dir.filePath("orders.csv"), "--map", dir.filePath("map.ini"),
                                              "--set", "IT_Name=DOCS", "--pdf", dir.filePath("out.pdf")});
        QCOMPARE(r.code, 0);
        QCOMPARE(PdfProbe::pageCount(dir.filePath("out.pdf")), 2);
        const auto words = PdfProbe::words(dir.filePath("out.pdf"));
        // Expected per page: buyer, A1's two goods lines joined with 、, and the quantity 2 + 1 = 3
        // for A1, or 5 for A2.
        const struct {
            const char* man;
            const char* goods;
            const char* quantity;
        } pages[] = {{"ALPHA", "CUP、MUG", "3"}, {"BRAVO", "PEN", "5"}};
        for (int page = 0; page < 2; ++page) {
            QCOMPARE(PdfProbe::find(words, pages[page].man, page).page, page);
            const PdfWord goods = PdfProbe::find(words, QString::fromUtf8(pages[page].goods), page);
            // The goods stand at the IT_Name item: left edge 86 × 0.75 + 1.5 = 66.
            QVERIFY2(goods.page == page && qAbs(goods.box.left() - (86 * 0.75 + 1.5)) < 1, pages[page].goods);
            bool quantity = false;
            // Quantity must be a word on the same page at left 340 × 0.75 + 1.5 = 256.5 and on the
            // same line as the goods, tops within 2.
            for (const PdfWord& w : words)
                quantity = quantity || (w.page == page && w.text == QLatin1String(pages[page].quantity) &&
                                        qAbs(w.box.left() - (340 * 0.75 + 1.5)) < 1 &&
                                        qAbs(w.box.top() - goods.box.top()) < 2);
            QVERIFY2(quantity, pages[page].quantity);
            QCOMPARE(PdfProbe::find(words, "DOCS", page).page, -1); // the order's goods, not the --set ones
        }
        // Without a mapping file the titles must name a receiver: refused, nothing written.
        const Result refused =
            corvane(dir.path(), {"print", "--template", SampleTemplate::Name, "--records",
                                 dir.filePath("orders.csv"), "--pdf", dir.filePath("none.pdf")});
        // Code 1 with the message that no receiver column was recognised, and no PDF is left
        // behind.
        QCOMPARE(refused.code, 1);
        QVERIFY2(refused.err.contains("没有可识别的收件人列"), qPrintable(refused.err));
        QVERIFY(!QFile::exists(dir.filePath("none.pdf")));
    }

    // The order each waybill ships is kept with its history row; printing an order again
    // is refused, saying when and under which number it went out, unless --print-again.
    void ordersPrintedAgainAreRefused() {
        QTemporaryDir dir;
        write(dir.filePath("a.csv"), "订单编号,收货人姓名,联系手机,收货地址\n"
                                     "1001,ALPHA,13800138000,浙江省杭州市西湖区文三路1号\n"
                                     "1002,BRAVO,13900139000,江苏省南京市玄武区中山路2号\n");
        write(dir.filePath("b.csv"), "订单编号,收货人姓名,联系手机,收货地址\n"
                                     "1003,CHARLIE,13700137000,广东省广州市天河区体育西路3号\n"
                                     "1002,BRAVO,13900139000,江苏省南京市玄武区中山路2号\n");
        // Prints the given sheet with a full sender and --as-printed, so each waybill writes a
        // Bills row and its order link; extra appends further options.
        auto print = [&dir](const QString& orders, const QStringList& extra = {}) {
            return corvane(dir.path(),
                           QStringList{"print", "--template", SampleTemplate::Name, "--records",
                                       dir.filePath(orders), "--set", "S_Man=小店", "--set",
                                       "S_Mobile=13600136000", "--set", "S_A=上海市徐汇区漕溪北路1号",
                                       "--pdf", dir.filePath("out.pdf"), "--as-printed"} +
                               extra);
        };
        // First run: orders 1001 and 1002 are both printed and recorded.
        const Result first = print("a.csv");
        QCOMPARE(first.code, 0);
        // Counts order links joined to their bill, so an orphan link would not count.
        const QString orders = "select count(*) from BillOrders o join Bills b on b.ID = o.BillID";
        QCOMPARE(count(dir.path(), orders), 2);
        QCOMPARE(count(dir.path(), orders + " where o.OrderNo = '1002' and b.R_Man = 'BRAVO'"), 1);
        // b.csv holds new order 1003 and already printed 1002; the whole run is refused, so 1003
        // is not printed either.
        const Result again = print("b.csv");
        QCOMPARE(again.code, 1);
        QVERIFY2(again.err.contains("订单 1002 已于 ") && again.err.contains("是否再打印？") &&
                     again.err.contains("--print-again"),
                 qPrintable(again.err));
        // Still the two bills of the first run: the refusal wrote nothing.
        QCOMPARE(count(dir.path(), "select count(*) from Bills"), 2);
        // With --print-again both orders of b.csv are printed, giving 1002 a second link and four
        // bills in all.
        QCOMPARE(print("b.csv", {"--print-again"}).code, 0);
        QCOMPARE(count(dir.path(), orders + " where o.OrderNo = '1002'"), 2);
        QCOMPARE(count(dir.path(), "select count(*) from Bills"), 4);
    }

    // Each row gives a failing command line and part of the message it must print to stderr.
    void errorsLeaveTheDatabaseAlone_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("message");
        QTest::newRow("unknown template")
            << QStringList{"print", "--template", "无此模板", "--pdf", "x.pdf"} << "没有名为";
        QTest::newRow("missing receivers file")
            << QStringList{"print", "--template", SampleTemplate::Name, "--receivers", "missing.csv",
                           "--pdf", "x.pdf"}
            << "无法打开";
        QTest::newRow("not a spreadsheet")
            << QStringList{"import-contacts", "notes.txt", "--type", "R"} << "不是可识别的表格文件";
        QTest::newRow("unknown field key")
            << QStringList{"print", "--template", SampleTemplate::Name, "--set", "Nope=1", "--pdf", "x.pdf"}
            << "没有这个字段";
        QTest::newRow("restore of a non-database")
            << QStringList{"restore", "notes.txt"} << "不是本程序的数据备份文件";
        // Importing the sample template exported by the slot itself fails because a template of
        // that name already exists.
        QTest::newRow("template name taken") << QStringList{"import-template", "sample.dat"} << "已存在";
    }
    void errorsLeaveTheDatabaseAlone() {
        QFETCH(QStringList, args);
        QFETCH(QString, message);
        QTemporaryDir dir;
        // Creates the store and writes sample.dat for the template-import row.
        QCOMPARE(
            corvane(dir.path(), {"export-template", SampleTemplate::Name, dir.filePath("sample.dat")}).code,
            0);
        write(dir.filePath("notes.txt"), "not a sheet\n");
        // Turns relative file names, recognised only by their extension, into paths inside the
        // temporary directory; a template name or an option stays as it is.
        for (QString& a : args)
            if (a.endsWith(".txt") || a.endsWith(".dat") || a.endsWith(".csv") || a.endsWith(".pdf"))
                a = dir.filePath(a);
        // Taken after setup so the comparison covers only the failing command.
        const int templates = count(dir.path(), "select count(*) from Model");
        const Result r = corvane(dir.path(), args);
        QVERIFY(r.code != 0);
        QVERIFY2(r.err.contains(message), qPrintable(r.err));
        QCOMPARE(count(dir.path(), "select count(*) from Model"), templates);
        // Links and Bills start empty in a fresh store, so their sum must stay 0 after a failed
        // command.
        QCOMPARE(count(dir.path(), "select count(*) from Links") +
                     count(dir.path(), "select count(*) from Bills"),
                 0);
    }

    void importsAndBackup() {
        QTemporaryDir dir;
        write(dir.filePath("c.csv"), "联系人,手机\n甲,1\n乙,2\n");
        write(dir.filePath("codes.csv"), "编码\nSF1\nSF2\n");
        // Two sender contacts and two codes must arrive in Links and CODES.
        QCOMPARE(corvane(dir.path(), {"import-contacts", dir.filePath("c.csv"), "--type", "S"}).code, 0);
        QCOMPARE(corvane(dir.path(), {"import-codes", dir.filePath("codes.csv")}).code, 0);
        QCOMPARE(count(dir.path(), "select count(*) from Links where Type='S'"), 2);
        QCOMPARE(count(dir.path(), "select count(*) from CODES where FLAG='N'"), 2);
        QCOMPARE(corvane(dir.path(), {"export-template", SampleTemplate::Name, dir.filePath("t.dat")}).code,
                 0);
        // --rename imports the exported template under a new name beside the original.
        QCOMPARE(corvane(dir.path(), {"import-template", dir.filePath("t.dat"), "--rename", "副本"}).code, 0);
        QCOMPARE(count(dir.path(), "select count(*) from Model where MDName='副本'"), 1);
        QCOMPARE(corvane(dir.path(), {"backup", dir.filePath("b.db")}).code, 0);
        // Restoring the backup just taken must keep all templates.
        QCOMPARE(corvane(dir.path(), {"restore", dir.filePath("b.db")}).code, 0);
        // The sample template and its renamed copy, plus each stock label.
        QCOMPARE(count(dir.path(), "select count(*) from Model"), 2 + int(StockLabels::names().size()));
    }

    void asPrintedWritesHistory() {
        QTemporaryDir dir;
        write(dir.filePath("codes.csv"), "编码\nSF1\nSF2\n");
        QCOMPARE(corvane(dir.path(), {"import-codes", dir.filePath("codes.csv")}).code, 0);
        // The sample's BillNo item is an entry field; a number is drawn only for number items,
        // so the pool stays untouched, and --as-printed writes the history by the checks.
        const Result r =
            corvane(dir.path(), {"print", "--template", SampleTemplate::Name, "--set", "S_Man=寄", "--set",
                                 "S_Tel=1", "--set", "S_A=a", "--set", "R_Man=收", "--set", "R_Tel=2",
                                 "--set", "R_A=b", "--pdf", dir.filePath("p.pdf"), "--as-printed"});
        QCOMPARE(r.code, 0);
        // One history row for the single waybill, while both codes stay in the pool.
        QCOMPARE(count(dir.path(), "select count(*) from Bills"), 1);
        QCOMPARE(count(dir.path(), "select count(*) from CODES where FLAG='N'"), 2);
    }

    // Help and mistakes need no display and never start the desktop program.
    void usageWithoutADisplay_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("code");
        // Help exits 0 on stdout; every mistake exits 2 on stderr.
        QTest::newRow("--help") << QStringList{"--help"} << 0;
        QTest::newRow("help") << QStringList{"help"} << 0;
        QTest::newRow("a command's --help") << QStringList{"print", "--help"} << 0;
        QTest::newRow("a mistyped command") << QStringList{"prnt", "--template", "x", "--pdf", "x.pdf"} << 2;
        QTest::newRow("an unknown word") << QStringList{"hello"} << 2;
        QTest::newRow("an unknown option") << QStringList{"--bogus"} << 2;
        QTest::newRow("a mistyped option")
            << QStringList{"print", "--template", "示例快递单", "--pdf", "x.pdf", "--as-printd"} << 2;
        QTest::newRow("an option of another command")
            << QStringList{"import-codes", "x.csv", "--records", "y.csv"} << 2;
    }
    void usageWithoutADisplay() {
        QFETCH(QStringList, args);
        QFETCH(int, code);
        QTemporaryDir dir;
        // No store is set up beforehand, so the program would have to create one if it touched the
        // database.
        const Result r = corvane(dir.path(), args);
        QCOMPARE(r.code, code);
        // "parse-address" must appear, so the usage text listing the commands is what was printed,
        // on stdout for help and on stderr for a mistake.
        QVERIFY((code == 0 ? r.out : r.err).contains("parse-address"));
        if (code != 0)
            QVERIFY(r.out.isEmpty());
        // Neither help nor a usage mistake creates the database file.
        QVERIFY(!QFile::exists(dir.filePath("DB.db")));
    }

    void unknownPrinterPrintsNothing() {
        QTemporaryDir dir;
        // A numbered template with a one-code pool.
        numberedStore(dir.path(), {"P1"});
        // No --pdf, so the named printer is used and must be found.
        const Result r = corvane(dir.path(), {"print", "--template", "带单号", "--set", "R_Man=甲",
                                              "--printer", "NO_SUCH_PRINTER"});
        QCOMPARE(r.code, 1);
        QVERIFY(r.err.contains("NO_SUCH_PRINTER"));
        // No bill is written and the only code stays in the pool when the printer is not found.
        QCOMPARE(count(dir.path(), "select count(*) from Bills"), 0);
        QCOMPARE(count(dir.path(), "select count(*) from CODES where FLAG='N'"), 1);
    }

    // A second receiver box that copies the receiver (the natural way to repeat it on a
    // stub), and two boxes copying each other: a batch fills the field and its copies as
    // the single waybill does.
    void copiesOfTheirOwnFieldInABatch() {
        QTemporaryDir dir;
        QCOMPARE(corvane(dir.path(), {"backup", dir.filePath("first.db")}).code, 0);
        // R_Man and OT03 copy R_Man, the first copying its own field, while OT01 and OT02 copy
        // each other, forming a cycle.
        exec(dir.path(),
             "insert into Model (MDName, MDWidth, MDHeight, MDLeftNum, MDTopNum, FontSize, MDSET) values "
             "('存根', 20, 10, 0, 0, 12, ?)",
             {"[S01_R_Man]\r\nFieldName=R_Man\r\nDataType=1\r\nFieldCopy=R_Man\r\nLeft=20\r\nTop=20\r\nWidth="
              "300\r\nHeight=30\r\n"
              "[S01_OT01]\r\nFieldName=OT01\r\nDataType=1\r\nFieldCopy=OT02\r\nLeft=20\r\nTop=80\r\nWidth="
              "300\r\nHeight=30\r\n"
              "[S01_OT02]\r\nFieldName=OT02\r\nDataType=1\r\nFieldCopy=OT01\r\nLeft=20\r\nTop=140\r\nWidth="
              "300\r\nHeight=30\r\n"
              "[S01_OT03]\r\nFieldName=OT03\r\nDataType=1\r\nFieldCopy=R_Man\r\nLeft=400\r\nTop=20\r\nWidth="
              "300\r\nHeight=30\r\n"});
        write(dir.filePath("r.csv"), "联系人,手机,地址\nALPHA,1,a\nBRAVO,2,b\n");
        QCOMPARE(corvane(dir.path(), {"print", "--template", "存根", "--receivers", dir.filePath("r.csv"),
                                      "--set", "OT01=DOCS", "--pdf", dir.filePath("out.pdf")})
                     .code,
                 0);
        const auto words = PdfProbe::words(dir.filePath("out.pdf"));
        for (int page = 0; page < 2; ++page) {
            const QString name = page == 0 ? "ALPHA" : "BRAVO";
            int names = 0;
            int docs = 0;
            // bool results add up as 0 or 1, counting matching words on this page.
            for (const PdfWord& w : words) {
                names += w.page == page && w.text == name;
                docs += w.page == page && w.text == "DOCS";
            }
            QCOMPARE(names, 2); // its own box and the stub's copy
            // DOCS set on OT01 shows in OT01 and in OT02, which copies it.
            QCOMPARE(docs, 2);
        }
    }

    // Done, but not all of it: exit 3 and a message, never a silent 0.
    void incompleteWorkIsReported() {
        QTemporaryDir dir;
        // One code in the pool for three receivers.
        numberedStore(dir.path(), {"P1"});
        write(dir.filePath("r.csv"), receiverRows(3));
        // --as-printed draws numbers, while --no-history skips the history rows and their checks.
        Result r = corvane(dir.path(), {"print", "--template", "带单号", "--receivers", dir.filePath("r.csv"),
                                        "--pdf", dir.filePath("out.pdf"), "--as-printed", "--no-history"});
        QCOMPARE(r.code, 3);
        // The first waybill gets P1; the other two print without a number and are counted in the
        // message.
        QVERIFY2(r.err.contains("2 张快递单没有取得编码"), qPrintable(r.err));
        QCOMPARE(PdfProbe::pageCount(dir.filePath("out.pdf")), 3);
        // Exactly one code is marked drawn.
        QCOMPARE(count(dir.path(), "select count(*) from CODES where FLAG='Y'"), 1);
        // The history checks refuse a waybill without a sender before anything is printed;
        // --no-history prints it all the same.
        const QStringList unsent{"print",    "--template", SampleTemplate::Name,    "--set",
                                 "R_Man=甲", "--pdf",      dir.filePath("two.pdf"), "--as-printed"};
        // The sample template with a receiver but no sender, recorded as printed.
        r = corvane(dir.path(), unsent);
        QCOMPARE(r.code, 1);
        QVERIFY2(r.err.contains("寄件人不能为空") && r.err.contains("--no-history"), qPrintable(r.err));
        QVERIFY(!QFile::exists(dir.filePath("two.pdf")));
        // The same command with --no-history prints one page and records no bill.
        QCOMPARE(corvane(dir.path(), unsent + QStringList{"--no-history"}).code, 0);
        QCOMPARE(PdfProbe::pageCount(dir.filePath("two.pdf")), 1);
        QCOMPARE(count(dir.path(), "select count(*) from Bills"), 0);
        // A field the waybill does not have prints nothing there: said, and exit 3. The
        // template is found by its name in any letter case.
        exec(dir.path(),
             "insert into Model (MDName, MDWidth, MDHeight, MDLeftNum, MDTopNum, FontSize, MDSET) values "
             "('Odd', 20, 10, 0, 0, 12, ?)",
             {"[S01_R_Man]\r\nFieldName=R_Man\r\n[S01_Zz]\r\nFieldName=NoSuchKey\r\n"});
        // The template is stored as Odd and asked for as ODD.
        r = corvane(dir.path(),
                    {"print", "--template", "ODD", "--set", "R_Man=甲", "--pdf", dir.filePath("odd.pdf")});
        // The unknown field is named in the message; the page is still written, hence 3 rather
        // than 1.
        QCOMPARE(r.code, 3);
        QVERIFY2(r.err.contains("NoSuchKey") && r.err.contains("不是快递单的字段"), qPrintable(r.err));
        QCOMPARE(PdfProbe::pageCount(dir.filePath("odd.pdf")), 1);
    }

    // Pastes of several orders, one order per block of KEY=VALUE lines; an order that runs
    // into the next is left out and said, and the command ends with 3.
    void parseAddressOrders_data() {
        // Each row is a paste fed on stdin, the receiver names expected in output order, and the
        // exit code.
        QTest::addColumn<QByteArray>("paste");
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<int>("code");
        QTest::newRow("one per line") << QByteArray("张伟 13812345678 浙江省杭州市西湖区文三路100号\n"
                                                    "赵强 13900001111 北京市朝阳区建国路88号\n"
                                                    "陈静 电话：0571-88886666 浙江杭州西湖区学院路28号\n"
                                                    "香港九龙尖沙咀弥敦道100号 陈大文 +852 9123 4567\n")
                                      << QStringList{"张伟", "赵强", "陈静", "陈大文"} << 0;
        QTest::newRow("three lines each")
            << QByteArray("张三\r\n13800138000\r\n浙江省杭州市西湖区文三路1号\r\n李四\r\n13900139000\r\n"
                          "江苏省南京市鼓楼区中山路1号\r\n")
            << QStringList{"张三", "李四"} << 0;
        QTest::newRow("labelled blocks")
            << QByteArray("收货人：张三\n手机：13800138000\n地址：浙江省杭州市西湖区文三路1号\n"
                          "收货人：李四\n手机：13900139000\n地址：江苏省南京市鼓楼区中山路1号\n")
            << QStringList{"张三", "李四"} << 0;
        // The first line holds two orders; it is dropped, leaving only 王五, and the run ends with
        // 3.
        QTest::newRow("two on one line") << QByteArray("张三 13800138000 浙江省杭州市西湖区文三路1号 李四 "
                                                       "13900139000 江苏省南京市鼓楼区中山路1号\n"
                                                       "王五 13700137000 广东省广州市天河区体育西路1号\n")
                                         << QStringList{"王五"} << 3;
    }
    void parseAddressOrders() {
        QFETCH(QByteArray, paste);
        QFETCH(QStringList, names);
        QFETCH(int, code);
        // Start{paste} sets only the input field, so the paste arrives on stdin with no data
        // directory.
        const Result r = corvane({}, {"parse-address"}, {paste});
        QCOMPARE(r.code, code);
        QStringList got;
        // Output blocks are separated by a blank line; each gives the text between its first
        // "R_Man=" and the end of that line, or an empty string when a block has none.
        for (const QString& block : r.out.split("\n\n", Qt::SkipEmptyParts))
            got << block.section("R_Man=", 1).section('\n', 0, 0);
        QCOMPARE(got, names);
        // The message about orders run together appears exactly when the expected code is 3.
        QCOMPARE(r.err.contains("未能识别：像是几单连在一起"), code == 3);
    }

    void parseAddress() {
        // Fields separated by full-width commas, spaces between the address parts, and a trailing
        // postcode.
        const QByteArray paste = "张三，13800138000，浙江省 杭州市 西湖区 文三路1号，310000\n";
        Result r = corvane({}, {"parse-address"}, {paste});
        QCOMPARE(r.code, 0);
        const QStringList lines = r.out.split('\n', Qt::SkipEmptyParts);
        for (const char* expected : {"R_Man=张三", "R_Mobile=13800138000", "R_S=浙江省", "R_X=杭州市",
                                     "R_Z=西湖区", "R_A=文三路1号", "R_PostCode=310000"})
            QVERIFY2(lines.contains(QString::fromUtf8(expected)), qPrintable(r.out));
        QTemporaryDir dir;
        write(dir.filePath("paste.txt"), paste);
        // Reading the same paste from a file argument must give stdout identical to stdin.
        QCOMPARE(corvane({}, {"parse-address", dir.filePath("paste.txt")}).out, r.out);
        // Two orders at once, the second missing its district: both given, the lack said.
        r = corvane({}, {"parse-address"},
                    {"收货人：李四\n手机：+86 139 0013 9000\n地址：江苏南京鼓楼区中山路1号\n\n"
                     "王五 13700137000 浙江省杭州市文三路1号\n"});
        QCOMPARE(r.code, 0);
        // Two blocks for two orders.
        QCOMPARE(r.out.split("\n\n").size(), 2);
        for (const char* expected : {"R_Man=李四", "R_Mobile=13900139000", "R_S=江苏省", "R_X=南京市",
                                     "R_Z=鼓楼区", "R_Man=王五", "R_A=文三路1号"})
            QVERIFY2(r.out.contains(QString::fromUtf8(expected)), qPrintable(r.out));
        // Reports the missing district of the second order while the exit code stays 0.
        QVERIFY2(r.err.contains("第2单未能识别：镇/区"), qPrintable(r.err));
        // Text with no recognisable order exits 1 with empty stdout.
        r = corvane({}, {"parse-address"}, {"nothing to see here"});
        QCOMPARE(r.code, 1);
        QVERIFY(r.out.isEmpty() && r.err.contains("没有识别出"));
        // Terminal control sequences in a paste or a name reach neither the fields nor the
        // terminal.
        r = corvane({}, {"parse-address"},
                    {"张三\x1b[2J，13800138000，浙江省 杭州市 西湖区 文三路1号\x1b]0;x\x07，310000\n\n"
                     "\x1b[31m乱码\x07\n"});
        // ESC and BEL are removed and the printable characters after them are kept, so a field
        // value ends with "[2J" or "]0;x".
        QVERIFY2(r.out.contains("R_Man=张三[2J\n") && r.out.contains("R_A=文三路1号]0;x\n"),
                 qPrintable(r.out));
        QVERIFY(!r.out.contains('\x1b') && !r.out.contains('\x07') && !r.err.contains('\x1b') &&
                !r.err.contains('\x07'));
        QTemporaryDir store;
        // A template name containing control characters is echoed in the error without ESC or BEL.
        r = corvane(store.path(), {"export-template", "\x1b]0;pwned\x07", store.filePath("t.dat")});
        QCOMPARE(r.code, 1);
        QVERIFY2(r.err.contains("]0;pwned") && !r.err.contains('\x1b') && !r.err.contains('\x07'),
                 qPrintable(r.err));
    }

    void backupOntoTheLiveDatabaseIsRefused() {
        QTemporaryDir dir;
        write(dir.filePath("codes.csv"), "编码\nSF1\n");
        QCOMPARE(corvane(dir.path(), {"import-codes", dir.filePath("codes.csv")}).code, 0);
        // The live database named directly, and through a "/./" path that resolves to the same
        // file.
        for (const QStringList& args :
             {QStringList{"backup", dir.filePath("DB.db")}, QStringList{"restore", dir.filePath("DB.db")},
              QStringList{"backup", dir.path() + "/./DB.db"}}) {
            const Result r = corvane(dir.path(), args);
            QCOMPARE(r.code, 1);
            QVERIFY(r.err.contains("正在使用的数据库"));
        }
        // One code still in the store shows that neither backup nor restore touched it.
        QCOMPARE(count(dir.path(), "select count(*) from CODES"), 1);
    }

    // A PDF that cannot be written whole is an error: no file, no used number, no history.
    void fullDiskLeavesNothing() {
        QTemporaryDir dir;
        QStringList codes;
        // 200 codes for 200 receivers, so every page draws a number.
        for (int i = 0; i < 200; ++i)
            codes << QStringLiteral("P%1").arg(i);
        numberedStore(dir.path(), codes);
        write(dir.filePath("r.csv"), receiverRows(200));
        // SQLite's || appends a receiver address item to the template, which adds text to every
        // page and makes the PDF larger than 16 KiB.
        exec(dir.path(), "update Model set MDSET = MDSET || ? where MDName='带单号'",
             {"[S01_R_A]\r\nFieldName=R_A\r\nLeft=20\r\nTop=140\r\nWidth=600\r\nHeight=30\r\n"});
        const QString small = dir.filePath("small");
        QDir().mkpath(small);
        // Mounting a 16 KiB tmpfs needs root; any failure falls back to the file size limit.
        const bool mounted = geteuid() == 0 && QProcess::execute("mount", {"-t", "tmpfs", "-o", "size=16k",
                                                                           "tmpfs", small}) == 0;
        Start how;
        if (!mounted) // no file system of our own: a file size limit does the same to the PDF
            how.fileSizeLimit = 16 * 1024;
        // The PDF goes into the small directory, so only its write hits the limit.
        const Result r = corvane(dir.path(),
                                 {"print", "--template", "带单号", "--receivers", dir.filePath("r.csv"),
                                  "--set", "S_Man=寄", "--set", "S_Tel=1", "--set", "S_A=a", "--pdf",
                                  small + "/out.pdf", "--as-printed"},
                                 how);
        // Listed before unmounting, including hidden files, so a leftover temporary file would
        // show.
        const QStringList left = QDir(small).entryList(QDir::Files | QDir::Hidden);
        if (mounted)
            QProcess::execute("umount", {small});
        // The whole print fails with code 1 and the cannot-write message.
        QCOMPARE(r.code, 1);
        QVERIFY2(r.err.contains("无法写入文件"), qPrintable(r.err));
        QVERIFY2(left.isEmpty(), qPrintable(left.join(',')));
        QCOMPARE(count(dir.path(), "select count(*) from Bills"), 0);
        // All 200 codes are back in the pool and no bill is recorded.
        QCOMPARE(count(dir.path(), "select count(*) from CODES where FLAG='N'"), 200);
    }

    // A data directory the user may not write: reading commands work, writing ones say why.
    void readOnlyDataDirectory() {
        QTemporaryDir dir;
        QTemporaryDir out;
        numberedStore(dir.path(), {"P1"});
        QFile::remove(dir.filePath("first.db"));
        QVERIFY(!QFileInfo::exists(dir.filePath("数据备份"))); // made only when a backup goes there
        // The data directory becomes read and search only for everyone, so uid 65534 cannot create
        // files in it.
        QFile(dir.path())
            .setPermissions(QFileDevice::ReadOwner | QFileDevice::ExeOwner | QFileDevice::ReadOther |
                            QFileDevice::ExeOther | QFileDevice::ReadGroup | QFileDevice::ExeGroup);
        // QFileDevice flags 0x7777 set every read, write and execute bit, so the output directory
        // is open to anyone.
        QFile(out.path()).setPermissions(QFileDevice::Permissions(0x7777));
        // 0x6644 lets the owner read and write and anyone else read.
        QFile(dir.filePath("config.ini")).setPermissions(QFileDevice::Permissions(0x6644));
        Start nobody;
        nobody.asNobody = true;
        Result r =
            corvane(dir.path(), {"export-template", SampleTemplate::Name, out.filePath("t.dat")}, nobody);
        // DB.db as the program made it can be read only by its owner, so the run as uid 65534
        // fails with a permission message, not one about damage.
        QCOMPARE(r.code, 1); // the store is its owner's alone
        QVERIFY2(r.err.contains("没有读取数据库文件") && !r.err.contains("损坏"), qPrintable(r.err));
        // Made readable for others on purpose, it serves them for reading.
        QFile(dir.filePath("DB.db")).setPermissions(QFileDevice::Permissions(0x6644));
        write(out.filePath("codes.csv"), "编码\nSF1\n");
        // 0x6666 lets anyone read and write the codes sheet.
        QFile(out.filePath("codes.csv")).setPermissions(QFileDevice::Permissions(0x6666));
        r = corvane(dir.path(), {"export-template", SampleTemplate::Name, out.filePath("t.dat")}, nobody);
        QVERIFY2(r.code == 0, qPrintable(r.err));
        // A print to PDF as uid 65534 needs no write to the store.
        r = corvane(dir.path(),
                    {"print", "--template", SampleTemplate::Name, "--set", "R_Man=甲", "--pdf",
                     out.filePath("p.pdf")},
                    nobody);
        QVERIFY2(r.code == 0, qPrintable(r.err));
        QCOMPARE(PdfProbe::pageCount(out.filePath("p.pdf")), 1);
        // An export of a numbered template draws no number there.
        r = corvane(dir.path(),
                    {"print", "--template", "带单号", "--set", "R_Man=甲", "--pdf", out.filePath("n.pdf")},
                    nobody);
        // P1 must not appear on the exported page, since no number is drawn.
        QVERIFY2(r.code == 0, qPrintable(r.err));
        QCOMPARE(PdfProbe::find(PdfProbe::words(out.filePath("n.pdf")), "P1", 0).page, -1);
        // A backup only reads the store and writes outside the data directory.
        r = corvane(dir.path(), {"backup", out.filePath("b.db")}, nobody);
        QVERIFY2(r.code == 0, qPrintable(r.err));
        QVERIFY(QFileInfo::exists(out.filePath("b.db")));
        // Importing codes needs to write the store and fails with a not-writable message, again
        // not one about damage.
        r = corvane(dir.path(), {"import-codes", out.filePath("codes.csv")}, nobody);
        QCOMPARE(r.code, 1);
        QVERIFY2(r.err.contains("不可写") && !r.err.contains("损坏"), qPrintable(r.err));
        // 0x7700 gives the owner full rights back, so the temporary directory can be removed.
        QFile(dir.path()).setPermissions(QFileDevice::Permissions(0x7700));
    }

    // Settings that cannot be read are never replaced by defaults: the program stops before
    // it opens or makes a database, and writes nothing. A read-only settings file is not
    // replaced behind the user's back; an empty store file is refused as damaged.
    void settingsAndStoreThatCannotBeRead() {
        QTemporaryDir dir;
        numberedStore(dir.path(), {"P1"});
        QFile::remove(dir.filePath("first.db"));
        // Directory and store are writable by anyone, so only the settings file can stand in the
        // way.
        QFile(dir.path()).setPermissions(QFileDevice::Permissions(0x7777));
        // 0x6666 makes DB.db readable and writable by anyone.
        QFile(dir.filePath("DB.db")).setPermissions(QFileDevice::Permissions(0x6666));
        // A [service] section with a token in clear text, which the serve run below reacts to.
        const QByteArray settings = "[option]\nFirstStart=done\n[service]\nPort=18000\nToken=clear-secret\n"
                                    "[printer]\nT1=Office\n";
        write(dir.filePath("config.ini"), settings);
        write(dir.filePath("codes.csv"), "编码\nSF1\n");
        QFile(dir.filePath("codes.csv")).setPermissions(QFileDevice::Permissions(0x6666));
        // Lists files and directories, so any file or folder created by a run shows up in the
        // comparison.
        auto files = [&dir] {
            return QDir(dir.path()).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot);
        };
        const QStringList before = files();
        Start nobody;
        nobody.asNobody = true;

        // 0x6000 leaves the settings readable and writable by the owner only, unreadable for uid
        // 65534.
        QFile(dir.filePath("config.ini")).setPermissions(QFileDevice::Permissions(0x6000));
        // A writing command, the service, and a backup all stop on the unreadable settings.
        for (const QStringList& command :
             {QStringList{"import-codes", dir.filePath("codes.csv")}, QStringList{"serve"},
              QStringList{"backup", dir.filePath("b.db")}}) {
            const Result r = corvane(dir.path(), command, nobody);
            QCOMPARE(r.code, 1);
            QVERIFY2(r.err.contains("无法读取 config.ini"), qPrintable(r.err));
        }
        // Nothing was created or removed, the settings are byte for byte the same, and the pool
        // still holds its one code.
        QCOMPARE(files(), before);
        QCOMPARE(read(dir.filePath("config.ini")), settings);
        QCOMPARE(count(dir.path(), "select count(*) from CODES"), 1);

        // Read-only: the token stays as it is, and the program says why.
        const QString port = QString::number(20000 + QRandomGenerator::global()->bounded(20000));
        // 0x6444 makes the settings readable but not writable for uid 65534.
        QFile(dir.filePath("config.ini")).setPermissions(QFileDevice::Permissions(0x6444));
        QProcess serve;
        serve.setProcessEnvironment(headless());
        // Runs serve as uid 65534 on a random port between 20000 and 39999, to lower the chance of
        // clashing with a port in use.
        serve.start("setpriv",
                    {"--reuid=65534", "--regid=65534", "--clear-groups", QStringLiteral(CORVANE_EXE),
                     "--data-dir", dir.path(), "serve", "--port", port});
        // Without root the run is started again as the current user.
        if (geteuid() != 0)
            serve.start(QStringLiteral(CORVANE_EXE), {"--data-dir", dir.path(), "serve", "--port", port});
        QByteArray said;
        // Collects both streams until the output mentions 明文, for up to 20 seconds.
        QVERIFY(QTest::qWaitFor(
            [&] {
                return (said += serve.readAllStandardError() + serve.readAllStandardOutput())
                    .contains("明文");
            },
            20000));
        // The service does not exit by itself; it is terminated once its message has been read.
        serve.terminate();
        serve.waitForFinished();
        // The message must also say the file is read-only, and the settings must be left
        // unchanged.
        QVERIFY2(QString::fromUtf8(said).contains("只读"), said.constData());
        QCOMPARE(read(dir.filePath("config.ini")), settings);

        // An empty store file: refused, left as it is.
        QFile(dir.filePath("config.ini")).setPermissions(QFileDevice::Permissions(0x6644));
        // Settings are readable again, so only the zero-byte store can make the next run fail.
        QFile::remove(dir.filePath("DB.db"));
        // A zero-byte store file replaces the real one.
        write(dir.filePath("DB.db"), "");
        const Result r = corvane(dir.path(), {"import-codes", dir.filePath("codes.csv")});
        QCOMPARE(r.code, 1);
        QVERIFY2(r.err.contains("已损坏"), qPrintable(r.err));
        QCOMPARE(QFileInfo(dir.filePath("DB.db")).size(), 0);
        // The empty file is not filled in, and no write-ahead log is created beside it.
        QVERIFY(!QFileInfo::exists(dir.filePath("DB.db-wal")));
    }

    // The data holds customers' names and phones: a data directory the program makes is its
    // owner's alone, and so are the database, backups, settings and waybills waiting to be
    // recorded. A directory shared with a group on purpose keeps its mode, and the group
    // may read and write what the program makes there.
    void dataIsPrivate() {
        QTemporaryDir root;
        const QString dir = root.filePath("new/data");
        // The program creates both new and new/data itself.
        numberedStore(dir, {"P1"});
        QCOMPARE(corvane(dir, {"print", "--template", "带单号", "--set", "R_Man=甲", "--pdf",
                               root.filePath("a.pdf"), "--as-printed", "--no-history"})
                     .code,
                 0);
        // A backup with no target writes into the data directory's 数据备份 folder, which the file
        // list below relies on.
        QCOMPARE(corvane(dir, {"backup"}).code, 0);
        QCOMPARE(corvane(dir, {"backup", root.filePath("b.db")}).code, 0);
        write(root.filePath("m.ini"), "[map]\n");
        const QFileDevice::Permissions owner = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
        const QFileDevice::Permissions group = QFileDevice::ReadGroup | QFileDevice::WriteGroup;
        // Masks out the User bits, which Qt reports for the current user and so duplicate the
        // owner bits, leaving owner, group and other.
        auto mode = [](const QString& path) {
            return QFileInfo(path).permissions() &
                   ~(QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser);
        };
        // The made data directory is the owner's alone, owner read, write and execute.
        QCOMPARE(mode(dir), owner | QFileDevice::ExeOwner);
        // The intermediate directory keeps its execute bit for others.
        QCOMPARE(mode(root.filePath("new")) & QFileDevice::ExeOther,
                 QFileDevice::ExeOther); // not the program's to close
        QStringList files{dir + "/DB.db", dir + "/config.ini", root.filePath("b.db")};
        // The first file in the backup folder; the check below fails if there is none.
        files << QDir(dir + "/数据备份").entryInfoList(QDir::Files).value(0).filePath();
        QVERIFY(!files.last().isEmpty());
        for (const QString& f : files)
            QVERIFY2(mode(f) == owner, qPrintable(f));
        for (const char* folder : {"/locks", "/数据备份"})
            QCOMPARE(mode(dir + QString::fromUtf8(folder)), owner | QFileDevice::ExeOwner);

        const QString shared = root.filePath("shared");
        QVERIFY(QDir().mkpath(shared));
        // Owner and group get full rights, others none.
        QVERIFY(QFile::setPermissions(shared, owner | QFileDevice::ExeOwner | group | QFileDevice::ExeGroup));
        numberedStore(shared, {"P1"});
        QCOMPARE(corvane(shared, {"backup"}).code, 0);
        QCOMPARE(mode(shared), owner | QFileDevice::ExeOwner | group | QFileDevice::ExeGroup);
        // In the shared directory the database is readable and writable by the group too.
        QCOMPARE(mode(shared + "/DB.db"), owner | group);
        QCOMPARE(mode(shared + "/数据备份"), owner | QFileDevice::ExeOwner | group | QFileDevice::ExeGroup);
    }

    // A run leaves no lock file behind when it ends; lock files of runs that were killed go
    // at a later start (once they are older than a starting program's). A refused shared
    // database leaves nothing in a new data directory; a malformed one is a usage mistake.
    void lockFilesDoNotPileUp() {
        QTemporaryDir dir;
        numberedStore(dir.path(), {"P1", "P2", "P3"});
        // Three numbered prints, each taking a lock while it runs.
        for (int run = 0; run < 3; ++run)
            QCOMPARE(corvane(dir.path(), {"print", "--template", "带单号", "--set", "R_Man=甲", "--pdf",
                                          dir.filePath("a.pdf"), "--as-printed", "--no-history"})
                         .code,
                     0);
        // After three normal runs the locks folder holds no files.
        const QDir locks(dir.filePath("locks"));
        QCOMPARE(locks.entryList(QDir::Files), QStringList());
        // Two empty lock files, one to age and one left fresh.
        for (const char* name : {"dead.lock", "starting.lock"})
            write(locks.filePath(QLatin1String(name)), {});
        QFile dead(locks.filePath("dead.lock"));
        QVERIFY(dead.open(QIODevice::ReadWrite));
        // Makes dead.lock an hour old; starting.lock keeps its current time.
        QVERIFY(
            dead.setFileTime(QDateTime::currentDateTime().addSecs(-3600), QFileDevice::FileModificationTime));
        dead.close();
        QCOMPARE(corvane(dir.path(), {"export-template", "带单号", dir.filePath("t.dat")}).code, 0);
        // Only the aged lock is removed by the next run; the fresh one is kept as a lock that may
        // still be starting.
        QCOMPARE(locks.entryList(QDir::Files), QStringList{"starting.lock"});

        QTemporaryDir fresh;
        // Port 1 on the local machine is used because no server is expected to answer there.
        Result r = corvane(fresh.filePath("new"), {"--database", "postgresql://shop@127.0.0.1:1/corvane",
                                                   "backup", fresh.filePath("b.db")});
        QCOMPARE(r.code, 1);
        QVERIFY2(r.err.contains(QStringLiteral("服务器没有应答（")),
                 qPrintable(r.err)); // Chinese first, the client's words after
        // The refused connection leaves no locks folder in the new data directory.
        QVERIFY(!QFileInfo::exists(fresh.filePath("new/locks")));
        r = corvane(fresh.filePath("new"),
                    {"--database", "mysql://nowhere", "backup", fresh.filePath("b.db")});
        // A database address the program does not accept is a usage mistake, code 2.
        QCOMPARE(r.code, 2);
    }

    // What Qt and its drivers say in English reaches the console after a Chinese word.
    void consoleWarningsInChinese_data() {
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("shown");
        // Each row gives a library message and the console text expected for it.
        QTest::newRow("driver")
            << "Unable to free statement: no connection to the server"
            << "与数据库服务器的连接已断开（Unable to free statement: no connection to the server）";
        // A message not known as a driver one gets the general prefix, with ESC removed.
        QTest::newRow("other") << "QFont: odd \x1b[2Jsize"
                               << "运行库提示（QFont: odd [2Jsize）";
        QTest::newRow("own") << "单号没有退回号码池"
                             << "单号没有退回号码池";
    }
    void consoleWarningsInChinese() {
        QFETCH(QString, message);
        QFETCH(QString, shown);
        // Calls Startup::consoleText in this process, with no child program.
        QCOMPARE(Startup::consoleText(message), shown);
    }

    // A write of another program in progress: the command waits for it, then works.
    void waitsForAnotherProgramsWrite() {
        QTemporaryDir dir;
        QCOMPARE(corvane(dir.path(), {"backup", dir.filePath("first.db")}).code, 0);
        write(dir.filePath("codes.csv"), "编码\nSF1\n");
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "holder");
        db.setDatabaseName(dir.filePath("DB.db"));
        QVERIFY(db.open());
        // Takes SQLite's write lock at once and keeps it until the commit below, so the program's
        // write has to wait.
        QSqlQuery(db).exec("begin immediate");
        QSqlQuery(db).exec("insert into Links (Type, Man) values ('R', '另一个程序')");
        QProcess p;
        p.setProcessEnvironment(headless());
        // Started directly rather than through corvane, so the test can commit while the program
        // waits.
        p.start(QStringLiteral(CORVANE_EXE),
                {"--data-dir", dir.path(), "import-codes", dir.filePath("codes.csv")});
        // Still running after 1.5 s shows it waited for the lock rather than failing at once.
        QVERIFY(!p.waitForFinished(1500)); // still waiting for the lock
        QSqlQuery(db).exec("commit");
        // After the commit the command must finish within 30 s and exit 0.
        QVERIFY(p.waitForFinished(30000));
        QCOMPARE(p.exitCode(), 0);
        db.close();
        // Dropping the last handle first lets removeDatabase remove the connection without it
        // being in use.
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase("holder");
        // One imported code plus the committed contact from the other connection.
        QCOMPARE(count(dir.path(), "select count(*) from CODES") +
                     count(dir.path(), "select count(*) from Links"),
                 2);
    }
};

// Runs the tests under a QCoreApplication, so no display is needed in the test process either.
QTEST_GUILESS_MAIN(TestCli)
#include "tst_cli.moc"
