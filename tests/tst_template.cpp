/*
 * Tests WaybillTemplate, the object that loads, edits, saves, exports and imports a row of the
 * Model table along with its picture and item settings text. Helpers write Model rows directly, so
 * that loading can be checked field by field. Saved templates are read back through a second
 * WaybillTemplate on the same connection. Paper-size checks follow one template through saving,
 * composing a report, exporting and importing. Each case opens its own TestData database.
 */
#include "AppError.h"
#include "Database.h"
#include "ItemSettingsText.h"
#include "PgCluster.h"
#include "ReportComposer.h"
#include "SampleTemplate.h"
#include "TestData.h"
#include "TextEncoding.h"
#include "WaybillTemplate.h"

#include <QBuffer>
#include <QImage>
#include <QTest>

namespace {

// Encodes a plain w×h image as JPEG in memory at quality 80, which gives real picture bytes of a
// known size.
QByteArray jpegBytes(int w, int h) {
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 80);
    return bytes;
}

// The default image is a null QVariant of byte-array type, so MDIMG is bound as NULL. The name
// holds an apostrophe, which checks that values are bound rather than pasted into SQL text. The
// new row's ID is found as max(ID).
int addRow(const QVariant& mdset, const QVariant& img = QVariant(QMetaType(QMetaType::QByteArray))) {
    Database::instance()->exec(
        "insert into Model (MDName, MDDesc, MDWidth, MDHeight, MDLeftNum, MDTopNum, FontSize, MDIMG, MDSET) "
        "values (?, ?, ?, ?, ?, ?, ?, ?, ?)",
        {"中通 O'Neil", "desc", 23.5, 12.7, -2, 3, 10, img, mdset});
    return Database::instance()->scalar("select max(ID) from Model").toInt();
}

// Builds one item whose section is S01_ followed by the key, with fixed font and colour values, so
// a saved template can be compared with ItemSettingsText::write output.
ItemSettings entry(const QString& key, int left) {
    ItemSettings it;
    it.section = "S01_" + key;
    it.fieldName = key;
    it.left = left;
    it.fontName = "Arial";
    it.fontSize = 12;
    it.fontColor = 16711680;
    it.color = -16777211;
    return it;
}

} // namespace

