#include "Calibration.h"
#include "PdfProbe.h"
#include "ReportComposer.h"
#include "ReportRenderer.h"
#include "ScriptedSeam.h"
#include "TDM.h"
#include "TFrmBills.h"
#include "TFrmPreview.h"
#include "TFrmPrint.h"
#include "TFrmWNPrint.h"
#include "TPFObj.h"
#include "TestData.h"
#include "ZemUnit.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPrinter>
#include <QProcess>
#include <QSqlQuery>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>

// Per-printer calibration, copies and reprints.
namespace {

struct Result {
    int code = -1;
    QString out;
    QString err;
};

Result Corvane(const QString& dataDir, const QStringList& args, const QProcessEnvironment& extra = {})
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove("QT_QPA_PLATFORM");
    env.remove("DISPLAY");
    env.insert(extra);
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(CORVANE_EXE), QStringList{"--data-dir", dataDir} + args);
    p.waitForFinished(120000);
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromUtf8(p.readAllStandardOutput()),
            QString::fromUtf8(p.readAllStandardError())};
}

void Write(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// A data directory with a 20 x 10 cm template "校准" holding R_Man at (100, 50) and
// R_A at (400, 200) surface pixels.
void CalibrationStore(const QString& dir)
{
    QCOMPARE(Corvane(dir, {"backup", dir + "/first.db"}).code, 0);
    QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "setup");
    db.setDatabaseName(dir + "/DB.db");
    QVERIFY(db.open());
    QSqlQuery q(db);
    QVERIFY(q.prepare("insert into Model (MDName, MDWidth, MDHeight, MDLeftNum, MDTopNum, FontSize, MDSET) values ('校准', 20, 10, 0, 0, 12, ?)"));
    q.addBindValue(QStringLiteral("[S01_R_Man]\r\nFieldName=R_Man\r\nLeft=100\r\nTop=50\r\nWidth=200\r\nHeight=30\r\n"
                                  "[S01_R_A]\r\nFieldName=R_A\r\nLeft=400\r\nTop=200\r\nWidth=300\r\nHeight=30\r\n"));
    QVERIFY(q.exec());
    q.finish();
    db.close();
    db = QSqlDatabase();
    QSqlDatabase::removeDatabase("setup");
}

QPointF Where(const QString& pdf, const QString& word, int page = 0)
{
    return PdfProbe::Find(PdfProbe::Words(pdf), word, page).box.topLeft();
}

template <typename Window>
void WhenModal(std::function<void(Window*)> steps, int tries = 500)
{
    QTimer::singleShot(10, [steps, tries] {
        if (auto* w = qobject_cast<Window*>(QApplication::activeModalWidget()))
            steps(w);
        else if (tries > 0)
            WhenModal<Window>(steps, tries - 1);
    });
}

} // namespace

