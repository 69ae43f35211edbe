/*
 * Checks that what the entry surface shows is what gets composed and printed. The first test
 * rebuilds each item's settings from its on-screen widget, composes a page from those through
 * ReportComposer and compares it object by object with the page the document composes from the
 * template alone. The second fills a three-record batch, composes and writes a PDF, then, for each
 * row, compares each text object's page text and PDF placement with the text its widget shows.
 * Each test opens its own database through TestData.
 */
#include "Database.h"
#include "EntrySurface.h"
#include "FieldEdit.h"
#include "ItemLabel.h"
#include "ItemSettingsText.h"
#include "PdfExpect.h"
#include "ReportComposer.h"
#include "ReportRenderer.h"
#include "SampleTemplate.h"
#include "ScriptedSeam.h"
#include "ShownWaybill.h"
#include "TemplateItem.h"
#include "TestData.h"

#include <QTemporaryDir>
#include <QTest>

// What the entry view shows is what is printed.
class TestShownPrint : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The template alone composes the page the entry surface would: every object placed,
    // set and sized as its control shows it, over templates that store few or many keys.
    void templateComposesAsTheSurfaceShows_data() {
        QTest::addColumn<QString>("settings");
        // An empty settings string selects the sample template already in the database instead of
        // adding a new one.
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
        // Runs before load so the loaded model sees a template-level font size of 11 for items
        // that store no Font.Size of their own.
        Database::instance()->exec("update Model set FontSize=11 where ID=?", {id});
        ShownWaybill w;
        w.load(id, "t");
        // Gives the document an empty current record, which both compose paths read.
        w.doc.newEmpty();
        // Each item as its widget shows it.
        QList<ItemSettings> shown;
        for (const TemplateItem* item : w.model().items()) {
            QWidget* control = w.view.widgetOf(item);
            ItemSettings s = item->settings();
            // Geometry comes from the widget as laid out rather than from the stored keys, so any
            // layout difference on screen shows up in the comparison.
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
            // Controls that are neither FieldEdit nor ItemLabel are taken as left-aligned.
            s.alignment = QStringLiteral("L");
            if (auto* edit = qobject_cast<FieldEdit*>(control)) {
                // For entry fields the item's point size replaces the widget font size read above.
                s.fontSize = edit->itemPointSize();
                s.alignment = ItemSettingsText::letterOf(edit->fieldAlignment());
                // An unbound edit, such as the unknown NOPE field, is composed with no data field.
                if (!edit->isBound())
                    s.fieldName.clear();
            } else if (auto* label = qobject_cast<ItemLabel*>(control)) {
                s.alignment = ItemSettingsText::letterOf(label->alignment());
            }
            shown << s;
        }
        // Composed against the same record as the document, so only the settings differ between
        // the two pages.
        const ReportPage surface = ReportComposer::compose(w.model(), shown, &w.doc.record());
        const ReportPage model = w.doc.compose();
        // Counts are checked first so that pairing objects by index below stays in range.
        QCOMPARE(model.objects.size(), surface.objects.size());
        QCOMPARE(QSizeF(model.widthMm, model.heightMm), QSizeF(surface.widthMm, surface.heightMm));
        for (qsizetype i = 0; i < model.objects.size(); ++i) {
            const ReportObject& a = model.objects[i];
            const ReportObject& b = surface.objects[i];
            // Failure messages carry the surface object's name so a mismatch points at its item.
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
        // Both rows store DataType=2 on the number item, once on an entry field and once on a
        // fixed-text item.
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
        // Four codes for three records, so each row should draw the next one: NUM-1 to NUM-3.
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
        // The callback fills rows 0 to 2; row 1, for example, gets MAN1 and 13800000001.
        w.batch(records, 3, [](MemDataSet& r, int row) {
            r.setValue("R_Man", QStringLiteral("MAN%1").arg(row));
            r.setValue("R_Mobile", QStringLiteral("1380000000%1").arg(row));
        });
        // The batch must fill before composing, or the page has no rows to print.
        QVERIFY(w.doc.fillBatch(records));
        const ReportPage page = w.compose();
        const QString pdf = out.filePath("batch.pdf");
        QVERIFY(ReportRenderer::writePdf(page, pdf));
        const auto words = PdfProbe::words(pdf);
        for (int r = 0; r < 3; ++r) {
            // The controls are read only after moving to row r, so they reflect that record.
            w.doc.record().setCurrentRow(r);
            QStringList onScreen;
            for (const ReportObject& o : page.objects) {
                // Objects tied to no item, and pictures, have no text to compare.
                if (o.item < 0 || o.kind == ReportObject::Kind::Picture)
                    continue;
                QWidget* control = w.view.widgetOf(w.model().items()[o.item]);
                // Any control that is not a FieldEdit is read as an ItemLabel.
                const QString shown = qobject_cast<FieldEdit*>(control)
                                          ? qobject_cast<FieldEdit*>(control)->toPlainText()
                                          : qobject_cast<ItemLabel*>(control)->text();
                QCOMPARE(page.textOf(o, r), shown);
                onScreen << shown;
                // Looks for the shown text among the PDF words at the object's top-left on the
                // page for row r.
                expectAt(words, shown, o.bounds.topLeft(), r);
            }
            const QString man = QStringLiteral("MAN%1").arg(r);
            // Order follows the page objects: number, R_Man, OT01 copying R_Man, the label copying
            // R_Mobile, then both fixed texts; row 0 expects NUM-1, MAN0, MAN0, 13800000000,
            // FIXEDENTRY, FIXEDLABEL.
            QCOMPARE(onScreen,
                     QStringList({QStringLiteral("NUM-%1").arg(r + 1), man, man,
                                  QStringLiteral("1380000000%1").arg(r), "FIXEDENTRY", "FIXEDLABEL"}));
        }
    }
};

// Generates main, which runs each private slot once per row of its data function.
QTEST_MAIN(TestShownPrint)
#include "tst_shownprint.moc"
