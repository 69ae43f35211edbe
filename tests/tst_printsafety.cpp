#include "AppError.h"
#include "AppPaths.h"
#include "CodeHolds.h"
#include "ColumnMapping.h"
#include "CupsQueue.h"
#include "DataMaintenance.h"
#include "Database.h"
#include "FieldEdit.h"
#include "MainWindow.h"
#include "Messages.h"
#include "ModalSteps.h"
#include "NumberPool.h"
#include "PreviewDialog.h"
#include "PrintCommands.h"
#include "ReportRenderer.h"
#include "ScriptedSeam.h"
#include "Settings.h"
#include "SheetData.h"
#include "SmallDisk.h"
#include "SpreadsheetReader.h"
#include "SpreadsheetWriter.h"
#include "Startup.h"
#include "TemplatePacket.h"
#include "TestData.h"
#include "UserTyping.h"
#include "WidgetSeam.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QImage>
#include <QMessageBox>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QScopeGuard>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <cstdio>

// The promise of the number pool: whatever the user does and whenever the program is
// killed, no number on paper is free again and no printed waybill lacks its record.
namespace {

const QString NumberTemplate =
    "[S01_BillNo]\r\nFieldName=BillNo\r\nDataType=2\r\n\r\n[S01_R_Man]\r\nFieldName=R_Man\r\n";

int runProgram(const QString& dataDir, const QStringList& args) {
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.start(QStringLiteral(CORVANE_EXE), QStringList{"--data-dir", dataDir} + args);
    if (!p.waitForFinished(60000))
        return -1;
    return p.exitCode();
}

// A station's data: a numbered template chosen, a default sender, numbers P1..P4.
void prepareStation(TestData& data) {
    data.openDatabase();
    TestData::addCodes({"P1", "P2", "P3", "P4"});
    TestData::addTemplate(
        "带单号",
        "[S01_BillNo]\r\nFieldName=BillNo\r\nDataType=2\r\nLeft=10\r\nTop=10\r\nWidth=200\r\nHeight=30\r\n"
        "[S01_R_Man]\r\nFieldName=R_Man\r\nLeft=10\r\nTop=60\r\nWidth=200\r\nHeight=30\r\n"
        "[S01_R_Tel]\r\nFieldName=R_Tel\r\nLeft=10\r\nTop=110\r\nWidth=200\r\nHeight=30\r\n"
        "[S01_R_A]\r\nFieldName=R_A\r\nLeft=10\r\nTop=160\r\nWidth=300\r\nHeight=30\r\n",
        12, 8);
    Database::instance()->exec(
        "insert into Links (Type, Man, Tel, A, IsDefault) values ('S', '店主', '0571-1', '杭州', 1)");
    writeIniStr("config.ini", "option", "default", "带单号");
    writeIniStr("config.ini", "option", "FirstStart", "done");
    Startup::closeDataStore();
}

// The station started as the desktop program runs `scenario` (a child process), says
// "PRINTED" when it is at the moment in question, and is killed there. The data directory
// is then opened as the next start opens it.
void killAtTheMoment(TestData& data, const QString& scenario) {
    QProcess station;
    station.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    station.start(QCoreApplication::applicationFilePath(), {"--station", scenario, data.dir()});
    QVERIFY(station.waitForStarted());
    QByteArray said;
    while (!said.contains("PRINTED") && station.state() == QProcess::Running &&
           station.waitForReadyRead(60000))
        said += station.readAllStandardOutput();
    QVERIFY2(said.contains("PRINTED"), said.constData());
    station.kill();
    QVERIFY(station.waitForFinished());
    data.openDatabase();
}

// The station with numbers J0001.. in the pool and a file r.csv of that many receivers.
void prepareBatch(TestData& data, int numbers, int receivers) {
    prepareStation(data);
    data.openDatabase();
    QStringList codes;
    for (int i = 1; i <= numbers; ++i)
        codes << QStringLiteral("J%1").arg(i, 4, 10, QLatin1Char('0'));
    TestData::addCodes(codes);
    Startup::closeDataStore();
    QByteArray csv = "联系人,手机,地址\n";
    for (int i = 0; i < receivers; ++i)
        csv += QStringLiteral("收件人%1,139%2,某路%1号\n").arg(i).arg(i, 8, 10, QLatin1Char('0')).toUtf8();
    data.writeFile("r.csv", csv);
}

// The waybill numbers (a letter and digits) on the pages of these print jobs, in order.
QStringList numbersIn(const QStringList& jobs) {
    static const QRegularExpression number("^[PJ]\\d+$");
    QStringList numbers;
    for (const QString& job : jobs) {
        QProcess text;
        text.start("pdftotext", {job, "-"});
        text.waitForFinished(60000);
        for (const QString& word :
             QString::fromUtf8(text.readAllStandardOutput()).split(QRegularExpression("\\s+")))
            if (number.match(word).hasMatch())
                numbers << word;
    }
    return numbers;
}

// What the station's printer (PDF files in its data directory) was sent.
QStringList numbersOnPaper(const QString& dir) {
    QStringList jobs;
    for (const QString& job : QDir(dir).entryList({"job*.pdf"}, QDir::Files, QDir::Name))
        jobs << QDir(dir).filePath(job);
    return numbersIn(jobs);
}

// The desktop program, as a user works it, in a child process.
class Station {
public:
    explicit Station(const QString& dir) {
        QStringList args{"corvane", "--data-dir", dir};
        Startup::openDataStore(&args);
        Seam::install(&m_seam);
        PrintCommands::setPrinterChooser([dir](QPrinter& printer, QWidget*) {
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(QDir(dir).filePath(
                QStringLiteral("job%1.pdf").arg(QDir(dir).entryList({"job*.pdf"}).size() + 1)));
            return true;
        });
        m_window = std::make_unique<MainWindow>();
        m_window->show();
    }
    ~Station() {
        m_window.reset();
        PrintCommands::setPrinterChooser({});
        Seam::install(nullptr);
    }
    void typeInto(const char* field, const QString& text) {
        for (FieldEdit* e : m_window->formPanel()->findChildren<FieldEdit*>())
            if (e->dataField().compare(QLatin1String(field), Qt::CaseInsensitive) == 0) {
                QTest::mouseClick(e->viewport(), Qt::LeftButton);
                QTest::keyClick(e, Qt::Key_A, Qt::ControlModifier);
                type(e, text);
                return;
            }
    }
    // The key on the main window, active again once a message box is gone (the offscreen
    // platform gives it back no focus by itself, a window manager does).
    void press(Qt::Key key) {
        m_window->activateWindow();
        if (!QTest::qWaitForWindowActive(m_window.get()))
            qFatal("the main window did not become active");
        QTest::keyClick(m_window.get(), key);
    }
    // Answers the next question box with a key (Enter takes its default button) or a click.
    static void answer(const QString& button) {
        whenModal<QMessageBox>([button](QMessageBox* box) {
            if (button.isEmpty())
                QTest::keyClick(box, Qt::Key_Return);
            else
                for (QAbstractButton* b : box->buttons())
                    if (b->text() == button)
                        QTest::mouseClick(b, Qt::LeftButton);
        });
    }
    // Tells the test it is at the moment in question, then works on until it is killed.
    static int printed() {
        std::puts("PRINTED");
        std::fflush(stdout);
        for (;;)
            QTest::qWait(1000);
    }

private:
    WidgetSeam m_seam;
    std::unique_ptr<MainWindow> m_window;
};

int runStation(const QString& scenario, const QString& dir) {
    Station station(dir);
    station.typeInto("R_Man", "张三");
    station.typeInto("R_A", "西湖区文三路100号");
    if (scenario == "preview") {
        // 打印 in the preview; killed while the preview is still open.
        station.typeInto("R_Tel", "13800000000");
        whenModal<PreviewDialog>([](PreviewDialog* preview) {
            for (QToolButton* button : preview->findChildren<QToolButton*>())
                if (button->text() == QStringLiteral("打印"))
                    QTest::mouseClick(button, Qt::LeftButton);
            Station::printed();
        });
        station.press(Qt::Key_F11);
    } else if (scenario == "again") {
        // Printed; F12 again answered with Enter (否); another receiver; F12.
        station.typeInto("R_Tel", "13800000000");
        station.press(Qt::Key_F12);
        Station::answer({});
        station.press(Qt::Key_F12);
        station.typeInto("R_Man", "李四");
        station.press(Qt::Key_F12);
        return Station::printed();
    } else if (scenario == "unchecked") {
        // No receiver phone: F12 refused with Enter (否), then printed with 是.
        Station::answer({});
        station.press(Qt::Key_F12);
        Station::answer(QStringLiteral("是"));
        station.press(Qt::Key_F12);
        return Station::printed();
    }
    return 2;
}

} // namespace

