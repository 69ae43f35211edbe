#include "FieldEdit.h"
#include "PdfProbe.h"
#include "ReportComposer.h"
#include "ReportRenderer.h"
#include "SampleTemplate.h"
#include "SurfaceReport.h"
#include "TestData.h"
#include "WaybillFixture.h"

#include <QCheckBox>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {

constexpr double PtPerPx = 72.0 / 96.0;

// Each word of a value must start at its object's left edge (plus the text gap) and lie
// within its object vertically.
void ExpectAt(const QList<PdfWord>& words, const QString& text, QPoint reportPx, int page = 0)
{
    const PdfWord w = PdfProbe::Find(words, text, page);
    QVERIFY2(w.page == page, qPrintable("missing on the page: " + text));
    const double left = reportPx.x() * PtPerPx;
    const double top = reportPx.y() * PtPerPx;
    QVERIFY2(w.box.left() >= left && w.box.left() <= left + 3,
             qPrintable(QString("%1 at x %2 pt, object at %3 pt").arg(text).arg(w.box.left()).arg(left)));
    QVERIFY2(w.box.top() >= top && w.box.top() <= top + 8,
             qPrintable(QString("%1 at y %2 pt, object at %3 pt").arg(text).arg(w.box.top()).arg(top)));
}

QString SettingsWithLabel(int left, int top)
{
    return QStringLiteral("[S01_Label]\r\nType=L\r\nText=LABEL\r\nLeft=%1\r\nTop=%2\r\nWidth=120\r\nHeight=30\r\n"
                          "[S01_R_Man]\r\nFieldName=R_Man\r\nLeft=300\r\nTop=200\r\nWidth=200\r\nHeight=30\r\n"
                          "[S01_CK02]\r\nType=C\r\nFieldName=CK02\r\nLeft=200\r\nTop=300\r\nWidth=13\r\nHeight=13\r\n"
                          "[S01_CD01]\r\nFieldName=CD01\r\nFont.Name=Arial\r\n")
        .arg(left)
        .arg(top);
}

} // namespace

