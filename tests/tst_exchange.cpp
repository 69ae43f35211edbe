/*
 * Exports a Model row to an XML data-packet file and imports it back. It checks the exact bytes
 * written for the Windows program, a round trip into a fresh database, and stored fixture files.
 * It also covers damaged files, GBK that happens to be valid UTF-8, the size limit, the rename
 * loop when a name is taken, and the designer's export rules. addFullTemplate inserts a row with a
 * real JPEG and settings, and row() reads the same nine columns back, so whole rows can be
 * compared. answerRenames answers the modal rename dialog from a timer. ScriptedSeam collects the
 * messages shown and supplies the file names picked.
 */
#include "AppError.h"
#include "Database.h"
#include "MainWindow.h"
#include "RenameTemplateDialog.h"
#include "ScriptedSeam.h"
#include "StockLabels.h"
#include "TemplateDesigner.h"
#include "TemplatePacket.h"
#include "TestData.h"
#include "TextEncoding.h"
#include "WaybillTemplate.h"

#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QComboBox>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QTest>
#include <QTimer>

namespace {
// Joins the compile-time CORVANE_FIXTURES directory with a file name.
QString fixture(const char* name) {
    return QStringLiteral(CORVANE_FIXTURES "/") + QLatin1String(name);
}

// A real 30x20 JPEG, so MDIMG holds picture bytes that decode; an import checks this, as the
// "picture that is not one" case shows.
QByteArray jpeg() {
    QImage image(30, 20, QImage::Format_RGB32);
    image.fill(Qt::darkGreen);
    QByteArray bytes;
    QBuffer b(&bytes);
    b.open(QIODevice::WriteOnly);
    image.save(&b, "JPEG");
    return bytes;
}

// The label text holds &, quotes and <>, so the export must escape them inside an XML attribute.
const QString Settings =
    "[S01_R_Man]\r\nWidth=120\r\nHeight=24\r\nTop=50\r\nLeft=100\r\nFieldName=R_Man\r\n\r\n"
    "[S01_Label]\r\nType=L\r\nText=代收&货款 \"<>\"\r\n\r\n";

// Fills every column the export writes, with fixed numbers (23.5 wide, offset -2, font 11) that
// later checks look for.
int addFullTemplate(const QString& name) {
    Database::instance()->exec(
        "insert into Model (MDName, MDDesc, MDWidth, MDHeight, MDLeftNum, MDTopNum, FontSize, MDIMG, MDSET) "
        "values (?, ?, 23.5, 12.7, -2, 3, 11, ?, ?)",
        {name, QStringLiteral("第一行\r\n第二行"), jpeg(), Settings});
    // The new row has the largest ID.
    return Database::instance()->scalar("select max(ID) from Model").toInt();
}

// Returns the nine columns in SELECT order, or an empty list when the ID has no row.
QVariantList row(int id) {
    QSqlQuery q = Database::instance()->query(
        "select MDName, MDDesc, MDWidth, MDHeight, MDLeftNum, MDTopNum, FontSize, MDIMG, MDSET "
        "from Model where ID=?",
        {id});
    QVariantList values;
    if (q.next())
        for (int i = 0; i < 9; ++i)
            values << q.value(i);
    return values;
}

// Answers the rename dialog with the given names, one per showing; an empty name cancels.
void answerRenames(QStringList* names) {
    // Polls every 10 ms until a RenameTemplateDialog is the active modal widget. It then accepts
    // the next name and schedules itself again for the next showing. An empty or missing answer
    // rejects the dialog and stops the chain. `names` must stay alive until the import has
    // finished.
    QTimer::singleShot(10, [names] {
        auto* dialog = qobject_cast<RenameTemplateDialog*>(QApplication::activeModalWidget());
        if (!dialog) {
            answerRenames(names);
            return;
        }
        const QString answer = names->isEmpty() ? QString() : names->takeFirst();
        if (answer.isEmpty()) {
            dialog->reject();
            return;
        }
        dialog->nameBox()->setText(answer);
        dialog->acceptName();
        answerRenames(names);
    });
}
} // namespace