class TestPrintSafety : public QObject {
    Q_OBJECT
    // A private print queue for the whole run: the print system reads where its server is
    // once, before the first printer is looked up.
    std::unique_ptr<CupsQueue> m_cups;

private Q_SLOTS:
    void initTestCase() {
        m_cups = std::make_unique<CupsQueue>("SafetyQueue");
        if (m_cups->failure().isEmpty())
            qputenv("CUPS_SERVER", m_cups->server().toLocal8Bit());
    }
    void cleanupTestCase() { m_cups.reset(); }

    // A 400-waybill print to a queue goes out in two jobs; the program killed at moments
    // spread over the whole run. Whatever the moment, every number the queue got is used
    // and has its history row at the next start, none is on two parcels, and no number is
    // left held by the dead program.
    void killedWhilePrintingToAQueue() {
        if (!m_cups->failure().isEmpty())
            QSKIP(qPrintable("no print queue here: " + m_cups->failure()));
        TestData data;
        prepareBatch(data, 2800, 400);
        const QStringList print{
            "--data-dir",       data.dir(),         "print",     "--template", "带单号", "--receivers",
            data.path("r.csv"), "--sender-default", "--printer", "SafetyQueue"};
        const int before = int(m_cups->jobs().size());
        QElapsedTimer timer;
        timer.start();
        QProcess whole;
        whole.start(QStringLiteral(CORVANE_EXE), print);
        QVERIFY(whole.waitForFinished(120000));
        QCOMPARE(whole.exitCode(), 0);
        const int full = int(timer.elapsed());
        QVERIFY(m_cups->waitForJobs(before + 2));
        for (int run = 1; run <= 6; ++run) {
            QProcess station;
            station.start(QStringLiteral(CORVANE_EXE), print);
            QVERIFY(station.waitForStarted());
            if (!station.waitForFinished(full * run / 7)) {
                station.kill();
                station.waitForFinished();
            }
            // The queue takes what it was handed, however the program ended.
            int jobs = -1;
            for (int settled = 0; settled < 3; QTest::qWait(500))
                settled = std::exchange(jobs, int(m_cups->jobs().size())) == jobs ? settled + 1 : 0;
            data.openDatabase(); // the next start
            const QStringList onPaper = numbersIn(m_cups->jobs().mid(before));
            QCOMPARE(QSet<QString>(onPaper.cbegin(), onPaper.cend()).size(), onPaper.size());
            QCOMPARE(TestData::joined("select CODE from CODES where FLAG='A'"), QString());
            const QStringList used =
                TestData::joined("select CODE from CODES where FLAG='Y' order by ID").split(',');
            const QStringList recorded = TestData::joined("select BillNo from Bills order by ID").split(',');
            for (const QString& number : onPaper)
                QVERIFY2(
                    used.contains(number) && recorded.contains(number),
                    qPrintable(QStringLiteral("run %1: %2 printed but not recorded").arg(run).arg(number)));
            Startup::closeDataStore();
        }
    }

