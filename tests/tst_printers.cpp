/*
 * Checks per-printer calibration, copies, splitting large batches into print jobs, cancelling
 * mid-batch and reprinting, by running the command-line program (CORVANE_EXE) as child processes
 * and by driving the desktop windows in this process. initTestCase starts one private CUPS queue
 * for the whole run; tests that need real print output call requireCups and skip when that queue
 * could not be started. Most checks compare where a word lands in a plain PDF with where it lands
 * in a PDF rendered with a calibration. Helpers build a data directory holding the calibration
 * template, type into widgets, click buttons by caption and find red crosshairs on a rendered
 * sheet.
 */
#include "AppError.h"
#include "Calibration.h"
#include "CalibrationDialog.h"
#include "CalibrationSheet.h"
#include "CupsQueue.h"
#include "Database.h"
#include "HistoryWindow.h"
#include "MainWindow.h"
#include "ModalSteps.h"
#include "PagedRowsModel.h"
#include "PdfProbe.h"
#include "PreviewDialog.h"
#include "PrintCommands.h"
#include "PrinterMemory.h"
#include "ReportComposer.h"
#include "ReportRenderer.h"
#include "ScriptedSeam.h"
#include "Settings.h"
#include "TestData.h"
#include "UserTyping.h"
#include "WaybillTemplate.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QPrinter>
#include <QProcess>
#include <QProgressDialog>
#include <QPushButton>
#include <QSqlQuery>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <functional>
#include <memory>

// Per-printer calibration, copies and reprints.
namespace {

// The outcome of one child run. code stays -1 unless the child exited normally, so a crash never
// looks like exit code 0. out and err hold its standard output and error as UTF-8.
struct Result {
    int code = -1;
    QString out;
    QString err;
};

// Runs the program with "--data-dir dataDir" placed before args, waits up to 120 s, then collects
// its exit code and output.
Result corvane(const QString& dataDir, const QStringList& args, const QProcessEnvironment& extra = {}) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The child inherits neither the test runner's platform plugin choice nor its display.
    env.remove("QT_QPA_PLATFORM");
    env.remove("DISPLAY");
    // extra is inserted after the system variables, so its values override any of the same name.
    env.insert(extra);
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(CORVANE_EXE), QStringList{"--data-dir", dataDir} + args);
    p.waitForFinished(120000);
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
            QString::fromUtf8(p.readAllStandardOutput()), QString::fromUtf8(p.readAllStandardError())};
}

void write(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    // QVERIFY returns only from this helper, so a file that fails to open records a failure while
    // the caller goes on.
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// A data directory with a 20 x 10 cm template "校准" holding R_Man at (100, 50) and
// R_A at (400, 200) surface pixels.
void calibrationStore(const QString& dir) {
    // A backup run first leaves DB.db in the directory, and the direct insert below needs that
    // file. A nonzero exit fails the setup here.
    QCOMPARE(corvane(dir, {"backup", dir + "/first.db"}).code, 0);
    // A connection with its own name, "setup", so it does not clash with any other connection. It
    // is removed again at the end of this function.
    QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "setup");
    db.setDatabaseName(dir + "/DB.db");
    QVERIFY(db.open());
    QSqlQuery q(db);
    // The template is 20 by 10 with no margins and font size 12. Its fields go in MDSET as
    // INI-style sections separated by CRLF.
    QVERIFY(q.prepare("insert into Model (MDName, MDWidth, MDHeight, MDLeftNum, MDTopNum, FontSize, MDSET) "
                      "values ('校准', 20, 10, 0, 0, 12, ?)"));
    q.addBindValue(
        QStringLiteral("[S01_R_Man]\r\nFieldName=R_Man\r\nLeft=100\r\nTop=50\r\nWidth=200\r\nHeight=30\r\n"
                       "[S01_R_A]\r\nFieldName=R_A\r\nLeft=400\r\nTop=200\r\nWidth=300\r\nHeight=30\r\n"));
    QVERIFY(q.exec());
    // The query is finished, the database closed and the handle dropped before removeDatabase. Qt
    // warns if a connection is removed while still in use.
    q.finish();
    db.close();
    db = QSqlDatabase();
    QSqlDatabase::removeDatabase("setup");
}

QPointF where(const QString& pdf, const QString& word, int page = 0) {
    // Finds the word on the given page (page 0 by default) and returns the top-left corner of its
    // box.
    return PdfProbe::find(PdfProbe::words(pdf), word, page).box.topLeft();
}

// Replaces what a field shows, as a user does: click, select all, type.
void typeInto(QWidget* box, const QString& text) {
    // Takes either a QLineEdit itself or a widget that holds one as a child, such as a spin box.
    auto* edit = qobject_cast<QLineEdit*>(box) ? qobject_cast<QLineEdit*>(box) : box->findChild<QLineEdit*>();
    QVERIFY(edit);
    QTest::mouseClick(edit, Qt::LeftButton);
    // Ctrl+A selects everything already in the field, so the typed text replaces it instead of
    // being added to it.
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    type(edit, text);
}

