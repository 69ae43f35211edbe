/*
 * Tests printing, previewing and exporting a waybill from the main window. PdfPrinter replaces the
 * printer chooser so that each job becomes a numbered PDF in a temporary directory and is counted.
 * openWaybill prepares the database, the bill numbers P1 and P2, a layout template and the config
 * options; fillValid fills the required fields. A real print must mark P1 with Y and add one row
 * to Bills, while a cancelled dialog or an export leaves A and no row. The last two tests give a
 * ReportPage straight to PreviewDialog.
 */
#include "Database.h"
#include "FieldEdit.h"
#include "MainWindow.h"
#include "PdfProbe.h"
#include "PreviewDialog.h"
#include "PrintCommands.h"
#include "ScriptedSeam.h"
#include "Settings.h"
#include "TestData.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QPrinter>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace {

// Template text with one section per printed field: the bill number and the receiver's name, each
// with its own box.
const QString Layout =
    "[S01_BillNo]\r\nFieldName=BillNo\r\nDataType=2\r\nLeft=10\r\nTop=10\r\nWidth=200\r\nHeight=30\r\n"
    "[S01_R_Man]\r\nFieldName=R_Man\r\nLeft=10\r\nTop=60\r\nWidth=200\r\nHeight=30\r\n";

// Prints into PDF files instead of asking for a printer; counts the print jobs.
struct PdfPrinter {
    // The chooser counts the job before returning, so with accept false a job is still counted
    // even though nothing prints. Output files are named job1.pdf, job2.pdf and so on. The lambda
    // captures this, so the object must outlive every print.
    explicit PdfPrinter(const QString& dir, bool accept = true) {
        PrintCommands::setPrinterChooser([this, dir, accept](QPrinter& printer, QWidget*) {
            ++jobs;
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(QStringLiteral("%1/job%2.pdf").arg(dir).arg(jobs));
            return accept;
        });
    }
    // Clears the chooser so later tests get the ordinary printer dialog back.
    ~PdfPrinter() { PrintCommands::setPrinterChooser({}); }
    int jobs = 0;
};

// Runs the steps on the preview window once it is shown modally.
void onPreview(std::function<void(PreviewDialog*)> steps) {
    // With a zero delay the lambda runs once the modal preview's event loop turns. reject then
    // closes the preview so the triggering action returns. A failing QVERIFY here leaves only the
    // lambda.
    QTimer::singleShot(0, [steps] {
        auto* preview = qobject_cast<PreviewDialog*>(QApplication::activeModalWidget());
        QVERIFY(preview);
        steps(preview);
        preview->reject();
    });
}

// afterPrint is written as the AfterPrint option: OP2 keeps the printed waybill on screen, while
// op1 opens a new one with the next number.
void openWaybill(TestData& data, const QString& afterPrint = "OP2") {
    data.openDatabase();
    TestData::addCodes({"P1", "P2"});
    TestData::addTemplate("带单号", Layout);
    writeIniStr("config.ini", "option", "default", "带单号");
    writeIniStr("config.ini", "option", "AfterPrint", afterPrint);
    writeIniStr("config.ini", "option", "NewDocType", "OP1");
}

// The record is left in edit state, not posted.
void fillValid(MainWindow& w) {
    MemDataSet& cds = w.doc().record();
    cds.edit();
    for (const char* f : {"S_Man", "R_Man", "S_Tel", "R_Tel", "S_A", "R_A"})
        cds.setValue(QLatin1String(f), QStringLiteral("V") + QLatin1String(f));
}

} // namespace