    // `corvane print` killed while its job is being handed to the queue: at the next start
    // the scheduler is asked what became of the job. Numbers the queue printed are used
    // and recorded; numbers of a job it did not get whole are used (never printed again),
    // not recorded, noted, and the clerk is told once.
    void killedWhileHandingAJob() {
        if (!m_cups->failure().isEmpty())
            QSKIP(qPrintable("no print queue here: " + m_cups->failure()));
        TestData data;
        prepareBatch(data, 200, 150);
        const int before = int(m_cups->jobs().size());
        QProcess station;
        station.start(QStringLiteral(CORVANE_EXE),
                      {"--data-dir", data.dir(), "print", "--template", "带单号", "--receivers",
                       data.path("r.csv"), "--sender-default", "--printer", "SafetyQueue"});
        const QDir unrecorded(data.path("unrecorded"));
        QVERIFY(QTest::qWaitFor([&] { return !unrecorded.entryList({"*.printing"}, QDir::Files).isEmpty(); },
                                60000));
        station.kill();
        QVERIFY(station.waitForFinished());
        int jobs = -1;
        for (int settled = 0; settled < 3; QTest::qWait(500))
            settled = std::exchange(jobs, int(m_cups->jobs().size())) == jobs ? settled + 1 : 0;
        QProcess next;
        next.start(QStringLiteral(CORVANE_EXE),
                   {"--data-dir", data.dir(), "export-template", "带单号", data.path("t.dat")});
        QVERIFY(next.waitForFinished(60000));
        QCOMPARE(next.exitCode(), 0);
        const QString told = QString::fromUtf8(next.readAllStandardError());
        data.openDatabase();
        const QStringList onPaper = numbersIn(m_cups->jobs().mid(before));
        const QStringList used =
            TestData::joined("select CODE from CODES where FLAG='Y' order by CODE").split(',');
        const QString recorded = TestData::joined("select BillNo from Bills order by BillNo");
        const QString noted = TestData::joined("select CODE from CodeNotes order by CODE");
        QCOMPARE(used.size(), 150);
        for (const QString& number : used)
            QVERIFY2(onPaper.contains(number) ? recorded.contains(number) && !noted.contains(number)
                                              : noted.contains(number) && !recorded.contains(number),
                     qPrintable(number));
        QCOMPARE(told.contains("150 张可能没有打印"), onPaper.isEmpty());
        QCOMPARE(TestData::joined("select CODE from CODES where FLAG='A'"), QString());
        Startup::closeDataStore();
    }