void click(QWidget* window, const QString& caption) {
    // Only the first push button whose text equals the caption is clicked. If none matches, the
    // test fails with the caption in the message.
    for (auto* b : window->findChildren<QPushButton*>())
        if (b->text() == caption)
            return QTest::mouseClick(b, Qt::LeftButton);
    QFAIL(qPrintable("no button " + caption));
}

// Centre of the red crosshair near `mm` on a page rendered at 10 dots per millimetre:
// the column and the row holding the most red within 7 mm of it.
QPointF redCross(const QImage& page, QPointF mm) {
    // The search window is ±70 px around the point, which is ±7 mm at 10 dots/mm, clipped to the
    // page. For mm = (20, 20) the window is (130, 130, 141 × 141).
    const QRect around =
        QRect(int(mm.x() * 10) - 70, int(mm.y() * 10) - 70, 141, 141).intersected(page.rect());
    // Per-column and per-row counts of red pixels, indexed from the window's left and top edges.
    QList<int> columns(around.width()), rows(around.height());
    for (int y = around.top(); y <= around.bottom(); ++y)
        for (int x = around.left(); x <= around.right(); ++x) {
            const QColor c = page.pixelColor(x, y);
            // A pixel counts as red when red is above 180 and both green and blue are below 90,
            // which keeps out black text and grey lines.
            if (c.red() > 180 && c.green() < 90 && c.blue() < 90) {
                ++columns[x - around.left()];
                ++rows[y - around.top()];
            }
        }
    // Returns the index of the first largest count. With no red at all, every count is 0 and the
    // answer falls at the window's left or top edge.
    const auto most = [](const QList<int>& counts) {
        return int(std::max_element(counts.begin(), counts.end()) - counts.begin());
    };
    // Converts back to millimetres. For example, a window left of 130 plus a peak column of 70
    // gives 200 / 10 = 20.0 mm.
    return QPointF((around.left() + most(columns)) / 10.0, (around.top() + most(rows)) / 10.0);
}

} // namespace

class TestPrinters : public QObject {
    Q_OBJECT
    // One private CUPS scheduler for the whole run: the print system reads where its
    // server is once, before the first printer is looked up.
    std::unique_ptr<CupsQueue> m_cups;

    // Skips the current test, giving the queue's failure text, when the private scheduler could
    // not be started.
    void requireCups() {
        if (!m_cups->failure().isEmpty())
            QSKIP(qPrintable("no CUPS queue here: " + m_cups->failure()));
    }

private Q_SLOTS:
    void initTestCase() {
        m_cups = std::make_unique<CupsQueue>("CorvaneTest");
        // CUPS_SERVER is set only when the queue came up. Otherwise the environment stays as it
        // was and the queue-dependent tests skip.
        if (m_cups->failure().isEmpty())
            qputenv("CUPS_SERVER", m_cups->server().toLocal8Bit());
    }

    // Stops the private scheduler after the last test.
    void cleanupTestCase() { m_cups.reset(); }

    // The calibration of a printer moves every value by exactly its offset and scales
    // positions about the page's corner; another printer's prints are untouched.
    void calibrationMovesValuesExactly() {
        QTemporaryDir dir;
        calibrationStore(dir.path());
        // The shared print arguments end with "--pdf", so the output path appended to them becomes
        // its value.
        const QStringList print{"print",       "--template", "校准",      "--set",
                                "R_Man=ALPHA", "--set",      "R_A=BRAVO", "--pdf"};
        // Stores a shift of 1.5 mm in x and -2.0 mm in y for printer 热敏A on this template. The
        // echo must also show the default scale of 100.0.
        Result r = corvane(dir.path(), {"calibrate", "--printer", "热敏A", "--template", "校准", "--dx",
                                        "1.5", "--dy", "-2.0"});
        QCOMPARE(r.code, 0);
        QVERIFY2(r.out.contains("dx=1.5") && r.out.contains("dy=-2.0") && r.out.contains("sx=100.0"),
                 qPrintable(r.out));
        QCOMPARE(corvane(dir.path(), print + QStringList{dir.filePath("plain.pdf")}).code, 0);
        QCOMPARE(
            corvane(dir.path(), print + QStringList{dir.filePath("a.pdf"), "--as-printer", "热敏A"}).code, 0);
        QCOMPARE(
            corvane(dir.path(), print + QStringList{dir.filePath("b.pdf"), "--as-printer", "激光B"}).code, 0);
        // PDF word positions are in points: 72 / 25.4 ≈ 2.835 pt per mm, so a 1.5 mm shift is
        // about 4.25 pt.
        const double pt = 72 / 25.4;
        for (const char* word : {"ALPHA", "BRAVO"}) {
            const QPointF plain = where(dir.filePath("plain.pdf"), word);
            const QPointF a = where(dir.filePath("a.pdf"), word);
            QVERIFY2(qAbs(a.x() - plain.x() - 1.5 * pt) < 0.05,
                     qPrintable(QString::number(a.x() - plain.x())));
            // Passing this check means a.y ≈ plain.y − 5.67 pt: the −2.0 mm dy shows up as a
            // smaller y, checked to within 0.05 pt.
            QVERIFY2(qAbs(a.y() - plain.y() + 2.0 * pt) < 0.05,
                     qPrintable(QString::number(a.y() - plain.y())));
            // 激光B has no stored calibration, so its PDF must match the uncalibrated one exactly.
            QCOMPARE(where(dir.filePath("b.pdf"), word), plain);
        }
        // 101 %: positions grow about the corner (a point twice as far moves twice as much).
        r = corvane(dir.path(), {"calibrate", "--printer", "热敏A", "--template", "校准", "--dx", "0", "--dy",
                                 "0", "--sx", "101", "--sy", "101"});
        QCOMPARE(r.code, 0);
        QCOMPARE(
            corvane(dir.path(), print + QStringList{dir.filePath("s.pdf"), "--as-printer", "热敏A"}).code, 0);
        for (const char* word : {"ALPHA", "BRAVO"}) {
            const QPointF plain = where(dir.filePath("plain.pdf"), word);
            const QPointF scaled = where(dir.filePath("s.pdf"), word);
            // Only x is checked. A word at 100 pt must move to about 101 pt, within 0.1 pt.
            QVERIFY2(qAbs(scaled.x() - plain.x() * 1.01) < 0.1,
                     qPrintable(QString::number(scaled.x() / plain.x())));
        }
        // Stored values, printed back; a value out of range refused.
        r = corvane(dir.path(), {"calibrate", "--printer", "热敏A", "--template", "校准"});
        QVERIFY(r.out.contains("sx=101.0"));
        // 130 % lies outside the accepted range, so the command exits 1 and names the range on
        // stderr.
        r = corvane(dir.path(), {"calibrate", "--printer", "热敏A", "--template", "校准", "--sx", "130"});
        QCOMPARE(r.code, 1);
        QVERIFY(r.err.contains("90% 到 110%"));
    }

