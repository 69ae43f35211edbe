/*
 * Tests that waybill numbers print as scannable barcodes and that templates survive a designer
 * round trip. Most tests open a database through TestData and then take one of two paths. The
 * first builds or looks up a template, composes one record into a PDF with printRecord
 * (WaybillTemplate, MemDataSet, ReportComposer, ReportRenderer), and reads it back with scan and
 * PdfProbe. The second opens the template in TemplateDesigner and compares its stored MDSET text
 * before and after a save. The number-pool test uses the designer, then MainWindow with printing
 * redirected to a PDF, and checks each code's flag along the way. The command-line test runs the
 * built program as a separate process and reads its SQLite file directly.
 */
#include "Database.h"
#include "ItemSettingsText.h"
#include "MainWindow.h"
#include "PdfProbe.h"
#include "PrintCommands.h"
#include "ReportComposer.h"
#include "ReportRenderer.h"
#include "SampleTemplate.h"
#include "ScriptedSeam.h"
#include "Settings.h"
#include "StockLabels.h"
#include "TemplateDesigner.h"
#include "TestData.h"
#include "WaybillTemplate.h"

#include <QAction>
#include <QComboBox>
#include <QImage>
#include <QLineEdit>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QSpinBox>
#include <QSqlQuery>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

// Waybill numbers on labels: barcodes that scan, number items made in the designer, stock
// label templates, rotation.
namespace {

// What zbarimg reads on page `page` of a PDF rasterised at a thermal printer's 203 dpi:
// "CODE-128:…", "QR-Code:…".
// zbarimg reports equal symbols of one image once: `part` (fractions of the page) scans
// one part of it alone.
QStringList scan(const QString& pdf, int page, const QString& dir, const QRectF& part = QRectF(0, 0, 1, 1)) {
    // rotatedItemStaysInItsBox reads page 0's full render back from dir as scan0.png, so this name
    // must stay page-numbered.
    QString png = PdfProbe::renderPng(pdf, page, 203, dir + QStringLiteral("/scan%1").arg(page));
    // The whole page is scanned as rendered, and it is cropped only when a smaller part is asked
    // for.
    if (part != QRectF(0, 0, 1, 1)) {
        const QImage whole(png);
        // The crop goes to its own file so the full render stays on disk. For example, part (0,
        // 0.4, 1, 0.6) on a 1000-pixel-high render keeps rows 400 to 999.
        png = dir + QStringLiteral("/part%1.png").arg(page);
        whole
            .copy(QRectF(part.x() * whole.width(), part.y() * whole.height(), part.width() * whole.width(),
                         part.height() * whole.height())
                      .toRect())
            .save(png);
    }
    // Each entry is a symbology prefix, a colon and the decoded text, one per distinct symbol.
    return PdfProbe::barcodes(png);
}

// Builds one INI-style item section with CRLF line ends, whose key names both the section and
// FieldName. extra is appended as is, so it must end in \r\n itself. For example,
// settings("BillNo", 30, 30, 300, 60, "BarKind=CODE128\r\n") gives
// "[S01_BillNo]\r\nFieldName=BillNo\r\nLeft=30\r\nTop=30\r\nWidth=300\r\nHeight=60\r\nBarKind=CODE128\r\n".
QString settings(const QString& key, int left, int top, int width, int height, const QString& extra) {
    return QStringLiteral("[S01_%1]\r\nFieldName=%1\r\nLeft=%2\r\nTop=%3\r\nWidth=%4\r\nHeight=%5\r\n%6")
        .arg(key)
        .arg(left)
        .arg(top)
        .arg(width)
        .arg(height)
        .arg(extra);
}

// One record with those values, composed on the template and written as a PDF.
QString printRecord(int templateId, const QList<std::pair<QString, QString>>& values, const QString& dir) {
    WaybillTemplate model(templateId, Database::instance()->connection());
    MemDataSet cds;
    // The condition 1=2 matches no row, so the data set takes the Bills columns but starts empty.
    // The row appended next is the only one composed.
    cds.createFromQuery(Database::instance()->connection(), "select * from Bills where 1=2");
    cds.append();
    for (const auto& [k, v] : values)
        cds.setValue(k, v);
    // The appended row is posted before composing, so the composer reads committed values.
    cds.post();
    const ReportPage page = ReportComposer::compose(model, model.readItemSettings(), &cds);
    // Each call writes the same record.pdf in dir and overwrites the previous one.
    const QString pdf = dir + "/record.pdf";
    // Failure is reported as an empty string, which callers check with isEmpty or which fails
    // later when scanned.
    if (!ReportRenderer::writePdf(page, pdf))
        return {};
    return pdf;
}

// Opened in the designer and saved without a change.
void saveUnchanged(int id) {
    // The seam lives for the whole designer session, so messages raised while opening or saving
    // are collected by it, as other tests read through seam.messages.
    ScriptedSeam seam;
    TemplateDesigner d;
    d.openTemplate(id);
    // No edit is made between open and save, so callers can require the stored MDSET text to come
    // back identical.
    d.saveTemplate();
}
} // namespace