class TestPrint : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void printSendsPagesAndSavesHistory() {
        TestData data;
        openWaybill(data);
        QTemporaryDir out;
        PdfPrinter printer(out.path());
        MainWindow w;
        fillValid(w);
        QCOMPARE(w.doc().record().text("BillNo"), QStringLiteral("P1"));
        w.action("Action1")->trigger(); // Ctrl+P runs the print command
        QCOMPARE(printer.jobs, 1);
        const auto words = PdfProbe::words(out.filePath("job1.pdf"));
        QCOMPARE(PdfProbe::find(words, "P1").page, 0);
        QCOMPARE(PdfProbe::find(words, "VR_Man").page, 0);
        QSizeF size = PdfProbe::pageSize(out.filePath("job1.pdf"));
        // A width of 200 mm is 200/25.4*72 ≈ 566.9 points, within half a point.
        QVERIFY(qAbs(size.width() - 200 / 25.4 * 72) < 0.5);
        QCOMPARE(TestData::flagOf("P1"), QStringLiteral("Y"));
        QCOMPARE(Database::instance()->scalar("select count(*) from Bills").toInt(), 1);
        QCOMPARE(w.doc().record().text("R_Man"), QStringLiteral("VR_Man")); // OP2 keeps the printed waybill
    }

    void cancelledDialogChangesNothing() {
        TestData data;
        openWaybill(data);
        QTemporaryDir out;
        PdfPrinter printer(out.path(), false);
        MainWindow w;
        fillValid(w);
        w.action("actPrint")->trigger();
        // The chooser was asked once but declined, so the number stays unused (A) and no history
        // row is saved.
        QCOMPARE(printer.jobs, 1);
        QCOMPARE(TestData::flagOf("P1"), QStringLiteral("A"));
        QCOMPARE(Database::instance()->scalar("select count(*) from Bills").toInt(), 0);
    }

    void previewPrintsTwiceSavesOnce() {
        TestData data;
        openWaybill(data, "op1");
        QTemporaryDir out;
        PdfPrinter printer(out.path());
        MainWindow w;
        fillValid(w);
        int historyDuringPreview = -1;
        // The history count is taken between the two prints, to show the row is written at the
        // first print.
        onPreview([&](PreviewDialog* preview) {
            QCOMPARE(preview->statusText(), QStringLiteral("第 1 页 共 1 页"));
            preview->printPages();
            historyDuringPreview = Database::instance()->scalar("select count(*) from Bills").toInt();
            preview->printPages(); // printed already: asked, and 否 by default
        });
        w.action("actPriview")->trigger();
        QCOMPARE(printer.jobs, 1);
        QCOMPARE(historyDuringPreview, 1); // recorded when it went out, not when the preview closed
        QCOMPARE(Database::instance()->scalar("select count(*) from Bills").toInt(), 1);
        QCOMPARE(TestData::flagOf("P1"), QStringLiteral("Y"));
        // AfterPrint "op1": a new waybill with the next number.
        QCOMPARE(w.doc().record().text("R_Man"), QString());
        QCOMPARE(w.doc().record().text("BillNo"), QStringLiteral("P2"));
    }

    void exportIsNotAPrint() {
        TestData data;
        openWaybill(data);
        ScriptedSeam seam;
        QTemporaryDir out;
        // Paths the seam hands out for the PDF and image exports, in that order.
        seam.fileNames = {out.filePath("export.pdf"), out.filePath("page.png")};
        MainWindow w;
        fillValid(w);
        onPreview([](PreviewDialog* preview) {
            QVERIFY(preview->exportPdf());
            QVERIFY(preview->exportImages());
        });
        w.action("actPriview")->trigger();
        QVERIFY(QFile::exists(out.filePath("export.pdf")));
        // 200 mm at 300 dpi is 200/25.4*300 ≈ 2362 pixels, and 150 mm gives ≈ 1772.
        QCOMPARE(QImage(out.filePath("page.png")).size(), QSize(2362, 1772)); // 200 x 150 mm at 300 dpi
        QCOMPARE(PdfProbe::find(PdfProbe::words(out.filePath("export.pdf")), "VR_Man").page, 0);
        QCOMPARE(TestData::flagOf("P1"), QStringLiteral("A"));
        QCOMPARE(Database::instance()->scalar("select count(*) from Bills").toInt(), 0);
    }

    // Before anything is printed, the preview outlines the values that will be cut, page by
    // page, and says so under the page.
    void previewMarksCutValues() {
        TestData data;
        data.openDatabase();
        MemDataSet cds;
        cds.createFromQuery(Database::instance()->connection(), "select * from Bills where 1=2");
        // Page one holds a short name that fits; page two holds sixty copies of one character, too
        // long for a box 100 wide.
        for (const QString& name : {QStringLiteral("短"), QString(60, QChar(0x957F))}) {
            cds.append();
            cds.setValue("R_Man", name);
        }
        cds.post();
        ReportPage page;
        page.widthMm = 60;
        page.heightMm = 30;
        page.dataSet = &cds;
        ReportObject name;
        name.name = "memo_S01_R_Man";
        name.dataField = "R_Man";
        name.bounds = QRect(20, 20, 100, 24);
        page.objects.append(name);
        PreviewDialog preview(page);
        preview.show();
        QVERIFY(QTest::qWaitForWindowExposed(&preview));
        // Counts exactly red pixels on the first label whose pixmap has any, so the outline is
        // detected only where it is drawn.
        auto redPixels = [&preview] {
            for (QLabel* label : preview.findChildren<QLabel*>()) {
                const QImage shown = label->pixmap().toImage();
                int red = 0;
                for (int y = 0; y < shown.height(); ++y)
                    for (int x = 0; x < shown.width(); ++x)
                        red += shown.pixelColor(x, y) == QColor(Qt::red);
                if (red > 0)
                    return red;
            }
            return 0;
        };
        QVERIFY(!preview.statusText().contains("放不下"));
        QCOMPARE(redPixels(), 0);
        QTest::keyClick(&preview, Qt::Key_PageDown);
        QCOMPARE(
            preview.statusText(),
            QStringLiteral("第 2 页 共 2 页　本页有 1 项内容放不下所在的框（红框标出），打印出来不完整"));
        QVERIFY(redPixels() > 100);
    }

    void previewNavigation() {
        TestData data;
        data.openDatabase();
        MemDataSet cds;
        cds.createFromQuery(Database::instance()->connection(), "select * from Bills where 1=2");
        for (const char* name : {"A", "B", "C"}) {
            cds.append();
            cds.setValue("R_Man", QLatin1String(name));
        }
        cds.post();
        ReportPage page;
        page.dataSet = &cds;
        PreviewDialog preview(page);
        QCOMPARE(preview.statusText(), QStringLiteral("第 1 页 共 3 页"));
        // showPage clamps: 5 goes to the last of three pages and -1 to page 0.
        preview.showPage(5);
        QCOMPARE(preview.statusText(), QStringLiteral("第 3 页 共 3 页"));
        preview.showPage(-1);
        QCOMPARE(preview.currentPage(), 0);
        preview.setZoom(100);
        QCOMPARE(preview.zoom(), 4.0);
    }
};

QTEST_MAIN(TestPrint)
#include "tst_print.moc"