class TestTemplate : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void loadsRow() {
        TestData data;
        data.openDatabase();
        const QByteArray jpeg = jpegBytes(40, 30);
        // The settings text holds one section, so one item is expected back.
        const int id = addRow(QString("[S01_R_Man]\r\nFieldName=R_Man\r\n"), jpeg);
        WaybillTemplate t(id, Database::instance()->connection());
        QVERIFY(t.hasRow());
        QCOMPARE(t.templateName, QStringLiteral("中通 O'Neil"));
        QCOMPARE(t.templateDesc, QStringLiteral("desc"));
        QCOMPARE(t.pageWidthCm, 23.5);
        QCOMPARE(t.pageHeightCm, 12.7);
        QCOMPARE(t.offsetLeftMm, -2);
        QCOMPARE(t.offsetTopMm, 3);
        QCOMPARE(int(t.fontSize), 10);
        QCOMPARE(t.pictureData, jpeg);
        QCOMPARE(t.picture.size(), QSize(40, 30));
        QCOMPARE(t.readItemSettings().size(), 1);
    }

    // The id 0 means no template, -1 a new one, and 9999 a missing row. Only a new template reads
    // DefaultSet.ini, which yields 2 items.
    void defaultsWithoutRow_data() {
        QTest::addColumn<int>("templateId");
        QTest::addColumn<bool>("starterFile");
        QTest::addColumn<int>("items");
        QTest::newRow("no template") << 0 << true << 0;
        QTest::newRow("new, no starter file") << -1 << false << 0;
        QTest::newRow("new, starter file") << -1 << true << 2;
        QTest::newRow("unknown id") << 9999 << true << 0;
    }
    void defaultsWithoutRow() {
        QFETCH(int, templateId);
        QFETCH(bool, starterFile);
        QFETCH(int, items);
        TestData data;
        data.openDatabase();
        if (starterFile)
            data.writeFile("DefaultSet.ini",
                           TextEncoding::encodeGb18030(
                               "[S01_R_Man]\r\nFieldName=R_Man\r\n[S01_Label]\r\nType=L\r\nText=寄\r\n"));
        WaybillTemplate t(templateId, Database::instance()->connection());
        QVERIFY(!t.hasRow());
        // Without a row the defaults are a 20 × 15 cm page, font size 12, no name, zero offsets
        // and no picture.
        QCOMPARE(t.pageWidthCm, 20.0);
        QCOMPARE(t.pageHeightCm, 15.0);
        QCOMPARE(int(t.fontSize), 12);
        QCOMPARE(t.templateName, QString());
        QCOMPARE(t.offsetLeftMm + t.offsetTopMm, 0);
        QVERIFY(t.picture.isNull());
        const auto settings = t.readItemSettings();
        QCOMPARE(settings.size(), items);
        if (items)
            QCOMPARE(settings[1].text, QStringLiteral("寄"));
    }

    void badPictureLoadsWithoutIt() {
        TestData data;
        data.openDatabase();
        // The bytes are not a JPEG, so both picture and pictureData end up empty while the other
        // fields still load.
        const int id =
            addRow(QVariant(QMetaType(QMetaType::QString)), QByteArray("GIF89a not a jpeg at all"));
        WaybillTemplate t(id, Database::instance()->connection());
        QVERIFY(t.picture.isNull());
        QVERIFY(t.pictureData.isEmpty());
        QCOMPARE(t.templateName, QStringLiteral("中通 O'Neil"));
        QVERIFY(t.readItemSettings().isEmpty()); // null settings text: no items
    }

    void legacyGbkSettingsInRow() {
        // The case is skipped when PgCluster::selected() is true, since the GBK bytes are only
        // written to the local database.
        if (PgCluster::selected())
            QSKIP("a shared database holds UTF-8 text only; GBK rows arrive by migration (tst_shared)");
        TestData data;
        data.openDatabase();
        const QByteArray gbk = TextEncoding::encodeGb18030("[S01_Label]\r\nType=L\r\nText=代收货款\r\n");
        const int id = addRow(gbk);
        WaybillTemplate t(id, Database::instance()->connection());
        const auto items = t.readItemSettings();
        QCOMPARE(items.size(), 1);
        QCOMPARE(items[0].text, QStringLiteral("代收货款"));
    }

    void newTemplateSavesAsOneRow() {
        TestData data;
        data.openDatabase();
        const int before = Database::instance()->scalar("select count(*) from Model").toInt();
        WaybillTemplate t(-1, Database::instance()->connection());
        t.templateName = "韵达";
        t.pageWidthCm = 21.0;
        t.offsetLeftMm = -4;
        const QByteArray jpeg = jpegBytes(21, 15);
        // setPictureData returns whether the bytes decoded, and a refused call keeps the earlier
        // picture.
        QVERIFY(t.setPictureData(jpeg));
        QVERIFY(!t.setPictureData("junk")); // refused, the picture stays
        QCOMPARE(t.pictureData, jpeg);
        t.setItems({entry("R_Man", 10), entry("R_A", 20)});
        t.saveToTemplate();
        t.templateDesc = "second save";
        t.removeItem(t.items().last());
        t.saveToTemplate();
        // Saving twice adds one row, not two. templateId stays -1 while rowId() gives the row that
        // was written.
        QCOMPARE(t.templateId, -1);
        QCOMPARE(Database::instance()->scalar("select count(*) from Model").toInt(), before + 1);

        WaybillTemplate back(t.rowId(), Database::instance()->connection());
        QCOMPARE(back.templateName, QStringLiteral("韵达"));
        QCOMPARE(back.templateDesc, QStringLiteral("second save"));
        QCOMPARE(back.pageWidthCm, 21.0);
        QCOMPARE(back.offsetLeftMm, -4);
        QCOMPARE(back.pictureData, jpeg); // stored byte for byte
        // After the last item is removed only R_Man is left, so the stored text must match writing
        // that single entry.
        QCOMPARE(back.settingsText(), ItemSettingsText::write({entry("R_Man", 10)}));

        // clearPicture and savePicture write NULL to MDIMG of the saved row.
        back.clearPicture();
        back.savePicture();
        QVERIFY(Database::instance()->scalar("select MDIMG from Model where ID=?", {t.rowId()}).isNull());
    }

    void deleteModel() {
        TestData data;
        data.openDatabase();
        const int id = addRow(QString());
        const int rows = Database::instance()->scalar("select count(*) from Model").toInt();
        // Ids 0 and -1 have no row, so deleting them must leave the row count unchanged.
        WaybillTemplate(0, Database::instance()->connection()).deleteTemplate();
        WaybillTemplate(-1, Database::instance()->connection()).deleteTemplate();
        QCOMPARE(Database::instance()->scalar("select count(*) from Model").toInt(), rows);
        WaybillTemplate(id, Database::instance()->connection()).deleteTemplate();
        QCOMPARE(Database::instance()->scalar("select count(*) from Model").toInt(), rows - 1);
    }

    void sampleTemplateIsUsable() {
        TestData data;
        data.openDatabase();
        const int id = Database::instance()
                           ->scalar("select ID from Model where MDName=?", {SampleTemplate::Name})
                           .toInt();
        WaybillTemplate t(id, Database::instance()->connection());
        // The sample picture has the page size in pixels, and each item must fit inside it.
        QCOMPARE(t.picture.size(), QSize(WaybillTemplate::cmToPixels(t.pageWidthCm),
                                         WaybillTemplate::cmToPixels(t.pageHeightCm)));
        const auto items = t.readItemSettings();
        QStringList keys;
        for (const auto& it : items) {
            keys << it.fieldName;
            QVERIFY(it.left + it.width <= t.picture.width());
            QVERIFY(it.top + it.height <= t.picture.height());
        }
        for (const char* key :
             {"S_Man", "S_Tel", "S_A", "R_Man", "R_Tel", "R_A", "IT_Name", "BillNo", "CK01"})
            QVERIFY2(keys.contains(QLatin1String(key)), key);
    }

    // Paper outside 1-100 cm gives no usable page: refused when saved, imported or printed.
    void paperSizesAreChecked_data() {
        QTest::addColumn<double>("width");
        QTest::addColumn<double>("height");
        QTest::newRow("infinite") << qInf() << 10.0;
        QTest::newRow("not a number") << 10.0 << qQNaN();
        QTest::newRow("negative") << -5.0 << 10.0;
        QTest::newRow("zero") << 0.0 << 10.0;
        QTest::newRow("beyond PDF limits") << 10.0 << 100000.0;
        QTest::newRow("just under 1 cm") << 0.99 << 10.0;
    }
    // saveToTemplate and compose both throw for these sizes. exportTemplate still writes the file,
    // and importing it into an empty Model table must throw and leave no row.
    void paperSizesAreChecked() {
        QFETCH(double, width);
        QFETCH(double, height);
        TestData data;
        data.openDatabase();
        const int id = TestData::addTemplate("坏纸", "[S01_R_Man]\r\nFieldName=R_Man\r\n", width, height);
        WaybillTemplate model(id, Database::instance()->connection());
        QVERIFY_THROWS_EXCEPTION(AppError, model.saveToTemplate());
        QVERIFY_THROWS_EXCEPTION(AppError, ReportComposer::compose(model, {}, nullptr));
        model.exportTemplate(data.path("bad.dat"));
        Database::instance()->exec("delete from Model");
        WaybillTemplate any(0, Database::instance()->connection());
        QVERIFY_THROWS_EXCEPTION(AppError, any.importTemplate(data.path("bad.dat"), {}));
        QCOMPARE(Database::instance()->scalar("select count(*) from Model").toInt(), 0);
    }

    void paperSizeLimitsAreUsable() {
        // Both limits, 1 cm and 100 cm, are inside the accepted range, as is an ordinary 23 × 12.7
        // cm page.
        QVERIFY(WaybillTemplate::paperSizeProblem(1.0, 100.0).isEmpty());
        QVERIFY(WaybillTemplate::paperSizeProblem(23.0, 12.7).isEmpty());
    }
};

QTEST_MAIN(TestTemplate)
#include "tst_template.moc"