class TestExchange : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The export is one line of plain ASCII. Non-ASCII characters become decimal character
    // references, for example CR LF becomes &#13;&#10;. MDSET is the Base64 of the settings in
    // GB18030.
    void writtenAsTheWindowsProgramDoes() {
        TestData data;
        data.openDatabase();
        const int id = addFullTemplate("中通'快递");
        const QByteArray xml = TemplatePacket::fromTemplateRow(id).toXml();
        QVERIFY(xml.startsWith("<?xml version=\"1.0\" standalone=\"yes\"?><DATAPACKET Version=\"2.0\">"));
        QVERIFY(!xml.contains('\n'));
        for (char c : xml)
            QVERIFY(uchar(c) < 0x80); // plain ASCII
        QVERIFY(
            xml.contains("<FIELD attrname=\"ID\" fieldtype=\"i4\" readonly=\"true\" SUBTYPE=\"Autoinc\"/>"));
        QVERIFY(xml.contains("<FIELD attrname=\"MDWidth\" fieldtype=\"r8\"/>"));
        QVERIFY(xml.contains("<FIELD attrname=\"MDIMG\" fieldtype=\"bin.hex\" SUBTYPE=\"Binary\"/>"));
        QVERIFY(xml.contains("<FIELD attrname=\"MDSET\" fieldtype=\"bin.hex\" SUBTYPE=\"Text\"/>"));
        // The apostrophe in the name is written as it is, since the attribute is delimited by
        // double quotes.
        QVERIFY(xml.contains("MDName=\"&#20013;&#36890;'&#24555;&#36882;\""));
        QVERIFY(xml.contains("MDDesc=\"&#31532;&#19968;&#34892;&#13;&#10;"));
        QVERIFY(xml.contains("MDWidth=\"23.5\""));
        const QByteArray memo = TextEncoding::encodeGb18030(Settings).toBase64();
        QVERIFY(xml.contains("MDSET=\"" + memo + "\"")); // GBK bytes, as the Windows program stores them
    }

    // Exports from one database and imports into a new one. The imported row must equal the
    // original in all nine columns, picture bytes included.
    void roundTripIntoAFreshDatabase() {
        QString file;
        QVariantList original;
        // The temporary directory outlives the first TestData scope, so the file is still there
        // for the fresh database.
        QTemporaryDir keep;
        {
            TestData data;
            data.openDatabase();
            const int id = addFullTemplate("韵达快递");
            original = row(id);
            file = keep.filePath("t.dat");
            WaybillTemplate(id, Database::instance()->connection()).exportTemplate(file);
        }
        TestData fresh;
        fresh.openDatabase();
        WaybillTemplate any(0, Database::instance()->connection());
        QVERIFY(any.importTemplate(file, {}));
        const int newId =
            Database::instance()->scalar("select ID from Model where MDName=?", {"韵达快递"}).toInt();
        // The fresh database already holds the sample row and the stock labels, so the imported
        // row gets the next ID.
        QCOMPARE(newId,
                 2 + int(StockLabels::names().size())); // a new ID after the sample and the stock labels
        QCOMPARE(row(newId), original);
    }

    // Imports a stored fixture, checks every column read back, and checks that saving it unchanged
    // in the designer keeps the settings text identical.
    void windowsFixtures() {
        TestData data;
        data.openDatabase();
        WaybillTemplate any(0, Database::instance()->connection());
        QVERIFY(any.importTemplate(fixture("windows-template.dat"), {}));
        const int id =
            Database::instance()->scalar("select ID from Model where MDName=?", {"申通快递"}).toInt();
        QVERIFY(id > 0);
        WaybillTemplate t(id, Database::instance()->connection());
        QCOMPARE(t.templateDesc, QStringLiteral("申通\r\n三联"));
        QCOMPARE(t.pageWidthCm, 23.5);
        QCOMPARE(t.offsetLeftMm, -2);
        QCOMPARE(int(t.fontSize), 11);
        QCOMPARE(t.picture.size(), QSize(24, 16));
        const auto items = t.readItemSettings();
        QCOMPARE(items.size(), 2);
        QCOMPARE(items[1].text, QStringLiteral("到付"));
        // Its sections hold only some keys; saved in the designer unchanged, they stay so.
        {
            ScriptedSeam seam;
            TemplateDesigner d;
            d.openTemplate(id);
            // ScriptedSeam is scoped to the designer, so any message it raises while saving is
            // caught.
            d.saveTemplate();
        }
        QCOMPARE(WaybillTemplate(id, Database::instance()->connection()).settingsText(), t.settingsText());
        // Extra columns are dropped; attribute names in any case.
        Database::instance()->exec("delete from Model where ID=?", {id});
        // The first import was deleted just before, so this import does not clash with its name.
        QVERIFY(any.importTemplate(fixture("extra-columns.dat"), {}));
        QCOMPARE(
            Database::instance()->scalar("select FontSize from Model where MDName=?", {"申通快递"}).toInt(),
            11);
    }

    // Each row damages the stored fixture in one way, and pairs it with a substring the AppError
    // text must contain.
    void badFiles_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("message");
        QFile f(fixture("windows-template.dat"));
        f.open(QIODevice::ReadOnly);
        const QByteArray packet = f.readAll();
        // Malformed and truncated XML and non-XML input all report the file as damaged.
        QTest::newRow("malformed") << QByteArray("<DATAPACKET><METADATA><FIELDS><FIELD") << "已损坏";
        QTest::newRow("truncated") << packet.left(packet.size() / 2) << "已损坏";
        // "***" is put at the start of the MDIMG value, which makes it invalid Base64.
        QByteArray badBase64 = packet;
        badBase64.replace("MDIMG=\"", "MDIMG=\"***");
        QTest::newRow("invalid base64") << badBase64 << "无法解码";
        QByteArray notPicture = packet;
        // 7 is the length of `MDIMG="`, so `at` is the first byte of the value. The value up to
        // the closing quote is then replaced with valid Base64 of bytes that are not a JPEG.
        const qsizetype at = notPicture.indexOf("MDIMG=\"") + 7;
        notPicture.replace(at, notPicture.indexOf('"', at) - at, QByteArray("not a jpeg").toBase64());
        QTest::newRow("picture that is not one") << notPicture << "图片已损坏";
        QByteArray noRow = packet;
        // Removes everything from the first "<ROW " up to "</ROWDATA>", which leaves a packet with
        // metadata but no row.
        noRow.replace(noRow.indexOf("<ROW "), noRow.indexOf("</ROWDATA>") - noRow.indexOf("<ROW "), "");
        QTest::newRow("no row") << noRow << "没有模板";
        QTest::newRow("not xml") << QByteArray("PK\x03\x04 zip") << "已损坏";
        QByteArray farOff = packet;
        // An offset of 5000 is refused; the fixture stores -2.
        farOff.replace("MDLeftNum=\"-2\"", "MDLeftNum=\"5000\"");
        QTest::newRow("offset far off the paper") << farOff << "整体位移";
        QByteArray noFont = packet;
        // A font size of 0 is refused; the fixture stores 11.
        noFont.replace("FontSize=\"11\"", "FontSize=\"0\"");
        QTest::newRow("font size 0") << noFont << "默认字号 0";
    }
    // Every damaged file must throw AppError with the expected text. The Model row count must not
    // change, so a failed import leaves no partial row.
    void badFiles() {
        QFETCH(QByteArray, content);
        QFETCH(QString, message);
        TestData data;
        data.openDatabase();
        data.writeFile("bad.dat", content);
        const int before = Database::instance()->scalar("select count(*) from Model").toInt();
        try {
            WaybillTemplate(0, Database::instance()->connection()).importTemplate(data.path("bad.dat"), {});
            QFAIL("imported");
        } catch (const AppError& e) {
            QVERIFY2(e.text().contains(message), qPrintable(e.text()));
        }
        QCOMPARE(Database::instance()->scalar("select count(*) from Model").toInt(), before);
    }

    // GBK bytes of the Windows program that are valid UTF-8 by chance ("宅" is D5 AC) read as GBK.
    void gbkThatLooksLikeUtf8() {
        TestData data;
        data.openDatabase();
        // Plain ASCII at export, so the name can be found and patched below.
        const int id = addFullTemplate("ZHAI");
        WaybillTemplate(id, Database::instance()->connection()).exportTemplate(data.path("zhai.dat"));
        QByteArray packet = data.readFile("zhai.dat");
        QVERIFY(packet.contains("MDName=\"ZHAI\""));
        // As the Windows program writes it: GBK bytes, no declaration; the whole file is valid UTF-8.
        packet.replace("MDName=\"ZHAI\"", "MDName=\"\xD5\xAC\"");
        // Checks that the whole patched file really is valid UTF-8, so the import cannot go by
        // UTF-8 validity alone.
        QVERIFY(TextEncoding::isValidUtf8(packet));
        data.writeFile("zhai.dat", packet);
        // Empties Model, so the import meets no name clash and the only row is the imported one.
        Database::instance()->exec("delete from Model");
        QVERIFY(
            WaybillTemplate(0, Database::instance()->connection()).importTemplate(data.path("zhai.dat"), {}));
        QCOMPARE(Database::instance()->scalar("select MDName from Model").toString(), QStringLiteral("宅"));
    }

    void hugeFileRefused() {
        TestData data;
        data.openDatabase();
        QFile big(data.path("big.dat"));
        QVERIFY(big.open(QIODevice::WriteOnly));
        // resize() makes a 200 MiB file; the import must refuse it with AppError.
        QVERIFY(big.resize(200LL * 1024 * 1024)); // sparse: costs no disk
        big.close();
        QVERIFY_THROWS_EXCEPTION(
            AppError,
            WaybillTemplate(0, Database::instance()->connection()).importTemplate(data.path("big.dat"), {}));
    }

    // The exported name "源" still exists, so the import opens the rename dialog. "顺丰2" is taken,
    // the blank is refused, and "顺丰3" succeeds. The second import answers with an empty name,
    // which cancels.
    void renameLoop() {
        TestData data;
        data.openDatabase();
        ScriptedSeam seam;
        addFullTemplate("顺丰");
        addFullTemplate("顺丰2");
        const int id = addFullTemplate("源");
        WaybillTemplate(id, Database::instance()->connection())
            .exportTemplate(data.path("sf.dat")); // "源" is taken: the import must rename
        MainWindow w;
        QStringList answers{"顺丰2", "  ", "顺丰3"}; // a clash, a second clash, a blank, a free name
        seam.fileNames = {data.path("sf.dat")};
        answerRenames(&answers);
        // trigger() runs the import, with its file pick and modal dialogs, before returning, and
        // the timers answer the dialogs meanwhile.
        w.action("actImportTemplate")->trigger();
        QCOMPARE(seam.messages.last().text, QStringLiteral("导入成功"));
        QCOMPARE(Database::instance()->scalar("select count(*) from Model where MDName=?", {"顺丰3"}).toInt(),
                 1);
        // The new name is in the main window's template box.
        QVERIFY(w.templateBox()->findText("顺丰3") >= 0); // the list was loaded again
        // Cancelling adds nothing and says nothing.
        const int messages = int(seam.messages.size());
        const int count = Database::instance()->scalar("select count(*) from Model").toInt();
        // An empty answer makes answerRenames reject the dialog.
        QStringList cancel{QString()};
        seam.fileNames = {data.path("sf.dat")};
        answerRenames(&cancel);
        w.action("actImportTemplate")->trigger();
        QCOMPARE(Database::instance()->scalar("select count(*) from Model").toInt(), count);
        QCOMPARE(int(seam.messages.size()), messages);
    }

    // A template that was never saved (id -1) cannot be exported and gives a warning. A saved one
    // exports its stored row, not the name edited in the dialog.
    void designerExportRules() {
        TestData data;
        data.openDatabase();
        ScriptedSeam seam;
        TemplateDesigner d;
        d.openTemplate(-1);
        d.exportTemplate();
        QCOMPARE(seam.messages.last().text, QStringLiteral("当前模板请先保存！"));
        QCOMPARE(seam.messages.last().kind, Seam::MsgKind::Warning);
        const int id = addFullTemplate("已存");
        TemplateDesigner saved;
        saved.openTemplate(id);
        // The name box is edited but not saved, so the export must still write "已存".
        saved.templateNameBox()->setText("未保存的改名");
        seam.fileNames = {data.path("x.dat")};
        saved.exportTemplate();
        QCOMPARE(seam.messages.last().text, QStringLiteral("导出成功"));
        QCOMPARE(TemplatePacket::load(data.path("x.dat")).value("MDName").toString(),
                 QStringLiteral("已存")); // as last saved
    }
};

QTEST_MAIN(TestExchange)
#include "tst_exchange.moc"