    // A calibrated print sent for real through a CUPS queue reaches it with the
    // calibration applied, exactly as the same print rendered "as that printer".
    void calibratedPrintThroughCups() {
        requireCups();
        QTemporaryDir dir;
        calibrationStore(dir.path());
        // Jobs already in the shared queue are counted first, so only the job this test sends is
        // examined.
        const int before = m_cups->jobs().size();
        QCOMPARE(corvane(dir.path(), {"calibrate", "--printer", "CorvaneTest", "--template", "校准", "--dx",
                                      "1.5", "--dy", "-2.0"})
                     .code,
                 0);
        const QStringList print{"print", "--template", "校准", "--set", "R_Man=ALPHA", "--set", "R_A=BRAVO"};
        // Two copies must give a job of two pages. The extra sender and phone values are passed
        // along with the print.
        const Result r = corvane(dir.path(), print + QStringList{"--printer", "CorvaneTest", "--copies", "2",
                                                                 "--set", "S_Man=x", "--set", "S_Tel=1",
                                                                 "--set", "S_A=a", "--set", "R_Tel=2"});
        QVERIFY2(r.code == 0, qPrintable(r.err));
        QVERIFY2(m_cups->waitForJobs(before + 1), "the queue produced no output");
        const QString job = m_cups->jobs().constLast();
        QCOMPARE(PdfProbe::pageCount(job), 2);
        QCOMPARE(corvane(dir.path(), print + QStringList{"--pdf", dir.filePath("plain.pdf")}).code, 0);
        QCOMPARE(corvane(dir.path(),
                         print + QStringList{"--pdf", dir.filePath("as.pdf"), "--as-printer", "CorvaneTest"})
                     .code,
                 0);
        const double pt = 72 / 25.4;
        for (const char* word : {"ALPHA", "BRAVO"}) {
            const QPointF plain = where(dir.filePath("plain.pdf"), word);
            // The word is taken from page 1, the second copy, and compared with page 0 of the
            // uncalibrated PDF. Tolerances are 0.1 pt because the job went through the queue.
            const QPointF printed = where(job, word, 1);
            QVERIFY2(qAbs(printed.x() - plain.x() - 1.5 * pt) < 0.1,
                     qPrintable(QString::number(printed.x() - plain.x())));
            QVERIFY2(qAbs(printed.y() - plain.y() + 2.0 * pt) < 0.1,
                     qPrintable(QString::number(printed.y() - plain.y())));
            // The queue's output must agree with the same print rendered "--as-printer
            // CorvaneTest".
            QVERIFY(qAbs(printed.x() - where(dir.filePath("as.pdf"), word).x()) < 0.1);
        }
    }

