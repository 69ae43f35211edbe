/*
 * Exercises report composing and rendering from start to finish. Templates stored through TestData
 * are loaded into a WaybillFixture, its record is filled, and the result is composed into a
 * ReportPage that ReportRenderer writes as a PDF or paints to an image. PdfProbe reads the PDFs
 * back for page size, page count, word positions and rasterized pages, and expectAt checks word
 * positions against item geometry. Several tests build ReportPage objects by hand so that
 * rendering is checked apart from composition. Each database test opens its own TestData database
 * first and writes files only into a QTemporaryDir.
 */
#include "ItemSettingsText.h"
#include "PdfExpect.h"
#include "PdfProbe.h"
#include "ReportComposer.h"
#include "ReportRenderer.h"
#include "SampleTemplate.h"
#include "ScriptedSeam.h"
#include "TemplateItem.h"
#include "TestData.h"
#include "WaybillFixture.h"

#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Builds item settings text with CRLF line ends and four sections: a label at the given position,
// an R_Man field at 300,200, a 13 x 13 CK02 tick box at 200,300, and a CD01 field that sets only
// its font name. composesObjectsInOrder expects the composed objects in this same section order.
QString settingsWithLabel(int left, int top) {
    return QStringLiteral(
               "[S01_Label]\r\nType=L\r\nText=LABEL\r\nLeft=%1\r\nTop=%2\r\nWidth=120\r\nHeight=30\r\n"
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
    void composesObjectsInOrder() {
        TestData data;
        data.openDatabase();
        WaybillFixture w;
        const int id = TestData::addTemplate("t", settingsWithLabel(100, 50));
        // The template row's millimetre offsets of 2 and -3 become shifts of 8 and -11 pixels, the
        // same pairs as in offsets_data, and apply to every item.
        Database::instance()->exec("update Model set MDLeftNum=2, MDTopNum=-3 where ID=?", {id});
        w.load(id, "t");
        w.doc.newEmpty();
        w.doc.record().edit();
        w.doc.record().setValue("CK02", QStringLiteral("√")); // the tick box ticked
        const ReportPage page = w.compose();
        QCOMPARE(page.name, QStringLiteral("DefaultPage"));
        QCOMPARE(QSizeF(page.widthMm, page.heightMm), QSizeF(200, 150));
        QStringList names;
        for (const auto& o : page.objects)
            names << o.name;
        QCOMPARE(names, QStringList({"BackPicture", "memo_S01_Label", "memo_S01_R_Man", "memo_S01_CK02",
                                     "memo_S01_CD01"}));
        // The background picture comes before all items, fills the page and is not printable.
        QVERIFY(!page.find("BackPicture")->printable && page.find("BackPicture")->alignClient);
        QCOMPARE(page.find("memo_S01_Label")->bounds, QRect(108, 39, 120, 30)); // dx 8, dy -11
        const ReportObject* tick = page.find("memo_S01_CK02");
        // The tick box is expected at 24 x 24 whatever its stored 13 x 13 size, with its corner at
        // 188,290 before the shared 8, -11 shift, and with a 16 pt font.
        QCOMPARE(tick->bounds, QRect(188 + 8, 290 - 11, 24, 24));
        QCOMPARE(tick->font.pointSize, 16.0);
        // Composing must leave the tick value unchanged and return the record to Browse, although
        // it was left in edit.
        QCOMPARE(w.doc.record().text("CK02"), QStringLiteral("√"));
        QCOMPARE(w.doc.record().getState(), MemDataSet::State::Browse);
        // CD01 names Arial in its settings, yet the composed family is expected to be MS Sans
        // Serif.
        QCOMPARE(page.find("memo_S01_CD01")->font.family, QStringLiteral("MS Sans Serif"));
        QCOMPARE(page.find("memo_S01_R_Man")->lineSpacing, 6);

        // A cleared tick box must stay empty after composing and not pick up a mark.
        w.doc.record().edit();
        w.doc.record().setValue("CK02", QString());
        w.compose();
        QCOMPARE(w.doc.record().text("CK02"), QString());
    }

    // Millimetre offsets paired with expected pixel shifts. For example, 10 gives 38 and not 40,
    // which is five times the 8 expected for 2.
    void offsets_data() {
        QTest::addColumn<int>("mm");
        QTest::addColumn<int>("px");
        QTest::newRow("0") << 0 << 0;
        QTest::newRow("2") << 2 << 8;
        QTest::newRow("-3") << -3 << -11;
        QTest::newRow("10") << 10 << 38;
    }
    void offsets() {
        QFETCH(int, mm);
        QFETCH(int, px);
        QCOMPARE(ReportComposer::offsetPixels(mm), px);
    }

    void sampleValuesLandOnTheirItems() {
        TestData data;
        data.openDatabase();
        QTemporaryDir out;
        WaybillFixture w;
        // The sample template is looked up by name, so the opened database must already contain
        // it.
        const int id = Database::instance()
                           ->scalar("select ID from Model where MDName=?", {SampleTemplate::Name})
                           .toInt();
        w.load(id, SampleTemplate::Name);
        w.doc.newEmpty();
        const QStringList values{"SENDERNAME", "RECEIVERNAME", "DOCUMENTS", "SF1234567890"};
        w.doc.record().setValue("S_Man", values[0]);
        w.doc.record().setValue("R_Man", values[1]);
        w.doc.record().setValue("IT_Name", values[2]);
        w.doc.record().setValue("BillNo", values[3]);
        const ReportPage page = w.compose();
        const QString pdf = out.filePath("sample.pdf");
        QVERIFY(ReportRenderer::writePdf(page, pdf));
        // Setting CORVANE_KEEP_PDF to a path keeps a copy of the PDF after the temporary directory
        // is removed.
        if (!qEnvironmentVariableIsEmpty("CORVANE_KEEP_PDF"))
            QFile::copy(pdf, qEnvironmentVariable("CORVANE_KEEP_PDF"));
        const QSizeF size = PdfProbe::pageSize(pdf);
        // 230 mm is 230 / 25.4 * 72 = 651.97 pt, and half a point of difference is tolerated.
        QVERIFY(qAbs(size.width() - 230 / 25.4 * 72) < 0.5); // the template's 23 x 12.7 cm
        QVERIFY(qAbs(size.height() - 127 / 25.4 * 72) < 0.5);
        const auto words = PdfProbe::words(pdf);
        const QStringList keys{"S_Man", "R_Man", "IT_Name", "BillNo"};
        // Each value must appear at the top-left corner of the template item bound to its field.
        // The test fails if no item has that field name.
        for (int i = 0; i < keys.size(); ++i) {
            const auto item = std::find_if(w.model().items().begin(), w.model().items().end(),
                                           [&](const TemplateItem* it) { return it->fieldName == keys[i]; });
            QVERIFY(item != w.model().items().end());
            expectAt(words, values[i], (*item)->geometry.topLeft());
        }

        // The form picture is only in the preview, never printed.
        const QImage printed(PdfProbe::renderPng(pdf, 0, 96, out.filePath("printed")));
        // The pixel is sampled from the PDF rasterized at 96 dpi.
        QCOMPARE(printed.pixelColor(440, 20), QColor(Qt::white)); // the title of the form
        const QImage preview = ReportRenderer::renderImage(page, 0, 96, false);
        // The preview image of the same page at the same resolution draws the picture, so the same
        // pixel is not white.
        QVERIFY(preview.pixelColor(440, 20) != QColor(Qt::white));
        // 230 / 25.4 * 96 = 869.3 and 127 / 25.4 * 96 = 480.
        QCOMPARE(preview.size(), QSize(869, 480)); // 230 x 127 mm at 96 dpi
    }

    void labelAtSurfacePosition() {
        TestData data;
        data.openDatabase();
        QTemporaryDir out;
        WaybillFixture w;
        w.load(TestData::addTemplate("t", settingsWithLabel(100, 50)), "t");
        w.doc.newEmpty();
        const QString pdf = out.filePath("label.pdf");
        QVERIFY(ReportRenderer::writePdf(w.compose(), pdf));
        expectAt(PdfProbe::words(pdf), "LABEL", QPoint(100, 50)); // 75 pt from the left edge
        QSizeF size = PdfProbe::pageSize(pdf);
        // The page keeps the 200 x 150 mm size that composesObjectsInOrder also expects.
        QVERIFY(qAbs(size.width() - 200 / 25.4 * 72) < 0.5 && qAbs(size.height() - 150 / 25.4 * 72) < 0.5);
    }

    void onePagePerRecord() {
        TestData data;
        data.openDatabase();
        QTemporaryDir out;
        WaybillFixture w;
        w.load(TestData::addTemplate("t", settingsWithLabel(10, 10)), "t");
        // Clears whatever record the fixture holds so that exactly three remain; post commits the
        // last append.
        w.doc.record().emptyDataSet();
        for (const char* name : {"ALPHA", "BRAVO", "CHARLIE"}) {
            w.doc.record().append();
            w.doc.record().setValue("R_Man", QLatin1String(name));
        }
        w.doc.record().post();
        const QString pdf = out.filePath("three.pdf");
        QVERIFY(ReportRenderer::writePdf(w.compose(), pdf));
        QCOMPARE(PdfProbe::pageCount(pdf), 3);
        const auto words = PdfProbe::words(pdf);
        const QStringList names{"ALPHA", "BRAVO", "CHARLIE"};
        for (int page = 0; page < 3; ++page) {
            // Each record's name sits at R_Man's 300,200 and the label repeats on every page. A
            // page of -1 means the word was not found on that page, so no name leaks onto another
            // record's page.
            expectAt(words, names[page], QPoint(300, 200), page);
            expectAt(words, "LABEL", QPoint(10, 10), page);
            for (int other = 0; other < 3; ++other)
                if (other != page)
                    QCOMPARE(PdfProbe::find(words, names[other], page).page, -1);
        }
    }

    // Only text that is cut off counts as cut: two 6 pt lines in boxes of falling height
    // are reported cut exactly when the same lines in a tall box draw something below the
    // shorter box's edge.
    void onlyTextCutOffIsCut() {
        ReportPage page;
        page.widthMm = 60;
        page.heightMm = 30;
        ReportObject o;
        o.name = "memo_S01_R_A";
        o.text = QStringLiteral("浙江省杭州市西湖区\n文三路一百号");
        o.font.pointSize = 6;
        page.objects.append(o);
        // At 600 dpi the pixels are fine enough to measure ink just below the box's edge.
        constexpr double Dpi = 600;
        auto render = [&page](int height, QList<ReportRenderer::Cut>* cuts) {
            // Only the height changes; the corner at 20,20 and the width of 160 stay fixed.
            page.objects[0].bounds = QRect(20, 20, 160, height);
            // A 60 x 30 mm page at 600 dpi gives 1417 x 708 pixels once the fractions are dropped.
            QImage image(QSize(60 / 25.4 * Dpi, 30 / 25.4 * Dpi), QImage::Format_RGB32);
            image.setDotsPerMeterX(qRound(Dpi / 0.0254));
            image.setDotsPerMeterY(qRound(Dpi / 0.0254));
            image.fill(Qt::white);
            QPainter painter(&image);
            ReportRenderer::paintPage(painter, page, 0, Dpi, true, cuts);
            return image;
        };
        // The reference render uses a 60 pixel box, tall enough to hold both lines, and collects
        // no cuts.
        const QImage tall = render(60, nullptr);
        auto inkBelow = [&tall](int height) {
            // Scans from one device row below the shorter box's bottom edge down to the tall box's
            // bottom at report pixel 80. Any pixel with a gray value under 128 counts as ink.
            const double scale = Dpi / ReportPage::PixelsPerInch;
            for (int y = qCeil((20 + height) * scale) + 1; y < 80 * scale; ++y)
                for (int x = 0; x < tall.width(); ++x)
                    if (qGray(tall.pixel(x, y)) < 128)
                        return true;
            return false;
        };
        QSet<bool> seen;
        // The heights from 12 to 30 must produce both cut and uncut outcomes, as the check on seen
        // requires.
        for (int height = 12; height <= 30; ++height) {
            QList<ReportRenderer::Cut> cuts;
            render(height, &cuts);
            QVERIFY2(cuts.isEmpty() != inkBelow(height), qPrintable(QString::number(height)));
            seen << cuts.isEmpty();
        }
        QCOMPARE(seen.size(), 2); // heights on both sides of the line
    }

    // A value that repeats is drawn on each page, a value too long is cut at its item's edge
    // and said once for its waybill, and the pages after it are as before.
    void repeatedAndCutValues() {
        TestData data;
        data.openDatabase();
        QTemporaryDir out;
        MemDataSet records;
        // The condition 1=2 returns no rows, giving an empty set with the Bills columns.
        records.createFromQuery(Database::instance()->connection(), "select * from Bills where 1=2");
        const QString longName = QStringLiteral(
            "这是一个非常非常非常非常非常非常非常非常长的名字再加一些再加一些再加一些再加一些再加一些");
        // Only the third record, index 2, holds the over-long name.
        for (const QString& name :
             {QStringLiteral("SHORT"), QStringLiteral("SHORT"), longName, QStringLiteral("SHORT")}) {
            records.append();
            records.setValue("R_Man", name);
        }
        records.post();
        ReportPage page;
        page.widthMm = 60;
        page.heightMm = 30;
        page.dataSet = &records;
        ReportObject name;
        name.name = "memo_S01_R_Man";
        name.dataField = "R_Man";
        name.bounds = QRect(20, 20, 100, 24);
        page.objects.append(name);
        const QString pdf = out.filePath("cut.pdf");
        QList<ReportRenderer::Cut> cuts;
        QVERIFY(ReportRenderer::writePdf(page, pdf, {}, &cuts));
        QCOMPARE(cuts.size(), 1);
        // Cut record numbers start at zero, so 2 is the long third record.
        QCOMPARE(cuts[0].record, 2);
        QCOMPARE(cuts[0].field, QStringLiteral("R_Man"));
        const auto words = PdfProbe::words(pdf);
        // The pages before and after the cut one still show SHORT at the item's corner.
        for (int p : {0, 1, 3})
            expectAt(words, "SHORT", QPoint(20, 20), p);
        const QImage cut(PdfProbe::renderPng(pdf, 2, 96, out.filePath("cut")));
        QVERIFY(!cut.isNull());
        // The 96 dpi raster is compared directly with report pixels, with a one pixel margin
        // around the item.
        const QRect item = name.bounds.adjusted(-1, -1, 1, 1);
        int inside = 0;
        for (int y = 0; y < cut.height(); ++y)
            for (int x = 0; x < cut.width(); ++x) {
                // A gray value under 200 counts as ink, a looser line than the 128 used in
                // onlyTextCutOffIsCut.
                const bool ink = qGray(cut.pixel(x, y)) < 200;
                QVERIFY2(!ink || item.contains(x, y), qPrintable(QString("ink at %1,%2").arg(x).arg(y)));
                inside += ink ? 1 : 0;
            }
        // More than 50 ink pixels inside the box show that the cut text is still drawn, not
        // dropped.
        QVERIFY(inside > 50);
    }

    void barcodeDecodes() {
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
        QVERIFY(ReportRenderer::writePdf(page, pdf));
        // The page is rasterized at 300 dpi for zbarimg, which must be on the path; --raw prints
        // only the decoded data.
        const QString png = PdfProbe::renderPng(pdf, 0, 300, out.filePath("bar"));
        QProcess zbar;
        zbar.start("zbarimg", {"--quiet", "--raw", png});
        // The test fails if zbarimg takes longer than 30 seconds.
        QVERIFY(zbar.waitForFinished(30000));
        QCOMPARE(QString::fromUtf8(zbar.readAllStandardOutput()).trimmed(), QStringLiteral("SF1234567890"));
        QVERIFY(PdfProbe::find(PdfProbe::words(pdf), "SF1234567890").page == 0); // the text below the bars
    }
};

QTEST_MAIN(TestReport)
#include "tst_report.moc"