class TestPrinters : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The calibration of a printer moves every value by exactly its offset and scales
    // positions about the page's corner; another printer's prints are untouched.
    void calibrationMovesValuesExactly()
    {
        QTemporaryDir dir;
        CalibrationStore(dir.path());
        const QStringList print{"print", "--template", "校准", "--set", "R_Man=ALPHA", "--set", "R_A=BRAVO", "--pdf"};
        Result r = Corvane(dir.path(), {"calibrate", "--printer", "热敏A", "--template", "校准", "--dx", "1.5", "--dy", "-2.0"});
        QCOMPARE(r.code, 0);
        QVERIFY2(r.out.contains("dx=1.5") && r.out.contains("dy=-2.0") && r.out.contains("sx=100.0"), qPrintable(r.out));
        QCOMPARE(Corvane(dir.path(), print + QStringList{dir.filePath("plain.pdf")}).code, 0);
        QCOMPARE(Corvane(dir.path(), print + QStringList{dir.filePath("a.pdf"), "--as-printer", "热敏A"}).code, 0);
        QCOMPARE(Corvane(dir.path(), print + QStringList{dir.filePath("b.pdf"), "--as-printer", "激光B"}).code, 0);
        const double pt = 72 / 25.4;
        for (const char* word : {"ALPHA", "BRAVO"}) {
            const QPointF plain = Where(dir.filePath("plain.pdf"), word);
            const QPointF a = Where(dir.filePath("a.pdf"), word);
            QVERIFY2(qAbs(a.x() - plain.x() - 1.5 * pt) < 0.05, qPrintable(QString::number(a.x() - plain.x())));
            QVERIFY2(qAbs(a.y() - plain.y() + 2.0 * pt) < 0.05, qPrintable(QString::number(a.y() - plain.y())));
            QCOMPARE(Where(dir.filePath("b.pdf"), word), plain);
        }
        // 101 %: positions grow about the corner (a point twice as far moves twice as much).
        r = Corvane(dir.path(), {"calibrate", "--printer", "热敏A", "--template", "校准", "--dx", "0", "--dy", "0", "--sx", "101", "--sy", "101"});
        QCOMPARE(r.code, 0);
        QCOMPARE(Corvane(dir.path(), print + QStringList{dir.filePath("s.pdf"), "--as-printer", "热敏A"}).code, 0);
        for (const char* word : {"ALPHA", "BRAVO"}) {
            const QPointF plain = Where(dir.filePath("plain.pdf"), word);
            const QPointF scaled = Where(dir.filePath("s.pdf"), word);
            QVERIFY2(qAbs(scaled.x() - plain.x() * 1.01) < 0.1, qPrintable(QString::number(scaled.x() / plain.x())));
        }
        // Stored values, printed back; a value out of range refused.
        r = Corvane(dir.path(), {"calibrate", "--printer", "热敏A", "--template", "校准"});
        QVERIFY(r.out.contains("sx=101.0"));
        r = Corvane(dir.path(), {"calibrate", "--printer", "热敏A", "--template", "校准", "--sx", "130"});
        QCOMPARE(r.code, 1);
        QVERIFY(r.err.contains("90% 到 110%"));
    }

    void copiesComeTogether()
    {
        QTemporaryDir dir;
        CalibrationStore(dir.path());
        Write(dir.filePath("r.csv"), "联系人,手机,地址\nALPHA,1,a\nBRAVO,2,b\n");
        QCOMPARE(Corvane(dir.path(), {"print", "--template", "校准", "--receivers", dir.filePath("r.csv"), "--copies", "3", "--pdf",
                                      dir.filePath("c.pdf")})
                     .code,
                 0);
        QCOMPARE(PdfProbe::PageCount(dir.filePath("c.pdf")), 6);
        const auto words = PdfProbe::Words(dir.filePath("c.pdf"));
        for (int page = 0; page < 6; ++page)
            QCOMPARE(PdfProbe::Find(words, page < 3 ? "ALPHA" : "BRAVO", page).page, page);
    }

    // 重新打印 in the history: the stored values on their template, previewed first; no
    // new history row, no number drawn, PrintCount + 1.
    void reprintFromTheHistory()
    {
        TestData data;
        data.OpenDatabase();
        ScriptedSeam seam;
        const int id = TestData::AddTemplate("重印", "[S01_R_Man]\r\nFieldName=R_Man\r\nLeft=100\r\nTop=50\r\nWidth=200\r\nHeight=30\r\n"
                                                    "[S01_BillNo]\r\nFieldName=BillNo\r\nDataType=2\r\nLeft=100\r\nTop=100\r\nWidth=200\r\nHeight=30\r\n");
        TestData::AddCodes({"K9"});
        DM->Exec("insert into Bills (R_Man, BillNo, PrintTime, ModelID, ModelName, PrintCount) values ('CHARLIE', 'K1', ?, ?, '重印', 1)",
                 {TDM::DateTimeText(QDateTime::currentDateTime()), id});
        QTemporaryDir out;
        TFrmPrint::SetPrinterChooser([&out](QPrinter& printer, QWidget*) {
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(out.filePath("again.pdf"));
            return true;
        });
        QString status;
        TFrmWNPrint w; // the dispatcher wires the history window's reprint
        auto reprintFirstRow = [&w](std::function<void()> whilePreviewed) {
            WhenModal<TFrmBills>([whilePreviewed](TFrmBills* bills) {
                bills->actQueryExecute();
                bills->GridMain->selectRow(0);
                if (whilePreviewed)
                    WhenModal<TFrmPreview>([whilePreviewed](TFrmPreview*) { whilePreviewed(); });
                for (QAction* a : bills->findChildren<QAction*>())
                    if (a->text() == QStringLiteral("重新打印"))
                        a->trigger();
                bills->reject();
            });
            w.Action("actDocHistory")->trigger();
        };
        bool previewed = false;
        reprintFirstRow([&status, &previewed] {
            auto* preview = qobject_cast<TFrmPreview*>(QApplication::activeModalWidget());
            status = preview->StatusText();
            preview->PrintPages();
            preview->reject();
            previewed = true;
        });
        QVERIFY(previewed);
        TFrmPrint::SetPrinterChooser({});
        QCOMPARE(status, QStringLiteral("第 1 页 共 1 页"));
        const auto words = PdfProbe::Words(out.filePath("again.pdf"));
        QCOMPARE(PdfProbe::Find(words, "CHARLIE").page, 0);
        QCOMPARE(PdfProbe::Find(words, "K1").page, 0); // the stored number, not a new one
        QCOMPARE(DM->Scalar("select count(*) from Bills").toInt(), 1);
        QCOMPARE(DM->Scalar("select PrintCount from Bills").toInt(), 2);
        QCOMPARE(TestData::FlagOf("K9"), QStringLiteral("N"));

        // The template deleted (and none of its name): said, nothing printed or counted.
        DM->Exec("delete from Model where ID=?", {id});
        reprintFirstRow({});
        QVERIFY2(seam.messages.last().text.contains("模板“重印”已不存在"), qPrintable(seam.messages.last().text));
        QCOMPARE(DM->Scalar("select PrintCount from Bills").toInt(), 2);
        const Result r = Corvane(data.Dir(), {"reprint", "--bill", "K1", "--pdf", data.Path("x.pdf")});
        QCOMPARE(r.code, 1);
        QVERIFY2(r.err.contains("模板“重印”已不存在"), qPrintable(r.err));
        QVERIFY(!QFile::exists(data.Path("x.pdf")));
    }

    void reprintFromTheCommandLine()
    {
        QTemporaryDir dir;
        CalibrationStore(dir.path());
        Write(dir.filePath("r.csv"), "联系人,手机,地址\nDELTA,1,a\n");
        QCOMPARE(Corvane(dir.path(), {"print", "--template", "校准", "--receivers", dir.filePath("r.csv"), "--set", "BillNo=SF77",
                                      "--set", "S_Man=x", "--set", "S_Tel=1", "--set", "S_A=a", "--pdf", dir.filePath("p.pdf"),
                                      "--as-printed"})
                     .code,
                 0);
        const Result r = Corvane(dir.path(), {"reprint", "--bill", "SF77", "--pdf", dir.filePath("again.pdf")});
        QCOMPARE(r.code, 0);
        QCOMPARE(PdfProbe::Find(PdfProbe::Words(dir.filePath("again.pdf")), "DELTA").page, 0);
        QCOMPARE(Corvane(dir.path(), {"reprint", "--bill", "NOPE", "--pdf", dir.filePath("n.pdf")}).code, 1);
        QCOMPARE(Corvane(dir.path(), {"reprint", "--bill", "SF77", "--printer", "NO_SUCH_PRINTER"}).code, 1);
    }
};

QTEST_MAIN(TestPrinters)
#include "tst_printers.moc"