    // 打印机校准 worked by hand: the printer typed in, the sheet printed as it is, the
    // ruler's readings turned into the values that undo the printer's error, saved with
    // "print straight to it".
    // Values typed and not saved: 退出 asks; 取消 stays, 否 drops them, 是 saves them.
    // Whatever calibration a sheet went out with, the measures give the same correction
    // of the printer's own error; the sheet names the calibration it carries.
    void calibrationFromACalibratedSheet() {
        // The two reference points in millimetres, used here as the crosses' drawn positions.
        const QPointF a(20, 20), b(210, 107);
        // The printer: 1.2 mm right, 0.7 mm up, 0.8 % wider and 0.5 % taller.
        auto printer = [](QPointF p) { return QPointF(p.x() * 1.008 + 1.2, p.y() * 1.005 - 0.7); };
        // Three sending calibrations: none, a pure shift, and a shift combined with an unequal
        // scale.
        for (const Calibration& sentWith :
             {Calibration{}, Calibration{-3, 2, 100, 100}, Calibration{1.5, -0.5, 99, 101}}) {
            // Applies the sending calibration as the printer receives it: position × percent / 100
            // + offset.
            auto sent = [&sentWith](QPointF q) {
                return QPointF(q.x() * sentWith.sxPercent / 100 + sentWith.dxMm,
                               q.y() * sentWith.syPercent / 100 + sentWith.dyMm);
            };
            // corrected receives the calibration the sheet carried, the drawn crosses and where
            // they landed. It must return the inverse of the printer alone: sx ≈ 100 / 1.008 ≈
            // 99.21 % and dx ≈ −1.2 / 1.008 ≈ −1.19 mm, whatever the sheet was sent with.
            const Calibration c = Calibration::corrected(sentWith, a, b, printer(sent(a)), printer(sent(b)));
            // The measures are taken to a tenth, as they are typed.
            QVERIFY(qAbs(c.sxPercent - 100 / 1.008) < 0.11 && qAbs(c.syPercent - 100 / 1.005) < 0.11);
            QVERIFY(qAbs(c.dxMm + 1.2 / 1.008) < 0.11 && qAbs(c.dyMm - 0.7 / 1.005) < 0.11);
        }
        // Both crosses measured at the same spot leave no distance to scale by, so corrected
        // throws AppError.
        QVERIFY_THROWS_EXCEPTION(AppError, Calibration::corrected({}, a, b, a, a)); // nonsense measures
        QCOMPARE(Calibration{}.describe(), QStringLiteral("不移动，不缩放"));
        QCOMPARE((Calibration{1.5, -0.5, 100, 100}.describe()), QStringLiteral("右 1.5 毫米，上 0.5 毫米"));
        // The 100.04 % vertical scale is not mentioned, while the 99 % horizontal scale is named
        // to one decimal and offsets are printed as 3.0 and 2.0.
        QCOMPARE((Calibration{-3, 2, 99, 100.04}.describe()),
                 QStringLiteral("左 3.0 毫米，下 2.0 毫米，横向 99.0%"));
    }

    void calibrationExitAsks() {
        TestData data;
        data.openDatabase();
        ScriptedSeam seam;
        const int id = TestData::addTemplate("退出校准", "[S01_R_Man]\r\nFieldName=R_Man\r\n");
        // Each case gives the answer to the save question, whether the dialog stays open
        // afterwards, and the dx then stored. The Yes case must stay last: all cases share one
        // database, so a saved 1.5 would show up in any case after it.
        const struct {
            Seam::Choice choice;
            bool open;
            double stored;
        } cases[] = {{Seam::Choice::Cancel, true, 0.0},
                     {Seam::Choice::No, false, 0.0},
                     {Seam::Choice::Yes, false, 1.5}};
        for (const auto& c : cases) {
            // Each case gets a fresh dialog on the same template.
            CalibrationDialog dialog(id);
            dialog.show();
            typeInto(dialog.printerBox(), "校准打印机");
            // With only the printer name typed there is nothing to save, so exit closes the dialog
            // without asking.
            click(&dialog, "退出"); // nothing typed yet: no question
            QVERIFY(!dialog.isVisible());
            QVERIFY(seam.questions.isEmpty());
            dialog.show();
            typeInto(dialog.dxBox(), "1.5");
            // Scripts the answer to the next question the seam is asked.
            seam.choices = {c.choice};
            click(&dialog, "退出");
            // Questions are recorded as "title|text".
            QCOMPARE(seam.questions, QStringList{"确认|是否保存修改？"});
            seam.questions.clear();
            QCOMPARE(dialog.isVisible(), c.open);
            QCOMPARE(Calibration::load(Database::instance()->connection(), "校准打印机", id).dxMm, c.stored);
        }
    }

