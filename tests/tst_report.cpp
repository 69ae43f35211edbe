#include "EntrySurface.h"
#include "FieldEdit.h"
#include "ItemLabel.h"
#include "ItemSettingsText.h"
#include "PdfProbe.h"
#include "ReportComposer.h"
#include "ReportRenderer.h"
#include "SampleTemplate.h"
#include "ScriptedSeam.h"
#include "ShownWaybill.h"
#include "TemplateItem.h"
#include "TestData.h"

#include <QCheckBox>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {

constexpr double PtPerPx = 72.0 / 96.0;

// Each word of a value must start at its object's left edge (plus the text gap) and lie
// within its object vertically (where a value is on the page more than once, one of them).
void expectAt(const QList<PdfWord>& words, const QString& text, QPoint reportPx, int page = 0) {
    const double left = reportPx.x() * PtPerPx;
    const double top = reportPx.y() * PtPerPx;
    QStringList seen;
    for (const PdfWord& w : words) {
        if (w.page != page || w.text != text)
            continue;
        if (w.box.left() >= left && w.box.left() <= left + 3 && w.box.top() >= top && w.box.top() <= top + 8)
            return;
        seen << QString("(%1, %2)").arg(w.box.left()).arg(w.box.top());
    }
    QFAIL(qPrintable(QString("%1 not at (%2, %3) pt on page %4; seen at %5")
                         .arg(text)
                         .arg(left)
                         .arg(top)
                         .arg(page)
                         .arg(seen.join(' '))));
}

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
        ShownWaybill w;
        const int id = TestData::addTemplate("t", settingsWithLabel(100, 50));
        Database::instance()->exec("update Model set MDLeftNum=2, MDTopNum=-3 where ID=?", {id});
        w.load(id, "t");
        w.doc.newEmpty();
        w.control<QCheckBox>("S01_CK02")->setChecked(true);
        const ReportPage page = w.compose();
        QCOMPARE(page.name, QStringLiteral("DefaultPage"));
        QCOMPARE(QSizeF(page.widthMm, page.heightMm), QSizeF(200, 150));
        QStringList names;
        for (const auto& o : page.objects)
            names << o.name;
        QCOMPARE(names, QStringList({"BackPicture", "memo_S01_Label", "memo_S01_R_Man", "memo_S01_CK02",
                                     "memo_S01_CD01"}));
        QVERIFY(!page.find("BackPicture")->printable && page.find("BackPicture")->alignClient);
        QCOMPARE(page.find("memo_S01_Label")->bounds, QRect(108, 39, 120, 30)); // dx 8, dy -11
        const ReportObject* tick = page.find("memo_S01_CK02");
        QCOMPARE(tick->bounds, QRect(188 + 8, 290 - 11, 24, 24));
        QCOMPARE(tick->font.pointSize, 16.0);
        QCOMPARE(w.doc.record().text("CK02"), QStringLiteral("√"));
        QCOMPARE(w.doc.record().getState(), MemDataSet::State::Browse);
        QCOMPARE(page.find("memo_S01_CD01")->font.family, QStringLiteral("MS Sans Serif"));
        QCOMPARE(page.find("memo_S01_R_Man")->lineSpacing, 6);

        w.control<QCheckBox>("S01_CK02")->setChecked(false);
        w.compose();
        QCOMPARE(w.doc.record().text("CK02"), QString());
    }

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
        ShownWaybill w;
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
        if (!qEnvironmentVariableIsEmpty("CORVANE_KEEP_PDF"))
            QFile::copy(pdf, qEnvironmentVariable("CORVANE_KEEP_PDF"));
        const QSizeF size = PdfProbe::pageSize(pdf);
        QVERIFY(qAbs(size.width() - 230 / 25.4 * 72) < 0.5); // the template's 23 x 12.7 cm
        QVERIFY(qAbs(size.height() - 127 / 25.4 * 72) < 0.5);
        const auto words = PdfProbe::words(pdf);
        const QStringList keys{"S_Man", "R_Man", "IT_Name", "BillNo"};
        for (int i = 0; i < keys.size(); ++i) {
            QWidget* control = w.panel.findChild<QWidget*>("S01_" + keys[i]);
            QVERIFY(control);
            expectAt(words, values[i], control->pos());
        }

        // The form picture is only in the preview, never printed.
        const QImage printed(PdfProbe::renderPng(pdf, 0, 96, out.filePath("printed")));
        QCOMPARE(printed.pixelColor(440, 20), QColor(Qt::white)); // the title of the form
        const QImage preview = ReportRenderer::renderImage(page, 0, 96, false);
        QVERIFY(preview.pixelColor(440, 20) != QColor(Qt::white));
        QCOMPARE(preview.size(), QSize(869, 480)); // 230 x 127 mm at 96 dpi
    }

    void labelAtSurfacePosition() {
        TestData data;
        data.openDatabase();
        QTemporaryDir out;
        ShownWaybill w;
        w.load(TestData::addTemplate("t", settingsWithLabel(100, 50)), "t");
        w.doc.newEmpty();
        const QString pdf = out.filePath("label.pdf");
        QVERIFY(ReportRenderer::writePdf(w.compose(), pdf));
        expectAt(PdfProbe::words(pdf), "LABEL", QPoint(100, 50)); // 75 pt from the left edge
        QSizeF size = PdfProbe::pageSize(pdf);
        QVERIFY(qAbs(size.width() - 200 / 25.4 * 72) < 0.5 && qAbs(size.height() - 150 / 25.4 * 72) < 0.5);
    }

    void onePagePerRecord() {
        TestData data;
        data.openDatabase();
        QTemporaryDir out;
        ShownWaybill w;
        w.load(TestData::addTemplate("t", settingsWithLabel(10, 10)), "t");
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
            expectAt(words, names[page], QPoint(300, 200), page);
            expectAt(words, "LABEL", QPoint(10, 10), page);
            for (int other = 0; other < 3; ++other)
                if (other != page)
                    QCOMPARE(PdfProbe::find(words, names[other], page).page, -1);
        }
    }

    // The template alone composes the page the entry surface would: every object placed,
    // set and sized as its control shows it, over templates that store few or many keys.
    void templateComposesAsTheSurfaceShows_data() {
        QTest::addColumn<QString>("settings");
        QTest::newRow("sample") << QString();
        QTest::newRow("stored keys") << QStringLiteral(
            "[S01_R_Man]\r\nFieldName=R_Man\r\nLeft=10\r\nTop=20\r\nWidth=200\r\nHeight=40\r\nFont.Name="
            "宋体\r\nFont.Size=14\r\n"
            "Font.Color=255\r\nFont.IsB=Y\r\nFont.IsI=Y\r\nFont.Alignment=R\r\nAutoShrink=N\r\nRotate=90\r\n"
            "[S01_Label]\r\nType=L\r\nText=固定\r\nLeft=300\r\nTop=20\r\nWidth=100\r\nHeight=30\r\nFont.IsU="
            "Y\r\nFont.Alignment=C\r\n"
            "[S01_CK03]\r\nType=C\r\nFieldName=CK03\r\nLeft=50\r\nTop=200\r\nWidth=13\r\nHeight=13\r\nFont."
            "Size=30\r\n"
            "[S01_NOPE]\r\nFieldName=NOPE\r\nLeft=5\r\nTop=5\r\nWidth=50\r\nHeight=20\r\n"
            "[S01_BillNo]\r\nFieldName=BillNo\r\nDataType=2\r\nBarKind=CODE128\r\nBarShowText=Y\r\nLeft="
            "10\r\nTop=300\r\nWidth=300\r\nHeight=60\r\n"
            "[S01_Image]\r\nType=I\r\nLeft=400\r\nTop=300\r\nWidth=40\r\nHeight=40\r\n"
            "[S01_Odd]\r\nType=X\r\nLeft=1\r\nTop=1\r\n");
    }
    void templateComposesAsTheSurfaceShows() {
        QFETCH(QString, settings);
        TestData data;
        data.openDatabase();
        ScriptedSeam seam; // the warning about the unknown field
        const int id = settings.isEmpty()
                           ? Database::instance()
                                 ->scalar("select ID from Model where MDName=?", {SampleTemplate::Name})
                                 .toInt()
                           : TestData::addTemplate("t", settings);
        Database::instance()->exec("update Model set FontSize=11 where ID=?", {id});
        ShownWaybill w;
        w.load(id, "t");
        w.doc.newEmpty();
        // Each item as its widget shows it.
        QList<ItemSettings> shown;
        for (const TemplateItem* item : w.model().items()) {
            QWidget* control = w.view.widgetOf(item);
            ItemSettings s = item->settings();
            s.left = control->x();
            s.top = control->y();
            s.width = control->width();
            s.height = control->height();
            s.fontName = EntrySurface::fontNameOf(control);
            s.fontSize = control->font().pointSize();
            s.fontColor = EntrySurface::fontColorOf(control);
            s.bold = control->font().bold();
            s.italic = control->font().italic();
            s.underline = control->font().underline();
            s.alignment = QStringLiteral("L");
            if (auto* edit = qobject_cast<FieldEdit*>(control)) {
                s.fontSize = edit->itemPointSize();
                s.alignment = ItemSettingsText::letterOf(edit->fieldAlignment());
                if (!edit->isBound())
                    s.fieldName.clear();
            } else if (auto* label = qobject_cast<ItemLabel*>(control)) {
                s.alignment = ItemSettingsText::letterOf(label->alignment());
            }
            shown << s;
        }
        const ReportPage surface = ReportComposer::compose(w.model(), shown, &w.doc.record());
        const ReportPage model = w.doc.compose();
        QCOMPARE(model.objects.size(), surface.objects.size());
        QCOMPARE(QSizeF(model.widthMm, model.heightMm), QSizeF(surface.widthMm, surface.heightMm));
        for (qsizetype i = 0; i < model.objects.size(); ++i) {
            const ReportObject& a = model.objects[i];
            const ReportObject& b = surface.objects[i];
            const QString where = b.name;
            QVERIFY2(a.kind == b.kind && a.bounds == b.bounds && a.rotate == b.rotate, qPrintable(where));
            QVERIFY2(a.dataField == b.dataField && a.text == b.text && a.alignment == b.alignment,
                     qPrintable(where));
            QVERIFY2(a.font.family == b.font.family && a.font.pointSize == b.font.pointSize,
                     qPrintable(where + " " + a.font.family + "/" + b.font.family));
            QVERIFY2(a.font.color == b.font.color,
                     qPrintable(where + " " + a.font.color.name() + "/" + b.font.color.name()));
            QVERIFY2(a.font.bold == b.font.bold && a.font.italic == b.font.italic &&
                         a.font.underline == b.font.underline,
                     qPrintable(where));
            QVERIFY2(a.autoShrink == b.autoShrink && a.barKind == b.barKind && a.showText == b.showText,
                     qPrintable(where));
        }
    }

    // A batch prints on each waybill the copy, number and fixed-text values the entry
    // surface shows for that record, whether the number item is an entry field or a
    // fixed-text item.
    void batchPrintsWhatTheSurfaceShows_data() {
        QTest::addColumn<QString>("numberItem");
        QTest::newRow("number in an entry field")
            << QStringLiteral("[S01_BillNo]\r\nFieldName=BillNo\r\nDataType=2\r\nLeft=20\r\nTop=20\r\nWidth="
                              "200\r\nHeight=30\r\n");
        QTest::newRow("number in a fixed-text item") << QStringLiteral(
            "[S01_Label]\r\nType=L\r\nDataType=2\r\nLeft=20\r\nTop=20\r\nWidth=200\r\nHeight=30\r\n");
    }
    void batchPrintsWhatTheSurfaceShows() {
        QFETCH(QString, numberItem);
        TestData data;
        data.openDatabase();
        QTemporaryDir out;
        TestData::addCodes({"NUM-1", "NUM-2", "NUM-3", "NUM-4"});
        ShownWaybill w;
        w.load(
            TestData::addTemplate(
                "t", numberItem +
                         "[S01_R_Man]\r\nFieldName=R_Man\r\nLeft=20\r\nTop=80\r\nWidth=200\r\nHeight=30\r\n"
                         "[S01_OT01]\r\nFieldName=OT01\r\nDataType=1\r\nFieldCopy=R_Man\r\nLeft=20\r\nTop="
                         "140\r\nWidth=200\r\nHeight=30\r\n"
                         "[S02_Label]\r\nType=L\r\nDataType=1\r\nFieldCopy=R_Mobile\r\nLeft=20\r\nTop="
                         "200\r\nWidth=200\r\nHeight=30\r\n"
                         "[S01_IT_Name]\r\nFieldName=IT_Name\r\nDataType=3\r\nText=FIXEDENTRY\r\nLeft="
                         "300\r\nTop=20\r\nWidth=200\r\nHeight=30\r\n"
                         "[S03_Label]\r\nType=L\r\nText=FIXEDLABEL\r\nLeft=300\r\nTop=80\r\nWidth="
                         "200\r\nHeight=30\r\n"),
            "t");
        w.doc.newEmpty();
        MemDataSet records;
        w.batch(records, 3, [](MemDataSet& r, int row) {
            r.setValue("R_Man", QStringLiteral("MAN%1").arg(row));
            r.setValue("R_Mobile", QStringLiteral("1380000000%1").arg(row));
        });
        QVERIFY(w.doc.fillBatch(records));
        const ReportPage page = w.compose();
        const QString pdf = out.filePath("batch.pdf");
        QVERIFY(ReportRenderer::writePdf(page, pdf));
        const auto words = PdfProbe::words(pdf);
        for (int r = 0; r < 3; ++r) {
            w.doc.record().setCurrentRow(r);
            QStringList onScreen;
            for (const ReportObject& o : page.objects) {
                if (o.item < 0 || o.kind == ReportObject::Kind::Picture)
                    continue;
                QWidget* control = w.view.widgetOf(w.model().items()[o.item]);
                const QString shown = qobject_cast<FieldEdit*>(control)
                                          ? qobject_cast<FieldEdit*>(control)->toPlainText()
                                          : qobject_cast<ItemLabel*>(control)->text();
                QCOMPARE(page.textOf(o, r), shown);
                onScreen << shown;
                expectAt(words, shown, o.bounds.topLeft(), r);
            }
            const QString man = QStringLiteral("MAN%1").arg(r);
            QCOMPARE(onScreen,
                     QStringList({QStringLiteral("NUM-%1").arg(r + 1), man, man,
                                  QStringLiteral("1380000000%1").arg(r), "FIXEDENTRY", "FIXEDLABEL"}));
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
        constexpr double Dpi = 600;
        auto render = [&page](int height, QList<ReportRenderer::Cut>* cuts) {
            page.objects[0].bounds = QRect(20, 20, 160, height);
            QImage image(QSize(60 / 25.4 * Dpi, 30 / 25.4 * Dpi), QImage::Format_RGB32);
            image.setDotsPerMeterX(qRound(Dpi / 0.0254));
            image.setDotsPerMeterY(qRound(Dpi / 0.0254));
            image.fill(Qt::white);
            QPainter painter(&image);
            ReportRenderer::paintPage(painter, page, 0, Dpi, true, cuts);
            return image;
        };
        const QImage tall = render(60, nullptr);
        auto inkBelow = [&tall](int height) {
            const double scale = Dpi / ReportPage::PixelsPerInch;
            for (int y = qCeil((20 + height) * scale) + 1; y < 80 * scale; ++y)
                for (int x = 0; x < tall.width(); ++x)
                    if (qGray(tall.pixel(x, y)) < 128)
                        return true;
            return false;
        };
        QSet<bool> seen;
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
        records.createFromQuery(Database::instance()->connection(), "select * from Bills where 1=2");
        const QString longName = QStringLiteral(
            "这是一个非常非常非常非常非常非常非常非常长的名字再加一些再加一些再加一些再加一些再加一些");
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
        QCOMPARE(cuts[0].record, 2);
        QCOMPARE(cuts[0].field, QStringLiteral("R_Man"));
        const auto words = PdfProbe::words(pdf);
        for (int p : {0, 1, 3})
            expectAt(words, "SHORT", QPoint(20, 20), p);
        const QImage cut(PdfProbe::renderPng(pdf, 2, 96, out.filePath("cut")));
        QVERIFY(!cut.isNull());
        const QRect item = name.bounds.adjusted(-1, -1, 1, 1);
        int inside = 0;
        for (int y = 0; y < cut.height(); ++y)
            for (int x = 0; x < cut.width(); ++x) {
                const bool ink = qGray(cut.pixel(x, y)) < 200;
                QVERIFY2(!ink || item.contains(x, y), qPrintable(QString("ink at %1,%2").arg(x).arg(y)));
                inside += ink ? 1 : 0;
            }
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
        const QString png = PdfProbe::renderPng(pdf, 0, 300, out.filePath("bar"));
        QProcess zbar;
        zbar.start("zbarimg", {"--quiet", "--raw", png});
        QVERIFY(zbar.waitForFinished(30000));
        QCOMPARE(QString::fromUtf8(zbar.readAllStandardOutput()).trimmed(), QStringLiteral("SF1234567890"));
        QVERIFY(PdfProbe::find(PdfProbe::words(pdf), "SF1234567890").page == 0); // the text below the bars
    }
};

QTEST_MAIN(TestReport)
#include "tst_report.moc"