// Each slot sets up its own data, and every *_data slot feeds rows to the slot of the same name
// without the suffix.
class TestLabels : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Each row gives the barcode kind, the encoded value and the item's width and height in
    // surface pixels.
    void barcodesScanAt203Dpi_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("value");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::newRow("Code 128, 20 characters") << "CODE128"
                                                 << "YT7530000123456789AB" << 300 << 60;
        QTest::newRow("Code 128, digits") << "CODE128"
                                          << "75300001234567" << 200 << 50;
        // Multibyte text checks that non-ASCII content survives encoding into the QR symbol.
        QTest::newRow("QR with Chinese") << "QR"
                                         << "收件人：张三，浙江省杭州市西湖区文三路1号" << 120 << 120;
        QTest::newRow("QR with a number") << "QR"
                                          << "YT7530000123456789AB" << 90 << 90;
    }
    void barcodesScanAt203Dpi() {
        QFETCH(QString, kind);
        QFETCH(QString, value);
        QFETCH(int, width);
        QFETCH(int, height);
        TestData data;
        data.openDatabase();
        const int id = TestData::addTemplate(
            "条码", settings("BillNo", 30, 30, width, height, "BarKind=" + kind + "\r\nBarShowText=Y\r\n"),
            12, 8);
        const QString pdf = printRecord(id, {{"BillNo", value}}, data.dir());
        QVERIFY(!pdf.isEmpty());
        const QStringList read = scan(pdf, 0, data.dir());
        // One item must yield exactly one decoded symbol.
        QCOMPARE(read.size(), 1);
        // The symbology prefix is dropped before comparing. For example, "CODE-128:75300001234567"
        // becomes "75300001234567".
        QCOMPARE(read[0].section(':', 1), value);
    }

    // Turned by 90°, the content stays inside the item's box as the designer shows it, and
    // still scans.
    void rotatedItemStaysInItsBox() {
        TestData data;
        data.openDatabase();
        const QRect box(100, 40, 80, 300); // surface pixels: tall, for a sideways barcode
        const int id = TestData::addTemplate("侧转",
                                             settings("BillNo", box.left(), box.top(), box.width(),
                                                      box.height(), "BarKind=CODE128\r\nRotate=90\r\n"),
                                             10, 10);
        const QString pdf = printRecord(id, {{"BillNo", "SF1234567890"}}, data.dir());
        const QStringList read = scan(pdf, 0, data.dir());
        QCOMPARE(read.value(0), QStringLiteral("CODE-128:SF1234567890"));
        // This is the uncropped page-0 render left behind by scan, because no part was given.
        const QImage page(data.dir() + "/scan0.png");
        QRect ink;
        // Every pixel darker than mid-grey grows the ink rectangle. Uniting with the initially
        // null QRect just yields the first pixel's rectangle, so the result bounds all ink.
        for (int y = 0; y < page.height(); ++y)
            for (int x = 0; x < page.width(); ++x)
                if (qGray(page.pixel(x, y)) < 128)
                    ink = ink.united(QRect(x, y, 1, 1));
        // This converts 96-per-inch surface pixels to 203-dpi dots, a factor of about 2.115. The
        // box's left of 100 becomes about 211.5 dots, and its height of 300 becomes about 634.4
        // dots.
        const double dots = 203.0 / 96.0; // report pixels are surface pixels
        const QRectF expected(box.left() * dots, box.top() * dots, box.width() * dots, box.height() * dots);
        // A tolerance of 2 dots absorbs rounding at the edges. On failure the message shows the
        // measured ink box.
        QVERIFY2(
            expected.adjusted(-2, -2, 2, 2).contains(QRectF(ink)),
            qPrintable(
                QStringLiteral("%1,%2 %3x%4").arg(ink.x()).arg(ink.y()).arg(ink.width()).arg(ink.height())));
        QVERIFY(ink.height() > ink.width()); // the bars run across the tall box
    }

    // A template saved before barcodes loads and saves the same settings text, also when
    // another program wrote its keys in another order.
    void oldTemplatesSaveUnchanged_data() {
        // When reordered is set, the keys inside every section are reversed. A non-empty sparse
        // replaces the whole text.
        QTest::addColumn<bool>("reordered");
        QTest::addColumn<QString>("sparse");
        QTest::newRow("as the designer wrote it") << false << QString();
        QTest::newRow("keys in another order") << true << QString();
        // Sections with only some keys, as hand-made packets and other programs hold them.
        QTest::newRow("few keys")
            << false
            << QStringLiteral(
                   "[S01_R_Man]\r\nWidth=120\r\nHeight=24\r\nTop=50\r\nLeft=100\r\n"
                   "FieldName=R_Man\r\nType=E\r\nTabOrder=7\r\n\r\n[S01_Label]\r\nType=L\r\nText=到付\r\n"
                   "Left=10\r\nTop=10\r\n\r\n[S01_CK01]\r\nType=C\r\nFieldName=CK01\r\n"
                   "Font.Size=30\r\nFont.Alignment=R\r\n\r\n");
    }
    void oldTemplatesSaveUnchanged() {
        QFETCH(bool, reordered);
        QFETCH(QString, sparse);
        TestData data;
        data.openDatabase();
        // As the designer wrote it: an entry field, a number item, a fixed text, a picture.
        QString before = "[S01_IT_Name]\r\nWidth=200\r\nHeight=26\r\nTop=300\r\nLeft=86\r\nFieldName="
                         "IT_Name\r\nType=E\r\nTabOrder=0\r\n"
                         "Font.Alignment=L\r\nFont.Name=Arial\r\nFont.Size=12\r\nFont.Color "
                         "=16711680\r\nColor=-16777211\r\nFont.IsB=N\r\n"
                         "Font.IsI=N\r\nFont.IsU=N\r\nFont.IsA=N\r\nDataType=0\r\nAutoTypeID=0\r\nText="
                         "\r\nFieldCopy=\r\nBarShowText=N\r\n"
                         "BarZoom=1\r\n\r\n"
                         "[S01_BillNo]\r\nWidth=300\r\nHeight=30\r\nTop=400\r\nLeft=110\r\nFieldName="
                         "BillNo\r\nType=E\r\nTabOrder=1\r\n"
                         "Font.Alignment=C\r\nFont.Name=宋体\r\nFont.Size=14\r\nFont.Color "
                         "=255\r\nColor=-16777211\r\nFont.IsB=Y\r\n"
                         "Font.IsI=N\r\nFont.IsU=N\r\nFont.IsA=N\r\nDataType=2\r\nAutoTypeID=0\r\nText="
                         "\r\nFieldCopy=\r\nBarShowText=Y\r\n"
                         "BarZoom=1.5\r\n\r\n";
        // The header stays first and the other lines reverse.
        // "[S01_IT_Name]\r\nWidth=200…BarZoom=1" becomes "[S01_IT_Name]\r\nBarZoom=1…Width=200".
        if (reordered) {
            // Splitting on the blank line gives one string per section. SkipEmptyParts drops the
            // empty tail after the final blank line, and the join below puts it back.
            QStringList sections = before.split("\r\n\r\n", Qt::SkipEmptyParts);
            for (QString& section : sections) {
                QStringList lines = section.split("\r\n");
                std::reverse(lines.begin() + 1, lines.end()); // the header stays first
                section = lines.join("\r\n");
            }
            before = sections.join("\r\n\r\n") + "\r\n\r\n";
        }
        if (!sparse.isEmpty())
            before = sparse;
        const int id = TestData::addTemplate("旧模板", before);
        saveUnchanged(id);
        // The text must come back byte for byte, including key order, spacing such as "Font.Color
        // =" and empty values.
        QCOMPARE(Database::instance()->scalar("select MDSET from Model where ID=?", {id}).toString(), before);
        // Because the saved text equals the input, this also shows that the save added none of the
        // barcode, rotation or shrink keys.
        QVERIFY(!before.contains("BarKind") && !before.contains("Rotate") && !before.contains("AutoShrink"));
        // Then moved by one pixel: only that item's Left changes in the saved text; the other
        // sections stay byte for byte and none gains a key it did not have.
        {
            ScriptedSeam seam;
            TemplateDesigner d;
            d.openTemplate(id);
            d.show();
            QVERIFY(QTest::qWaitForWindowExposed(&d));
            // The item widget is found by an object name equal to its section name, and only among
            // the form panel's direct children.
            QWidget* first = d.canvas()->formPanel()->findChild<QWidget*>(
                ItemSettingsText::parse(before).constFirst().section, Qt::FindDirectChildrenOnly);
            QVERIFY(first);
            const QRect was = first->geometry();
            // The click selects the item. It goes to the focus proxy when the item has one, so the
            // inner editor does not swallow the following key.
            QTest::mouseClick(first->focusProxy() ? first->focusProxy() : first, Qt::LeftButton, {},
                              QPoint(2, 2));
            // Ctrl+Right nudges the selected item one pixel to the right.
            QTest::keyClick(first, Qt::Key_Right, Qt::ControlModifier);
            QCOMPARE(first->geometry(), was.translated(1, 0));
            d.saveTemplate();
        }
        const QString saved =
            Database::instance()->scalar("select MDSET from Model where ID=?", {id}).toString();
        // Parsing and rewriting both sides compares item settings regardless of layout. The
        // exact-text check follows.
        const QList<ItemSettings> after = ItemSettingsText::parse(saved);
        QList<ItemSettings> expected = ItemSettingsText::parse(before);
        // The first parsed section is the item that was moved.
        expected[0].left += 1;
        QCOMPARE(ItemSettingsText::write(after), ItemSettingsText::write(expected));
        // This finds the blank line that ends the first section, so left() holds the first section
        // and mid() holds everything after it, unchanged.
        const qsizetype second = before.indexOf("\r\n[");
        QString moved = before.left(second);
        // Only the first section's Left value is replaced. For example, Left=86 becomes Left=87,
        // or Left=100 becomes Left=101 in the few-keys row.
        moved.replace(QRegularExpression("Left=\\d+"), QString("Left=%1").arg(expected[0].left));
        QCOMPARE(saved, moved + before.mid(second));
    }

    // The sample and every stock label, loaded into the designer and saved unchanged, keep
    // their item settings byte for byte.
    void shippedTemplatesSaveUnchanged() {
        TestData data;
        data.openDatabase();
        // A new database holds them all.
        QStringList names = StockLabels::names();
        // The sample is checked first, followed by each stock label.
        names.prepend(SampleTemplate::Name);
        for (const QString& name : std::as_const(names)) {
            // A missing name yields a null value and so an ID of 0, which the check below reports
            // by name.
            const int id =
                Database::instance()->scalar("select ID from Model where MDName=?", {name}).toInt();
            QVERIFY2(id > 0, qPrintable(name));
            const QString before =
                Database::instance()->scalar("select MDSET from Model where ID=?", {id}).toString();
            // This makes sure the template really holds item sections, so an equal result is not
            // trivially empty.
            QVERIFY(before.contains("[S01_"));
            saveUnchanged(id);
            QCOMPARE(Database::instance()->scalar("select MDSET from Model where ID=?", {id}).toString(),
                     before);
        }
    }

    // A number item made in the designer draws from the pool, is used when printed and
    // given back when the waybill is abandoned.
    void numberItemFromTheDesigner() {
        TestData data;
        data.openDatabase();
        ScriptedSeam seam;
        // The pool starts with two codes, which are drawn in this order below.
        TestData::addCodes({"N0001", "N0002"});
        {
            TemplateDesigner d;
            // An ID of -1 opens a new template, which gets its name next and is stored by the
            // save.
            d.openTemplate(-1);
            d.templateNameBox()->setText("带编码");
            d.fieldList()->selectRow(0);
            int row = 0;
            // The field list is searched for BillNo. If BillNo is absent, row ends at recordCount.
            for (; row < d.fieldRows().recordCount(); ++row)
                if (d.fieldRows().valueAt(row, d.fieldRows().fieldIndex("FieldName")).toString() == "BillNo")
                    break;
            d.fieldList()->selectRow(row);
            d.addSelectedFields();
            // Choosing this data type turns the added BillNo item into a number item, and its
            // barcode kind must default to CODE128.
            d.dateTypeBox()->setCurrentIndex(d.dateTypeBox()->findText("编码"));
            QCOMPARE(d.barKindBox()->currentData().toString(), QStringLiteral("CODE128"));
            d.itemWidthBox()->setValue(300);
            d.itemHeightBox()->setValue(70);
            d.saveTemplate();
        }
        const QString settings =
            Database::instance()->scalar("select MDSET from Model where MDName='带编码'").toString();
        QVERIFY2(settings.contains("DataType=2") && settings.contains("BarKind=CODE128"),
                 qPrintable(settings));
        // The new template becomes the one MainWindow starts with, and history saving is turned
        // off.
        writeIniStr("config.ini", "option", "default", "带编码");
        writeIniStr("config.ini", "option", "SaveBill", "N");
        QTemporaryDir out;
        // The chooser sends the print to a PDF in the temporary directory without a dialog, and
        // returning true lets printing go ahead.
        PrintCommands::setPrinterChooser([&out](QPrinter& printer, QWidget*) {
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(out.filePath("n.pdf"));
            return true;
        });
        {
            MainWindow w;
            // The window draws the first pool code at start and flags it A.
            QCOMPARE(w.doc().record().text("BillNo"), QStringLiteral("N0001"));
            QCOMPARE(TestData::flagOf("N0001"), QStringLiteral("A"));
            // Printing marks the drawn code Y, and the printed label must carry it as Code 128.
            w.action("actPrint")->trigger();
            QCOMPARE(TestData::flagOf("N0001"), QStringLiteral("Y"));
            QCOMPARE(scan(out.filePath("n.pdf"), 0, out.path()).value(0), QStringLiteral("CODE-128:N0001"));
            // A new waybill draws the next code.
            w.action("actNewDoc")->trigger();
            QCOMPARE(TestData::flagOf("N0002"), QStringLiteral("A"));
        }
        QCOMPARE(TestData::flagOf("N0002"), QStringLiteral("N")); // abandoned when the window closed
        // The default chooser is restored so that later tests print normally.
        PrintCommands::setPrinterChooser({});
    }

    void stockLabelsScan_data() {
        QTest::addColumn<QString>("name");
        // Each stock label becomes one data row named after it.
        for (const QString& name : StockLabels::names())
            QTest::newRow(qPrintable(name)) << name;
    }
    void stockLabelsScan() {
        QFETCH(QString, name);
        TestData data;
        data.openDatabase();
        const int id = Database::instance()->scalar("select ID from Model where MDName=?", {name}).toInt();
        QVERIFY(id > 0);
        WaybillTemplate model(id, Database::instance()->connection());
        // A stock label must not rely on a background picture.
        QVERIFY(model.picture.isNull());
        const QString number = QStringLiteral("YT7530000123456789AB");
        const QString pdf = printRecord(id,
                                        {{"BillNo", number},
                                         {"R_Man", "张三"},
                                         {"R_Mobile", "13800138000"},
                                         {"R_S", "浙江省"},
                                         {"R_X", "杭州市"},
                                         {"R_Z", "西湖区"},
                                         {"R_A", "文三路1号"}},
                                        data.dir());
        // The stub starts a little above its barcode, the lowest of the number's barcodes.
        int stubTop = 0;
        // The stub's barcode is the CODE128 item with the largest top.
        for (const ItemSettings& it : StockLabels::layoutOf(name).items)
            if (it.barKind == "CODE128")
                stubTop = std::max(stubTop, it.top);
        // This is the page fraction where the stub starts. For example, a stubTop of 460 on a 15
        // cm page gives 456 / 570, which is 0.8.
        const double stub = (stubTop - 4) / (model.pageHeightCm * 38);
        // The parts are scanned separately because zbarimg reports equal symbols once per image.
        // The upper part must hold the number once as Code 128 and once as QR.
        const QStringList top = scan(pdf, 0, data.dir(), QRectF(0, 0, 1, stub));
        QCOMPARE(top.count("CODE-128:" + number), 1);
        QCOMPARE(top.count("QR-Code:" + number), 1);
        // The stub alone must hold exactly one symbol, the number as Code 128.
        QCOMPARE(scan(pdf, 0, data.dir(), QRectF(0, stub, 1, 1 - stub)), QStringList("CODE-128:" + number));
        // The receiver's fields must be printed as extractable text, not only as images.
        const auto words = PdfProbe::words(pdf);
        QStringList texts;
        for (const PdfWord& w : words)
            texts << w.text;
        for (const char* expected : {"张三", "13800138000", "浙江省", "杭州市", "西湖区", "文三路1号"})
            QVERIFY2(texts.contains(QString::fromUtf8(expected)), expected);
    }

    // From the command line: numbers imported, one label per receiver, each with its own
    // number as a scannable Code 128, used and in the history.
    void labelsFromTheCommandLine() {
        QTemporaryDir dir;
        // Each run starts the program with the shared data directory and returns its exit code.
        // The child does not inherit QT_QPA_PLATFORM or DISPLAY from the test's environment.
        auto run = [&dir](const QStringList& args) {
            QProcess p;
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.remove("QT_QPA_PLATFORM");
            env.remove("DISPLAY");
            p.setProcessEnvironment(env);
            // The executable's path is compiled in as a macro.
            p.start(QStringLiteral(CORVANE_EXE), QStringList{"--data-dir", dir.path()} + args);
            // The wait is at most 60 seconds.
            p.waitForFinished(60000);
            return p.exitCode();
        };
        // A header line is followed by three numbers, which are imported in file order.
        QFile codes(dir.filePath("codes.csv"));
        QVERIFY(codes.open(QIODevice::WriteOnly));
        codes.write("编码\nYT0000000000000001\nYT0000000000000002\nYT0000000000000003\n");
        codes.close();
        QFile receivers(dir.filePath("r.csv"));
        QVERIFY(receivers.open(QIODevice::WriteOnly));
        receivers.write(
            "联系人,手机,地址\n甲,13800000001,路1号\n乙,13800000002,路2号\n丙,13800000003,路3号\n");
        receivers.close();
        QCOMPARE(run({"import-codes", dir.filePath("codes.csv")}), 0);
        // This prints one label per receiver row. The --set pairs fill the sender fields, and with
        // --as-printed the numbers should end up used and recorded, as checked below.
        QCOMPARE(run({"print", "--template", "标签100x150", "--receivers", dir.filePath("r.csv"), "--set",
                      "S_Man=寄", "--set", "S_Mobile=1", "--set", "S_A=a", "--pdf",
                      dir.filePath("labels.pdf"), "--as-printed"}),
                 0);
        // Three receivers must give three pages.
        QCOMPARE(PdfProbe::pageCount(dir.filePath("labels.pdf")), 3);
        // Page n carries the n+1-th imported number, so numbers are handed out in import order.
        for (int page = 0; page < 3; ++page)
            QVERIFY(scan(dir.filePath("labels.pdf"), page, dir.path())
                        .contains(QStringLiteral("CODE-128:YT000000000000000%1").arg(page + 1)));
        // A separately named connection reads the program's database file without touching the
        // test's default connection.
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "probe");
        db.setDatabaseName(dir.filePath("DB.db"));
        QVERIFY(db.open());
        QSqlQuery q(db);
        // A single query counts the codes flagged Y and the saved bills whose numbers start with
        // YT.
        QVERIFY(q.exec("select (select count(*) from CODES where FLAG='Y'), (select count(*) from Bills "
                       "where BillNo like 'YT%')"));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toInt(), 3);
        QCOMPARE(q.value(1).toInt(), 3);
        q.finish();
        db.close();
        // The handle is dropped before removeDatabase, which Qt expects when no QSqlDatabase
        // object still refers to the connection.
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase("probe");
    }
};

QTEST_MAIN(TestLabels)
#include "tst_labels.moc"