    // The file dialog lists the data directory (a portable start works there): it must not
    // open the database files, or the system drops this program's locks on them and the
    // next program on the same data deletes the log this one still writes into.
    void fileDialogKeepsTheDatabaseLocks() {
        TestData data;
        data.openDatabase();
        TestData::addCodes({"SF001", "SF002", "SF003"});
        TestData::addTemplate("单号模板", NumberTemplate);
        const QString wal = data.path("DB.db-wal");
        QVERIFY(QFileInfo::exists(wal));
        const QString before = QDir::currentPath();
        QDir::setCurrent(data.dir());
        WidgetSeam seam;
        Seam::install(&seam);
        bool listed = false;
        whenModal<QFileDialog>([&listed](QFileDialog* dialog) {
            const auto close = qScopeGuard([dialog] { QTest::keyClick(dialog, Qt::Key_Escape); });
            auto* model = dialog->findChild<QFileSystemModel*>();
            QVERIFY(model);
            // The detail view shows every row's type and icon.
            const QModelIndex dir = model->index(QDir::currentPath());
            QTRY_COMPARE(QDir(model->rootPath()), QDir(QDir::currentPath()));
            for (int round = 0; round < 3; ++round) {
                for (int row = 0; row < model->rowCount(dir); ++row) {
                    model->data(model->index(row, 0, dir), Qt::DecorationRole);
                    model->data(model->index(row, 2, dir), Qt::DisplayRole);
                }
                QTest::qWait(300);
            }
            listed = true;
        });
        QCOMPARE(seam.openFileName("导入模板", "模板文件 (*.dat)|*.dat"), QString());
        Seam::install(nullptr);
        QDir::setCurrent(before);
        QVERIFY(listed);

        // Another program on the same data ends while this one still works on it.
        QCOMPARE(runProgram(data.dir(), {"backup", data.path("copy.db")}), 0);
        QVERIFY2(QFileInfo::exists(wal), "the other program removed the log this program writes into");
        QCOMPARE(NumberPool::draw(Database::instance()->connection(), true), QStringLiteral("SF001"));
        QCOMPARE(runProgram(data.dir(), {"print", "--template", "单号模板", "--pdf", data.path("a.pdf"),
                                         "--as-printed", "--no-history"}),
                 0);
        // This program goes on writing; everything both programs wrote survives it.
        QCOMPARE(NumberPool::draw(Database::instance()->connection(), true), QStringLiteral("SF003"));
        Startup::closeDataStore();
        data.openDatabase();
        QCOMPARE(TestData::joined("select FLAG from CODES order by ID"), QStringLiteral("A,Y,A"));
    }