    void calibrationWindowByHand() {
        requireCups();
        TestData data;
        data.openDatabase();
        ScriptedSeam seam;
        const int id = TestData::addTemplate(
            "校准窗", "[S01_R_Man]\r\nFieldName=R_Man\r\nLeft=100\r\nTop=50\r\nWidth=200\r\nHeight=30\r\n");
        // A stored calibration for CorvaneTest, 3 mm left and 2 mm down. The sheet printed below
        // must carry it.
        Calibration::save(Database::instance()->connection(), "CorvaneTest", id,
                          {-3.0, 2.0, 100.0, 100.0}); // must not move the sheet
        PrinterMemory::remember(id, "另一台");        // the window's printer, not the template's, is offered
        QString offered;
        // The chooser stands in for the print dialog: it records the printer it was offered and
        // accepts without showing anything.
        PrintCommands::setPrinterChooser([&offered](QPrinter& printer, QWidget*) {
            offered = printer.printerName();
            return true;
        });
        const int before = m_cups->jobs().size();
        MainWindow w;
        w.templateBox()->setCurrentText("校准窗");
        QPointF a, b;
        bool worked = false;
        // These steps run inside the calibration dialog that the actCalibrate trigger below opens,
        // so they are set up before that trigger.
        whenModal<CalibrationDialog>([&](CalibrationDialog* c) {
            typeInto(c->printerBox(), "CorvaneTest");
            // Typing a printer name loads that printer's stored values into the boxes.
            QCOMPARE(c->dxBox()->value(), -3.0); // the stored values come up with the name
            click(c, "打印校准页");
            // Cross A has a fixed position. Cross B's position is taken from the template, so its
            // size matters.
            const WaybillTemplate model(id, Database::instance()->connection());
            a = CalibrationSheet::crossA();
            b = CalibrationSheet::crossB(model);
            // This printer puts everything 1 mm right, 0.5 mm up, and 1 % wider (about cross
            // A); the sheet went out with the stored calibration, 3 mm left and 2 mm down.
            auto onPaper = [&a](QPointF drawn) {
                const QPointF sent = drawn + QPointF(-3.0, 2.0);
                return QPointF(a.x() + 1.0 + (sent.x() - a.x()) * 1.01, sent.y() - 0.5);
            };
            // The readings are typed rounded to a tenth of a millimetre, as read off a ruler.
            typeInto(c->aXBox(), QString::number(onPaper(a).x(), 'f', 1));
            typeInto(c->aYBox(), QString::number(onPaper(a).y(), 'f', 1));
            typeInto(c->bXBox(), QString::number(onPaper(b).x(), 'f', 1));
            typeInto(c->bYBox(), QString::number(onPaper(b).y(), 'f', 1));
            click(c, "按实测计算");
            // Clicks 4 px from the left edge of the check box, where its indicator is, to switch
            // on direct printing.
            QTest::mouseClick(c->directBox(), Qt::LeftButton, {}, QPoint(4, c->directBox()->height() / 2));
            click(c, "保存");
            click(c, "退出");
            worked = true;
        });
        w.action("actCalibrate")->trigger();
        // Puts back the normal print dialog for later tests.
        PrintCommands::setPrinterChooser({});
        QVERIFY(worked);
        QCOMPARE(seam.messages.last().text, QStringLiteral("保存成功"));
        const Calibration saved = Calibration::load(Database::instance()->connection(), "CorvaneTest", id);
        // q = (p - d) / s undone: 100/101 % and the offset shrunk with it.
        QCOMPARE(saved.sxPercent, 99.0);
        QCOMPARE(saved.syPercent, 100.0);
        QCOMPARE(saved.dxMm, -0.8);
        QCOMPARE(saved.dyMm, 0.5);
        // Ticking direct printing also replaces the template's remembered printer, 另一台, with the
        // one calibrated.
        QVERIFY(PrinterMemory::direct(id));
        QCOMPARE(PrinterMemory::printerFor(id), QStringLiteral("CorvaneTest"));
        // The sheet came out with the calibration it checks, and says so.
        QCOMPARE(offered, QStringLiteral("CorvaneTest"));
        QVERIFY2(m_cups->waitForJobs(before + 1), "the queue produced no output");
        QTemporaryDir out;
        // 254 dpi is exactly 10 dots per millimetre, the scale redCross assumes.
        const QImage sheet(PdfProbe::renderPng(m_cups->jobs().constLast(), 0, 254, out.filePath("sheet")));
        QVERIFY(!sheet.isNull());
        for (const QPointF& drawn : {a, b}) {
            // The PDF is what was sent, before the printer's error, so each cross sits at its
            // drawn position plus the stored (−3, 2). The tolerance of 0.3 mm equals 3 pixels.
            const QPointF cross = drawn + QPointF(-3.0, 2.0);
            const QPointF found = redCross(sheet, cross);
            QVERIFY2(
                qAbs(found.x() - cross.x()) <= 0.3 && qAbs(found.y() - cross.y()) <= 0.3,
                qPrintable(
                    QString("%1,%2 for %3,%4").arg(found.x()).arg(found.y()).arg(cross.x()).arg(cross.y())));
        }
    }