class TestReport : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void composesObjectsInOrder()
    {
        TestData data;
        data.OpenDatabase();
        WaybillFixture w;
        const int id = TestData::AddTemplate("t", SettingsWithLabel(100, 50));
        DM->Exec("update Model set MDLeftNum=2, MDTopNum=-3 where ID=?", {id});
        w.Load(id, "t");
        w.doc.NewEmpty();
        w.Control<QCheckBox>("S01_CK02")->setChecked(true);
        const ReportPage page = SurfaceReport::ComposeReport(*w.model, &w.panel, &w.doc.CDS);
        QCOMPARE(page.name, QStringLiteral("DefaultPage"));
        QCOMPARE(QSize(page.widthMm, page.heightMm), QSize(200, 150));
        QStringList names;
        for (const auto& o : page.objects)
            names << o.name;
        QCOMPARE(names, QStringList({"BackPicture", "memo_S01_Label", "memo_S01_R_Man", "memo_S01_CK02", "memo_S01_CD01"}));
        QVERIFY(!page.Find("BackPicture")->printable && page.Find("BackPicture")->alignClient);
        QCOMPARE(page.Find("memo_S01_Label")->bounds, QRect(108, 39, 120, 30)); // dx 8, dy -11
        const ReportObject* tick = page.Find("memo_S01_CK02");
        QCOMPARE(tick->bounds, QRect(188 + 8, 290 - 11, 24, 24));
        QCOMPARE(tick->font.pointSize, 16.0);
        QCOMPARE(w.doc.CDS.Text("CK02"), QStringLiteral("√"));
        QCOMPARE(w.doc.CDS.GetState(), MemDataSet::State::Browse);
        QCOMPARE(page.Find("memo_S01_CD01")->font.family, QStringLiteral("MS Sans Serif"));
        QCOMPARE(page.Find("memo_S01_R_Man")->lineSpacing, 6);

        w.Control<QCheckBox>("S01_CK02")->setChecked(false);
        SurfaceReport::ComposeReport(*w.model, &w.panel, &w.doc.CDS);
        QCOMPARE(w.doc.CDS.Text("CK02"), QString());
    }

    void offsets_data()
    {
        QTest::addColumn<int>("mm");
        QTest::addColumn<int>("px");
        QTest::newRow("0") << 0 << 0;
        QTest::newRow("2") << 2 << 8;
        QTest::newRow("-3") << -3 << -11;
        QTest::newRow("10") << 10 << 38;
    }
    void offsets()
    {
        QFETCH(int, mm);
        QFETCH(int, px);
        QCOMPARE(ReportComposer::OffsetPixels(mm), px);
    }

    void sampleValuesLandOnTheirItems()
    {
        TestData data;
        data.OpenDatabase();
        QTemporaryDir out;
        WaybillFixture w;
        const int id = DM->Scalar("select ID from Model where MDName=?", {SampleTemplate::Name}).toInt();
        w.Load(id, SampleTemplate::Name);
        w.doc.NewEmpty();
        const QStringList values{"SENDERNAME", "RECEIVERNAME", "DOCUMENTS", "SF1234567890"};
        w.doc.CDS.SetValue("S_Man", values[0]);
        w.doc.CDS.SetValue("R_Man", values[1]);
        w.doc.CDS.SetValue("IT_Name", values[2]);
        w.doc.CDS.SetValue("BillNo", values[3]);
        const ReportPage page = SurfaceReport::ComposeReport(*w.model, &w.panel, &w.doc.CDS);
        const QString pdf = out.filePath("sample.pdf");
        QVERIFY(ReportRenderer::WritePdf(page, pdf));
        if (!qEnvironmentVariableIsEmpty("CORVANE_KEEP_PDF"))
            QFile::copy(pdf, qEnvironmentVariable("CORVANE_KEEP_PDF"));
        const QSizeF size = PdfProbe::PageSize(pdf);
        QVERIFY(qAbs(size.width() - 230 / 25.4 * 72) < 0.5); // 874 px -> 230 mm
        QVERIFY(qAbs(size.height() - 126 / 25.4 * 72) < 0.5); // 482 px -> 126 mm
        const auto words = PdfProbe::Words(pdf);
        const QStringList keys{"S_Man", "R_Man", "IT_Name", "BillNo"};
        for (int i = 0; i < keys.size(); ++i) {
            QWidget* control = w.panel.findChild<QWidget*>("S01_" + keys[i]);
            QVERIFY(control);
            ExpectAt(words, values[i], control->pos());
        }

        // The form picture is only in the preview, never printed.
        const QImage printed(PdfProbe::RenderPng(pdf, 0, 96, out.filePath("printed")));
        QCOMPARE(printed.pixelColor(440, 20), QColor(Qt::white)); // the title of the form
        const QImage preview = ReportRenderer::RenderImage(page, 0, 96, false);
        QVERIFY(preview.pixelColor(440, 20) != QColor(Qt::white));
        QCOMPARE(preview.size(), QSize(869, 476)); // 230 x 126 mm at 96 dpi
    }

    void labelAtSurfacePosition()
    {
        TestData data;
        data.OpenDatabase();
        QTemporaryDir out;
        WaybillFixture w;
        w.Load(TestData::AddTemplate("t", SettingsWithLabel(100, 50)), "t");
        w.doc.NewEmpty();
        const QString pdf = out.filePath("label.pdf");
        QVERIFY(ReportRenderer::WritePdf(SurfaceReport::ComposeReport(*w.model, &w.panel, &w.doc.CDS), pdf));
        ExpectAt(PdfProbe::Words(pdf), "LABEL", QPoint(100, 50)); // 75 pt from the left edge
        QSizeF size = PdfProbe::PageSize(pdf);
        QVERIFY(qAbs(size.width() - 200 / 25.4 * 72) < 0.5 && qAbs(size.height() - 150 / 25.4 * 72) < 0.5);
    }

    void onePagePerRecord()
    {
        TestData data;
        data.OpenDatabase();
        QTemporaryDir out;
        WaybillFixture w;
        w.Load(TestData::AddTemplate("t", SettingsWithLabel(10, 10)), "t");
        w.doc.CDS.EmptyDataSet();
        for (const char* name : {"ALPHA", "BRAVO", "CHARLIE"}) {
            w.doc.CDS.Append();
            w.doc.CDS.SetValue("R_Man", QLatin1String(name));
        }
        w.doc.CDS.Post();
        const QString pdf = out.filePath("three.pdf");
        QVERIFY(ReportRenderer::WritePdf(SurfaceReport::ComposeReport(*w.model, &w.panel, &w.doc.CDS), pdf));
        QCOMPARE(PdfProbe::PageCount(pdf), 3);
        const auto words = PdfProbe::Words(pdf);
        const QStringList names{"ALPHA", "BRAVO", "CHARLIE"};
        for (int page = 0; page < 3; ++page) {
            ExpectAt(words, names[page], QPoint(300, 200), page);
            ExpectAt(words, "LABEL", QPoint(10, 10), page);
            for (int other = 0; other < 3; ++other)
                if (other != page)
                    QCOMPARE(PdfProbe::Find(words, names[other], page).page, -1);
        }
    }

    void barcodeDecodes()
    {
        QTemporaryDir out;
        ReportPage page;
        page.widthMm = 100;
        page.heightMm = 40;
        ReportObject bar;
        bar.kind = ReportObject::Kind::Barcode;
        bar.name = "bar_S01_BillNo";
        bar.text = "SF1234567890";
        bar.bounds = QRect(40, 20, 300, 80);
        bar.barKind = "CODE128";
        page.objects.append(bar);
        const QString pdf = out.filePath("bar.pdf");
        QVERIFY(ReportRenderer::WritePdf(page, pdf));
        const QString png = PdfProbe::RenderPng(pdf, 0, 300, out.filePath("bar"));
        QProcess zbar;
        zbar.start("zbarimg", {"--quiet", "--raw", png});
        QVERIFY(zbar.waitForFinished(30000));
        QCOMPARE(QString::fromUtf8(zbar.readAllStandardOutput()).trimmed(), QStringLiteral("SF1234567890"));
        QVERIFY(PdfProbe::Find(PdfProbe::Words(pdf), "SF1234567890").page == 0); // the text below the bars
    }
};

QTEST_MAIN(TestReport)
#include "tst_report.moc"