    // 打印 in the preview sends the job at once: it is recorded then, not when the preview
    // closes, so a program killed with the preview open has printed nothing unrecorded.
    void previewPrintRecordedAtOnce() {
        TestData data;
        prepareStation(data);
        killAtTheMoment(data, "preview");
        QCOMPARE(numbersOnPaper(data.dir()), QStringList{"P1"});
        QCOMPARE(TestData::joined("select CODE || FLAG from CODES order by ID"),
                 QStringLiteral("P1Y,P2N,P3N,P4N"));
        QCOMPARE(TestData::joined("select R_Man || BillNo from Bills"), QStringLiteral("张三P1"));
    }

    // A printed waybill printed again is asked about (Enter: 否, nothing printed); another
    // receiver makes it a new waybill with a new number. No number on two parcels, each
    // printed waybill with its own history row, whenever the program is killed.
    void printedWaybillNeverPrintsItsNumberAgain() {
        TestData data;
        prepareStation(data);
        killAtTheMoment(data, "again");
        QCOMPARE(numbersOnPaper(data.dir()), QStringList({"P1", "P2"}));
        QCOMPARE(TestData::joined("select CODE || FLAG from CODES order by ID"),
                 QStringLiteral("P1Y,P2Y,P3N,P4N"));
        QCOMPARE(TestData::joined("select R_Man || BillNo from Bills order by ID"),
                 QStringLiteral("张三P1,李四P2"));
    }

    // A waybill the history would refuse is asked about before anything is sent; printed
    // anyway, its number is used, with the reason.
    void refusedWaybillAskedBeforePrinting() {
        TestData data;
        prepareStation(data);
        killAtTheMoment(data, "unchecked");
        QCOMPARE(numbersOnPaper(data.dir()), QStringList{"P1"});
        QCOMPARE(TestData::joined("select CODE || FLAG from CODES order by ID"),
                 QStringLiteral("P1Y,P2N,P3N,P4N"));
        QCOMPARE(Database::instance()->scalar("select count(*) from Bills").toInt(), 0);
        QCOMPARE(TestData::joined("select CODE || ':' || Note from CodeNotes"),
                 QStringLiteral("P1:收件人电话不能为空，未保存"));
    }

    // A printed waybill counts one print; a reprint keeps its number and row and counts
    // one more; asked with 是.
    void reprintCountsThePrint() {
        TestData data;
        prepareStation(data);
        Station station(data.dir());
        station.typeInto("R_Man", "张三");
        station.typeInto("R_A", "西湖区文三路100号");
        station.typeInto("R_Tel", "13800000000");
        station.press(Qt::Key_F12);
        QCOMPARE(TestData::joined("select BillNo || ':' || PrintCount from Bills"), QStringLiteral("P1:1"));
        Station::answer(QStringLiteral("是"));
        station.press(Qt::Key_F12);
        QCOMPARE(numbersOnPaper(data.dir()), QStringList({"P1", "P1"}));
        QCOMPARE(TestData::joined("select BillNo || ':' || PrintCount from Bills"), QStringLiteral("P1:2"));
        QCOMPARE(TestData::flagOf("P2"), QStringLiteral("N"));
    }