    // 450 waybills to a printer: three jobs of 200, 200 and 50 pages, in order, the
    // printer busy with the first while the others are drawn; every waybill recorded.
    void bigBatchGoesOutInJobs() {
        requireCups();
        QTemporaryDir dir;
        calibrationStore(dir.path());
        // The CSV header names contact, phone and address. The rows are receivers R0 to R449.
        QByteArray csv = "联系人,手机,地址\n";
        for (int i = 0; i < 450; ++i)
            csv += QStringLiteral("R%1,1,a\n").arg(i).toUtf8();
        write(dir.filePath("r.csv"), csv);
        const int before = int(m_cups->jobs().size());
        const Result r = corvane(dir.path(), {"print", "--template", "校准", "--receivers",
                                              dir.filePath("r.csv"), "--printer", "CorvaneTest", "--set",
                                              "S_Man=x", "--set", "S_Tel=1", "--set", "S_A=a"});
        QVERIFY2(r.code == 0, qPrintable(r.err));
        QVERIFY2(m_cups->waitForJobs(before + 3), "the queue did not get three jobs");
        const QStringList jobs = m_cups->jobs().mid(before);
        QCOMPARE(jobs.size(), 3);
        // 450 waybills split as 200 + 200 + 50.
        const int pages[] = {200, 200, 50};
        for (int j = 0; j < 3; ++j) {
            QCOMPARE(PdfProbe::pageCount(jobs[j]), pages[j]);
            const auto words = PdfProbe::words(jobs[j]);
            // Each job must begin with receiver R(j × 200) on its first page and end with its last
            // receiver on its last page. For the third job that is R400 on page 0 and R449 on page
            // 49.
            QCOMPARE(PdfProbe::find(words, QStringLiteral("R%1").arg(j * 200), 0).page, 0);
            QCOMPARE(
                PdfProbe::find(words, QStringLiteral("R%1").arg(j * 200 + pages[j] - 1), pages[j] - 1).page,
                pages[j] - 1);
        }
        // Opens the child's database file through its own named connection to count the history
        // rows it wrote.
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "jobs");
        db.setDatabaseName(dir.filePath("DB.db"));
        QVERIFY(db.open());
        QSqlQuery q("select count(*) from Bills", db);
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toInt(), 450);
        q.finish();
        db.close();
        db = {};
        QSqlDatabase::removeDatabase("jobs");
    }

    // The user cancels in the progress window while the second job is drawn. The job
    // under way ends at the last whole waybill (a queued job cannot be withdrawn), no
    // further job goes out, and exactly the waybills the printer got are recorded
    // (numbers used, history); the others stay in the batch with their numbers.
    void cancelAfterTheFirstJob() {
        requireCups();
        TestData data;
        data.openDatabase();
        ScriptedSeam seam;
        QStringList codes;
        // 460 numbers, J001 to J460, so the 450 waybills never run the pool dry.
        for (int i = 1; i <= 460; ++i)
            codes << QStringLiteral("J%1").arg(i, 3, 10, QLatin1Char('0'));
        TestData::addCodes(codes);
        TestData::addTemplate(
            "带单号",
            "[S01_BillNo]\r\nFieldName=BillNo\r\nDataType=2\r\nLeft=20\r\nTop=20\r\nWidth=150\r\nHeight="
            "30\r\n"
            "[S01_R_Man]\r\nFieldName=R_Man\r\nLeft=20\r\nTop=80\r\nWidth=150\r\nHeight=30\r\n",
            10, 5);
        writeIniStr("config.ini", "option", "default", "带单号");
        writeIniStr("config.ini", "option", "AfterPrint", "OP1");
        // Sends every print to CorvaneTest without showing a dialog.
        PrintCommands::setPrinterChooser([](QPrinter& printer, QWidget*) {
            printer.setPrinterName("CorvaneTest");
            return true;
        });
        MainWindow w;
        MemDataSet records;
        // Copies the document's record layout and its first row's values. The sender and receiver
        // fields are then filled with "x", and each of the 450 rows differs only in R_Man.
        records.assign(w.doc().record());
        QList<QVariant> first;
        for (int f = 0; f < records.fieldCount(); ++f)
            first << records.valueAt(0, f);
        for (const char* f : {"S_Man", "S_Tel", "S_A", "R_Mobile", "R_A"})
            first[records.fieldIndex(QLatin1String(f))] = "x";
        QList<QList<QVariant>> rows;
        for (int i = 0; i < 450; ++i) {
            rows << first;
            rows.last()[records.fieldIndex("R_Man")] = QStringLiteral("R%1").arg(i);
        }
        // The set is emptied before the rows are appended, so the batch holds exactly these 450
        // rows.
        records.emptyDataSet();
        records.appendRows(rows);
        QVERIFY(w.doc().fillBatch(records));
        const int before = int(m_cups->jobs().size());
        // The user's click on 取消 once the progress shows the second job under way.
        std::function<void()> watch = [&watch] {
            for (QWidget* widget : QApplication::allWidgets())
                if (auto* progress = qobject_cast<QProgressDialog*>(widget);
                    progress && progress->isVisible() && progress->value() > 230) {
                    QTest::mouseClick(progress->findChild<QPushButton*>(), Qt::LeftButton);
                    return;
                }
            QTimer::singleShot(5, watch);
        };
        QTimer::singleShot(5, watch);
        whenModal<PreviewDialog>([](PreviewDialog* preview) {
            // Presses the preview's 打印 tool button, which starts the print and its progress
            // window.
            for (QToolButton* button : preview->findChildren<QToolButton*>())
                if (button->text() == QStringLiteral("打印"))
                    QTest::mouseClick(button, Qt::LeftButton);
            if (preview->isVisible()) // the whole batch printed: no cancel came; the checks below say so
                preview->reject();
        });
        // Opens the preview of the filled batch, which the handler above then prints.
        w.action("actPriview")->trigger();
        QVERIFY2(m_cups->waitForJobs(before + 1), "the first job did not come out");
        QVERIFY2(m_cups->waitForJobs(before + 2), "the job under way did not come out");
        // Waits two seconds so that any third job would have time to appear.
        QTest::qWait(2000); // nothing after it
        const QStringList jobs = m_cups->jobs().mid(before);
        QCOMPARE(jobs.size(), 2);
        QCOMPARE(PdfProbe::pageCount(jobs[0]), 200);
        // Pages printed are the 200 of the first job plus the pages of the cut-short second job.
        // The total must lie strictly between 230 and 450.
        const int printed = 200 + PdfProbe::pageCount(jobs[1]);
        QVERIFY(printed > 230 && printed < 450);
        const auto words = PdfProbe::words(jobs[1]);
        // The last receiver printed, R(printed − 1), must be on the second job's last page. For
        // printed = 260 that is R259 on page 59.
        QCOMPARE(PdfProbe::find(words, QStringLiteral("R%1").arg(printed - 1), printed - 201).page,
                 printed - 201);
        QVERIFY2(seam.messages.last().text.startsWith(
                     QStringLiteral("打印已停止：前 %1 张快递单（共 450 张）").arg(printed)),
                 qPrintable(seam.messages.last().text));
        QCOMPARE(Database::instance()->scalar("select count(*) from Bills").toInt(), printed);
        // Numbers are drawn in order from J001, so the highest recorded number is J followed by
        // printed, zero-padded to three digits.
        QCOMPARE(Database::instance()->scalar("select max(BillNo) from Bills").toString(),
                 QStringLiteral("J%1").arg(printed, 3, 10, QLatin1Char('0')));
        QCOMPARE(Database::instance()->scalar("select count(*) from CODES where Flag='Y'").toInt(), printed);
        QCOMPARE(Database::instance()->scalar("select count(*) from CODES where Flag='A'").toInt(),
                 450 - printed); // held by the open batch
        QCOMPARE(w.doc().record().recordCount(), 450 - printed);
        w.doc().record().first();
        // The batch now starts at the first unprinted receiver, still holding its reserved number.
        // For printed = 260 that is "R260|J261".
        QCOMPARE(w.doc().record().text("R_Man") + "|" + w.doc().record().text("BillNo"),
                 QStringLiteral("R%1|J%2").arg(printed).arg(printed + 1, 3, 10, QLatin1Char('0')));
        PrintCommands::setPrinterChooser({});
    }

    void copiesComeTogether() {
        QTemporaryDir dir;
        calibrationStore(dir.path());
        write(dir.filePath("r.csv"), "联系人,手机,地址\nALPHA,1,a\nBRAVO,2,b\n");
        QCOMPARE(corvane(dir.path(), {"print", "--template", "校准", "--receivers", dir.filePath("r.csv"),
                                      "--copies", "3", "--pdf", dir.filePath("c.pdf")})
                     .code,
                 0);
        // Three copies of two receivers make 6 pages, with each receiver's copies together: pages
        // 0–2 carry ALPHA and pages 3–5 BRAVO.
        QCOMPARE(PdfProbe::pageCount(dir.filePath("c.pdf")), 6);
        const auto words = PdfProbe::words(dir.filePath("c.pdf"));
        for (int page = 0; page < 6; ++page)
            QCOMPARE(PdfProbe::find(words, page < 3 ? "ALPHA" : "BRAVO", page).page, page);
    }

    // 重新打印 in the history: the stored values on their template, previewed first; no
    // new history row, no number drawn, PrintCount + 1 (a row stored without a count, as
    // the Windows edition stores them, was printed once: it shows 1 and becomes 2).
    void reprintFromTheHistory() {
        TestData data;
        data.openDatabase();
        ScriptedSeam seam;
        const int id = TestData::addTemplate(
            "重印", "[S01_R_Man]\r\nFieldName=R_Man\r\nLeft=100\r\nTop=50\r\nWidth=200\r\nHeight=30\r\n"
                    "[S01_BillNo]\r\nFieldName=BillNo\r\nDataType=2\r\nLeft=100\r\nTop=100\r\nWidth="
                    "200\r\nHeight=30\r\n");
        TestData::addCodes({"K9"});
        // A history row with number K1 and no PrintCount. K9 is the only number in the pool, so
        // any newly drawn number would change K9's flag.
        Database::instance()->exec("insert into Bills (R_Man, BillNo, PrintTime, ModelID, ModelName, "
                                   "PrintCount) values ('CHARLIE', 'K1', ?, ?, '重印', null)",
                                   {Database::dateTimeText(QDateTime::currentDateTime()), id});
        QTemporaryDir out;
        // The chooser sends the reprint to a PDF in the temporary directory.
        PrintCommands::setPrinterChooser([&out](QPrinter& printer, QWidget*) {
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(out.filePath("again.pdf"));
            return true;
        });
        QString status;
        MainWindow w; // the dispatcher wires the history window's reprint
        // Opens the history through actDocHistory, selects the first row and checks that its
        // PrintCount shows coalesce(PrintCount, 1). It then triggers 重新打印 and closes the window.
        // The preview is handled only when whilePreviewed is given.
        auto reprintFirstRow = [&w](std::function<void()> whilePreviewed) {
            whenModal<HistoryWindow>([whilePreviewed](HistoryWindow* bills) {
                bills->runQuery();
                bills->grid()->selectRow(0);
                const int count = bills->rows()->columnOf("PrintCount");
                QCOMPARE(
                    bills->rows()->index(0, count).data().toString(),
                    QString::number(
                        Database::instance()->scalar("select coalesce(PrintCount, 1) from Bills").toInt()));
                if (whilePreviewed)
                    whenModal<PreviewDialog>([whilePreviewed](PreviewDialog*) { whilePreviewed(); });
                for (QAction* a : bills->findChildren<QAction*>())
                    if (a->text() == QStringLiteral("重新打印"))
                        a->trigger();
                bills->reject();
            });
            w.action("actDocHistory")->trigger();
        };
        bool previewed = false;
        reprintFirstRow([&status, &previewed] {
            auto* preview = qobject_cast<PreviewDialog*>(QApplication::activeModalWidget());
            // The reprint's preview shows a single page, and printPages writes it to the chooser's
            // PDF.
            status = preview->statusText();
            preview->printPages();
            preview->reject();
            previewed = true;
        });
        QVERIFY(previewed);
        PrintCommands::setPrinterChooser({});
        QCOMPARE(status, QStringLiteral("第 1 页 共 1 页"));
        const auto words = PdfProbe::words(out.filePath("again.pdf"));
        QCOMPARE(PdfProbe::find(words, "CHARLIE").page, 0);
        QCOMPARE(PdfProbe::find(words, "K1").page, 0); // the stored number, not a new one
        QCOMPARE(Database::instance()->scalar("select count(*) from Bills").toInt(), 1);
        // The row stored without a count was taken as printed once, so one reprint makes it 2.
        QCOMPARE(Database::instance()->scalar("select PrintCount from Bills").toInt(), 2);
        // K9 still has flag N: the reprint drew no number.
        QCOMPARE(TestData::flagOf("K9"), QStringLiteral("N"));

        // The template deleted (and none of its name): said, nothing printed or counted.
        Database::instance()->exec("delete from Model where ID=?", {id});
        // With the template gone, no preview handler is given: the history reports the missing
        // template and nothing is printed.
        reprintFirstRow({});
        QVERIFY2(seam.messages.last().text.contains("模板“重印”已不存在"),
                 qPrintable(seam.messages.last().text));
        QCOMPARE(Database::instance()->scalar("select PrintCount from Bills").toInt(), 2);
        // The command line refuses the same reprint with exit 1 and the same message, and writes
        // no PDF.
        const Result r = corvane(data.dir(), {"reprint", "--bill", "K1", "--pdf", data.path("x.pdf")});
        QCOMPARE(r.code, 1);
        QVERIFY2(r.err.contains("模板“重印”已不存在"), qPrintable(r.err));
        QVERIFY(!QFile::exists(data.path("x.pdf")));
    }

    void reprintFromTheCommandLine() {
        QTemporaryDir dir;
        calibrationStore(dir.path());
        write(dir.filePath("r.csv"), "联系人,手机,地址\nDELTA,1,a\n");
        // "--as-printed" with BillNo=SF77 records a history row under that number, which the
        // reprint below looks up.
        QCOMPARE(corvane(dir.path(), {"print", "--template", "校准", "--receivers", dir.filePath("r.csv"),
                                      "--set", "BillNo=SF77", "--set", "S_Man=x", "--set", "S_Tel=1", "--set",
                                      "S_A=a", "--pdf", dir.filePath("p.pdf"), "--as-printed"})
                     .code,
                 0);
        const Result r =
            corvane(dir.path(), {"reprint", "--bill", "SF77", "--pdf", dir.filePath("again.pdf")});
        QCOMPARE(r.code, 0);
        QCOMPARE(PdfProbe::find(PdfProbe::words(dir.filePath("again.pdf")), "DELTA").page, 0);
        // An unknown bill number and an unknown printer each make reprint exit with 1.
        QCOMPARE(corvane(dir.path(), {"reprint", "--bill", "NOPE", "--pdf", dir.filePath("n.pdf")}).code, 1);
        QCOMPARE(corvane(dir.path(), {"reprint", "--bill", "SF77", "--printer", "NO_SUCH_PRINTER"}).code, 1);
    }
};

// QTEST_MAIN creates the application and runs the private slots in the order they are declared.
QTEST_MAIN(TestPrinters)
#include "tst_printers.moc"