    // A restore of a backup taken before the last prints, asked first (Enter: 否, nothing
    // changed), then while another program is printing: no number on paper is free
    // afterwards, and the next prints take numbers no parcel carries.
    void restoreFreesNoNumberOnPaper() {
        TestData data;
        prepareStation(data);
        data.openDatabase();
        QStringList codes;
        for (int i = 1; i <= 1200; ++i)
            codes << QStringLiteral("J%1").arg(i, 4, 10, QLatin1Char('0'));
        TestData::addCodes(codes);
        Database::instance()->exec("delete from CODES where CODE like 'P%'");
        DataMaintenance::backup(data.path("before.db"));
        QByteArray csv = "联系人,手机,地址\n";
        for (int i = 0; i < 300; ++i)
            csv +=
                QStringLiteral("收件人%1,139%2,某路%1号\n").arg(i).arg(i, 8, 10, QLatin1Char('0')).toUtf8();
        data.writeFile("r.csv", csv);
        auto print = [&data](const QString& pdf) {
            return QStringList{"print",       "--template",       "带单号",
                               "--receivers", data.path("r.csv"), "--sender-default",
                               "--pdf",       data.path(pdf),     "--as-printed"};
        };
        QCOMPARE(runProgram(data.dir(), print("job1.pdf")), 0);
        ScriptedSeam seam;
        QVERIFY(!DataMaintenance::restore(data.path("before.db")));
        QCOMPARE(seam.questions.value(0),
                 QStringLiteral("确认|备份之后又打印了 300 "
                                "张快递单，恢复后这些打印历史将不存在，单号仍标为已使用。是否继续？"));
        QCOMPARE(seam.defaults.value(0), Answer::No);
        QCOMPARE(Database::instance()->scalar("select count(*) from Bills").toInt(), 300);

        QProcess other;
        other.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        other.start(QStringLiteral(CORVANE_EXE), QStringList{"--data-dir", data.dir()} + print("job2.pdf"));
        QTRY_VERIFY_WITH_TIMEOUT(
            Database::instance()->scalar("select count(*) from CODES where FLAG='A'").toInt() > 0, 30000);
        seam.answers = {true};
        QVERIFY(DataMaintenance::restore(data.path("before.db")));
        QVERIFY(other.waitForFinished(60000));
        QCOMPARE(other.exitCode(), 0);
        QCOMPARE(runProgram(data.dir(), print("job3.pdf")), 0);
        const QStringList onPaper = numbersOnPaper(data.dir());
        QCOMPARE(onPaper.size(), 900);
        QCOMPARE(QSet<QString>(onPaper.cbegin(), onPaper.cend()).size(), 900);
        const QString used = TestData::joined("select CODE from CODES where FLAG='Y' order by ID");
        for (const QString& number : onPaper)
            QVERIFY2(used.contains(number), qPrintable(number + " is on paper and free"));
    }

    // A healthy store on a full disk is said to be on a full disk, not damaged, and stays
    // as it was.
    void fullDiskIsNotADamagedStore() {
        if (const QString why = SmallDisk::unavailable(); !why.isEmpty())
            QSKIP(qPrintable(why));
        TestData data;
        prepareStation(data);
        QTemporaryDir disk;
        const SmallDisk::Result r =
            SmallDisk::run(disk.filePath("mnt"), 2048,
                           QStringLiteral("cp '%1/DB.db' '%1/config.ini' \"$DISK\"/ && dd if=/dev/zero "
                                          "of=\"$DISK/filler\" bs=4k 2>/dev/null\n"
                                          "\"$CORVANE\" --data-dir \"$DISK\" print --template 带单号 --set "
                                          "R_Man=x --pdf '%1/x.pdf' --as-printed --no-history\n"
                                          "echo \"rc=$?\"; cmp '%1/DB.db' \"$DISK/DB.db\" && echo same")
                               .arg(data.dir()));
        QVERIFY2(r.out.contains("rc=1") && r.out.contains("same"), qPrintable(r.out + r.err));
        QVERIFY2(r.err.contains("磁盘已满") && !r.err.contains("已损坏"), qPrintable(r.err));
    }

    // A print whose record the database refuses leaves its PDF and keeps its numbers used
    // (waiting to be recorded); one whose job cannot even be written down leaves no PDF and
    // gives its numbers back. Never a PDF carrying free numbers.
    void asPrintedOutputNeverCarriesFreeNumbers() {
        TestData data;
        prepareStation(data);
        data.openDatabase();
        TestData::failInserts("Bills");
        Startup::closeDataStore();
        const QStringList print{"print",       "--template",
                                "带单号",      "--set",
                                "R_Man=甲",    "--set",
                                "R_Tel=1",     "--set",
                                "R_A=a",       "--sender-default",
                                "--pdf",       data.path("job1.pdf"),
                                "--as-printed"};
        QCOMPARE(runProgram(data.dir(), print), 3);
        QCOMPARE(numbersOnPaper(data.dir()), QStringList{"P1"});
        data.openDatabase(); // a start while the database still refuses: P1 stays held
        QCOMPARE(TestData::flagOf("P1"), QStringLiteral("A"));
        TestData::allowInserts("Bills");
        Startup::closeDataStore();
        data.openDatabase(); // and the next one records it
        QCOMPARE(TestData::flagOf("P1"), QStringLiteral("Y"));
        QCOMPARE(TestData::joined("select BillNo from Bills"), QStringLiteral("P1"));
        Startup::closeDataStore();

        QVERIFY(QDir(data.path("unrecorded")).removeRecursively());
        data.writeFile("unrecorded", "not a folder");
        QCOMPARE(runProgram(data.dir(), QStringList(print).replaceInStrings("job1.pdf", "job2.pdf")), 1);
        QVERIFY(!QFile::exists(data.path("job2.pdf")));
        data.openDatabase();
        QCOMPARE(TestData::flagOf("P2"), QStringLiteral("N"));
    }

    // Files the user names for an import or an export, or a template names for a picture:
    // the database's files are refused before anything opens them.
    void databaseFilesAreRefusedEverywhere() {
        TestData data;
        data.openDatabase();
        const QString wal = data.path("DB.db-wal");
        const QString db = data.path("DB.db");
        QVERIFY(QFile::link(db, data.path("link.db")));
        const std::pair<const char*, std::function<void()>> uses[] = {
            {"read a sheet", [&] { SpreadsheetReader::read(wal); }},
            {"read a sheet through a link", [&] { SpreadsheetReader::read(data.path("link.db")); }},
            {"write a sheet", [&] { SpreadsheetWriter::write(db, SheetOut{}); }},
            {"import a template", [&] { TemplatePacket::load(data.path("DB.db-shm")); }},
            {"export a template", [&] { TemplatePacket::fromTemplateRow(1).save(db); }},
            {"export a PDF", [&] { ReportRenderer::writePdf(ReportPage(), wal); }},
            {"export a picture", [&] { ReportRenderer::writeImage(QImage(4, 4, QImage::Format_RGB32), db); }},
            {"read a column map", [&] { ColumnMapping::fromMapFile(wal, {}); }},
        };
        for (const auto& [what, use] : uses) {
            QString refused;
            try {
                use();
            } catch (const AppError& e) {
                refused = e.text();
            }
            QVERIFY2(refused.contains("正在使用的数据库文件"), what);
        }
        QVERIFY(QFileInfo(db).size() > 0);
        QCOMPARE(runProgram(data.dir(), {"backup", data.path("copy.db")}), 0);
        QVERIFY2(QFileInfo::exists(wal), "a refusal opened the database's files");
    }
};

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    if (argc == 4 && qstrcmp(argv[1], "--station") == 0)
        return runStation(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
    TestPrintSafety test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "tst_printsafety.moc"
