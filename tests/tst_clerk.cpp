/*
 * Drives the clerk's windows with simulated keys and mouse clicks and checks what they show and
 * what they print. Each test opens a fresh TestData database before it builds any window. Most
 * tests also create a ScriptedSeam, which records messages and opened paths and supplies queued
 * answers and file names in place of dialogs. PdfPrinter diverts the print dialog so that a job
 * lands in a temporary PDF, which PdfProbe reads back as words, word boxes or a page size. The
 * report tests skip the window and pass a WaybillTemplate straight through ReportComposer and
 * ReportRenderer.
 */
#include "BatchData.h"
#include "BatchPrintDialog.h"
#include "ContactListWindow.h"
#include "ContactPicker.h"
#include "Database.h"
#include "DesignCanvas.h"
#include "DesignController.h"
#include "EntrySurface.h"
#include "FieldEdit.h"
#include "HistoryWindow.h"
#include "MainWindow.h"
#include "MemDataSet.h"
#include "PagedRowsModel.h"
#include "PasteAddressDialog.h"
#include "PdfProbe.h"
#include "PickService.h"
#include "PrintCommands.h"
#include "ReportComposer.h"
#include "ReportRenderer.h"
#include "SampleTemplate.h"
#include "ScanNumberTool.h"
#include "ScriptedSeam.h"
#include "Settings.h"
#include "Startup.h"
#include "StockLabels.h"
#include "TemplateDesigner.h"
#include "TestData.h"
#include "UserTyping.h"
#include "WaybillTemplate.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

// What a shop clerk sees and what comes out on paper, driven by keys and clicks.
namespace {

// Prints from the main window into a PDF, as the print dialog's printer.
class PdfPrinter {
public:
    PdfPrinter() {
        // Installs a chooser that, instead of showing a dialog, counts the job and points the
        // printer at path as a PDF; the lambda keeps this, so the object must outlive every print
        // it catches.
        PrintCommands::setPrinterChooser([this](QPrinter& printer, QWidget*) {
            ++jobs;
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(path);
            return true;
        });
    }
    // Clearing the chooser on destruction keeps a later print from calling into a destroyed
    // object.
    ~PdfPrinter() { PrintCommands::setPrinterChooser({}); }
    // dir is declared before path, so it is built first and path's initialiser can ask it for a
    // file inside the temporary folder.
    QTemporaryDir dir;
    QString path = dir.filePath("out.pdf");
    int jobs = 0;
};

void contact(MemDataSet& c, const QList<std::pair<QString, QString>>& values) {
    // The always-false condition returns no rows, leaving an empty dataset with the Links columns,
    // so the appended row is the only one.
    c.loadFromQuery(Database::instance()->connection(), "select * from Links where 1=2", {});
    c.append();
    // Keys are Links column names such as Man or S, without the R_ or S_ prefix that a form field
    // carries.
    for (const auto& [k, v] : values)
        c.setValue(k, v);
    c.post();
}

QStringList wordTexts(const QList<PdfWord>& words) {
    QStringList texts;
    for (const PdfWord& w : words)
        texts << w.text;
    return texts;
}

FieldEdit* field(MainWindow& w, const char* key) {
    // Matches the box's data field ignoring case and returns null when no box on the form panel
    // carries the key.
    for (FieldEdit* e : w.formPanel()->findChildren<FieldEdit*>())
        if (e->dataField().compare(QLatin1String(key), Qt::CaseInsensitive) == 0)
            return e;
    return nullptr;
}

// Selects all of a box's text and types the new one, as a user does.
void typeInto(QWidget* box, const QString& text) {
    box->setFocus();
    // Ctrl+A selects the old text so that typing replaces it, and Return then finishes the edit.
    QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
    type(box, text);
    QTest::keyClick(box, Qt::Key_Return);
}

} // namespace

class TestClerk : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The sample template prints the mobile and the landline a contact has, and the whole
    // address from the province down.
    void samplePrintsPhonesAndWholeAddress() {
        TestData data;
        data.openDatabase();
        ScriptedSeam seam;
        PdfPrinter pdf;
        MainWindow w;
        MemDataSet receiver;
        contact(receiver, {{"Man", "王五"},
                           {"Mobile", "13800138000"},
                           {"Tel", "0571-88886666"},
                           {"S", "浙江省"},
                           {"X", "杭州市"},
                           {"Z", "西湖区"},
                           {"A", "文三路100号"}});
        // The R_ prefix puts the contact on the receiver side, so Mobile is meant for R_Mobile.
        w.doc().fillContact(receiver, "R_");
        seam.answers << true; // no sender: printed without history
        // Triggering the action needs no visible window; jobs then proves that exactly one job
        // went to the PDF.
        w.action("actPrint")->trigger();
        QCOMPARE(pdf.jobs, 1);
        const QStringList words = wordTexts(PdfProbe::words(pdf.path));
        for (const char* expected :
             {"王五", "13800138000", "0571-88886666", "浙江省", "杭州市", "西湖区", "文三路100号"})
            QVERIFY2(words.contains(QString::fromUtf8(expected)), expected);
    }

    // A whole address typed by hand: on the sample its region goes into the 省/市/区 boxes
    // and out of the address line; on a label it also fills the big 市/区 sorting boxes. A
    // phone typed with its country code and blanks is printed and kept as eleven digits.
    void typedAddressPrintsItsRegionOnce_data() {
        QTest::addColumn<QString>("templateName");
        QTest::addColumn<int>("cities"); // how often 杭州市 stands alone on the page
        QTest::newRow("sample") << QString(SampleTemplate::Name) << 1;
        QTest::newRow("label") << StockLabels::names().first() << 2; // sorting box, 市 box
    }
    void typedAddressPrintsItsRegionOnce() {
        QFETCH(QString, templateName);
        QFETCH(int, cities);
        TestData data;
        data.openDatabase();
        ScriptedSeam seam;
        PdfPrinter pdf;
        MainWindow w;
        // The window is shown and exposed because typing and F12 travel through focus and key
        // events.
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        // Choosing the template by its shown name switches the form before any box is looked up.
        w.templateBox()->setCurrentText(templateName);
        for (const auto& [key, text] :
             {std::pair{"R_Man", "王五"}, std::pair{"R_Mobile", "+86 139 0000 1111"},
              std::pair{"R_A", "浙江省杭州市西湖区文三路100号"}}) {
            field(w, key)->setFocus();
            // Each box takes the focus before typing, so the keys reach it as a user's would.
            type(field(w, key), QString::fromUtf8(text));
        }
        seam.answers << true; // no sender: printed without history
        w.activateWindow();
        // F12 on the window must start exactly one print job.
        QTest::keyClick(&w, Qt::Key_F12);
        QCOMPARE(pdf.jobs, 1);
        const QStringList words = wordTexts(PdfProbe::words(pdf.path));
        // Counting the words, rather than checking that one is present, shows that the province is
        // printed once, although it was also typed inside the address line.
        QCOMPARE(words.count(QStringLiteral("浙江省")), 1);
        QCOMPARE(words.count(QStringLiteral("杭州市")), cities);
        QVERIFY2(words.contains(QStringLiteral("文三路100号")), qPrintable(words.join(' ')));
        // +86 139 0000 1111 must come out as the eleven digits 13900001111, without the country
        // code and the blanks.
        QVERIFY(words.contains(QStringLiteral("13900001111")));
        // The boxes on screen show what was printed.
        QCOMPARE(field(w, "R_S")->toPlainText(), QStringLiteral("浙江省"));
        QCOMPARE(field(w, "R_Z")->toPlainText(), QStringLiteral("西湖区"));
        QCOMPARE(field(w, "R_A")->toPlainText(), QStringLiteral("浙江省杭州市西湖区文三路100号"));
    }

    // A value too long for its box is set smaller on screen and paper, not cut; only below
    // 6 pt it is cut, and the print says so once.
    void longValuesShrinkToFit() {
        TestData data;
        data.openDatabase();
        ScriptedSeam seam;
        // The template is 10 by 5 cm, with a province box 84 px wide at 12 pt and an address box
        // only 60 by 20 px.
        TestData::addTemplate(
            "窄框",
            "[S01_R_S]\r\nFieldName=R_S\r\nLeft=20\r\nTop=20\r\nWidth=84\r\nHeight=26\r\nFont.Size=12\r\n"
            "[S01_R_A]\r\nFieldName=R_A\r\nLeft=20\r\nTop=80\r\nWidth=60\r\nHeight=20\r\nFont.Size=12\r\n",
            10, 5);
        // As the default template it is the one the new MainWindow opens with; SaveBill is set
        // before the window is built.
        writeIniStr("config.ini", "option", "default", "窄框");
        writeIniStr("config.ini", "option", "SaveBill", "N");
        PdfPrinter pdf;
        MainWindow w;
        FieldEdit* province = field(w, "R_S");
        QVERIFY(province);
        province->setFocus();
        type(province, QStringLiteral("新疆维吾尔自治区"));
        // The province fits only below 12 pt but not below 6 pt, so it must be shrunk, not cut.
        QVERIFY(province->shownPointSize() < 12);
        QVERIFY(province->shownPointSize() >= 6);
        w.action("actPrint")->trigger();
        // The words are joined first because a shrunk line may come back as several PDF words.
        QVERIFY(wordTexts(PdfProbe::words(pdf.path))
                    .join(QString())
                    .contains(QStringLiteral("新疆维吾尔自治区")));
        // A print where everything fitted must raise no message.
        QVERIFY2(seam.messages.isEmpty(), qPrintable(seam.messages.value(0).text));

        field(w, "R_A")->setFocus();
        type(field(w, "R_A"),
             QStringLiteral("这是一个放不下的很长很长很长很长很长很长很长很长很长很长很长的地址"));
        w.action("actPrint")->trigger();
        // The list was still empty after the first print, so a single entry means the second print
        // warned once, naming sheet 1 and the address caption.
        QCOMPARE(seam.messages.size(), 1);
        QVERIFY2(seam.messages[0].text.contains("第 1 张") && seam.messages[0].text.contains("收件(地址)"),
                 qPrintable(seam.messages[0].text));
    }

    // "Arial" is set in its metric-compatible face: three lines keep Arial's pitch.
    void arialLinePitch() {
        TestData data;
        data.openDatabase();
        const int id = TestData::addTemplate(
            "三行",
            "[S01_R_A]\r\nFieldName=R_A\r\nLeft=20\r\nTop=20\r\nWidth=300\r\nHeight=200\r\n"
            "Font.Name=Arial\r\nFont.Size=12\r\n",
            12, 8);
        // The report is composed straight from the template and one Bills row, without a window;
        // the empty query only supplies the columns.
        WaybillTemplate model(id, Database::instance()->connection());
        MemDataSet cds;
        cds.createFromQuery(Database::instance()->connection(), "select * from Bills where 1=2");
        cds.append();
        // CR LF separates the three lines, the same way a multi-line entry box stores its text.
        cds.setValue("R_A", "Line1\r\nLine2\r\nLine3");
        cds.post();
        const ReportPage page = ReportComposer::compose(model, model.readItemSettings(), &cds);
        QTemporaryDir dir;
        QVERIFY(ReportRenderer::writePdf(page, dir.filePath("p.pdf")));
        const auto words = PdfProbe::words(dir.filePath("p.pdf"));
        const double first = PdfProbe::find(words, "Line1").box.top();
        const double second = PdfProbe::find(words, "Line2").box.top();
        const double third = PdfProbe::find(words, "Line3").box.top();
        // Arial: (ascent 1854 + descent 434) / 2048 em at 12 pt, plus the report's 6 px (4.5 pt).
        const double pitch = (1854.0 + 434.0) / 2048.0 * 12 + 4.5;
        QVERIFY2(qAbs(second - first - pitch) < 0.2, qPrintable(QString::number(second - first)));
        QVERIFY2(qAbs(third - second - pitch) < 0.2, qPrintable(QString::number(third - second)));
    }

    void pagesHaveTheirExactSize() {
        TestData data;
        data.openDatabase();
        // The paper is the stored size, not rounded through the design surface's pixels; a
        // PDF page holds whole points, a sixth of a millimetre at most from it.
        const struct {
            double widthCm, heightCm;
        } sizes[] = {{21.0, 29.7}, {23.0, 12.7}, {7.6, 13.0}, {10.05, 15.15}};
        QTemporaryDir dir;
        // The last size, 10.05 by 15.15 cm, falls on neither whole millimetres nor whole points.
        for (const auto& paper : sizes) {
            const int id =
                TestData::addTemplate(QString("纸张%1x%2").arg(paper.widthCm).arg(paper.heightCm),
                                      "[S01_R_Man]\r\nFieldName=R_Man\r\nWidth=100\r\nHeight=20\r\n",
                                      paper.widthCm, paper.heightCm);
            WaybillTemplate model(id, Database::instance()->connection());
            const ReportPage page = ReportComposer::compose(model, model.readItemSettings(), nullptr);
            // The composed page keeps tenths of a millimetre: 10.05 × 100 rounds to 1005, so 100.5
            // mm.
            QCOMPARE(QSizeF(page.widthMm, page.heightMm),
                     QSizeF(std::round(paper.widthCm * 100) / 10, std::round(paper.heightCm * 100) / 10));
            QVERIFY(ReportRenderer::writePdf(page, dir.filePath("p.pdf")));
            // Points become millimetres at 25.4 / 72; 100.5 mm is 284.9 pt, a page of 285 pt reads
            // back as 100.54 mm, inside the 0.18 limit.
            const QSizeF mm = PdfProbe::pageSize(dir.filePath("p.pdf")) * (25.4 / 72);
            QVERIFY2(qAbs(mm.width() - paper.widthCm * 10) < 0.18 &&
                         qAbs(mm.height() - paper.heightCm * 10) < 0.18,
                     qPrintable(QString("%1 x %2 mm").arg(mm.width()).arg(mm.height())));
        }
    }

    void tickBoxWithUnknownKeyWarns() {
        TestData data;
        data.openDatabase();
        ScriptedSeam seam;
        // A tick-box item, Type=C, is bound to a key that the catalogue lacks.
        TestData::addTemplate("勾选",
                              "[S01_Zz]\r\nType=C\r\nFieldName=NoSuchKey\r\nWidth=16\r\nHeight=16\r\n");
        writeIniStr("config.ini", "option", "default", "勾选");
        // Opening the window with that template as default must raise exactly one message, and
        // that message names the key.
        MainWindow w;
        QCOMPARE(seam.messages.size(), 1);
        QVERIFY(seam.messages[0].text.contains("NoSuchKey"));
    }

    // Enter in a one-line field moves on; in an address box it starts a line; nothing prints.
    void enterInEntryFields() {
        TestData data;
        data.openDatabase();
        ScriptedSeam seam;
        PdfPrinter pdf;
        MainWindow w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        FieldEdit* name = field(w, "S_Man");
        FieldEdit* address = field(w, "S_A");
        // S_Man holds one line and S_A several, which decides what Enter does below.
        QVERIFY(name->holdsOneLine());
        QVERIFY(!address->holdsOneLine());
        name->setFocus();
        type(name, QStringLiteral("张三"));
        // Return leaves the name's text as typed and moves the focus away.
        QTest::keyClick(name, Qt::Key_Return);
        QCOMPARE(name->toPlainText(), QStringLiteral("张三"));
        QVERIFY(QApplication::focusWidget() != name);
        name->setFocus();
        // Ctrl+Return moves on as well and, like plain Return, starts no print.
        QTest::keyClick(name, Qt::Key_Return, Qt::ControlModifier);
        QVERIFY(QApplication::focusWidget() != name);
        address->setFocus();
        type(address, QStringLiteral("文三路"));
        QTest::keyClick(address, Qt::Key_Return);
        type(address, QStringLiteral("100号"));
        // The record holds the typed line break as CR LF.
        QCOMPARE(w.doc().record().text("S_A"), QStringLiteral("文三路\r\n100号"));
        // No key in this test may print, so the chooser was never called.
        QCOMPARE(pdf.jobs, 0);
    }

    void batchSenderBoxesShowTheSender() {
        TestData data;
        data.openDatabase();
        MemDataSet waybill;
        waybill.createFromQuery(Database::instance()->connection(), "select * from Bills where 1=2");
        waybill.append();
        waybill.setValue("S_Man", "寄件甲");
        waybill.setValue("S_Mobile", "13900000000");
        waybill.post();
        // The dialog is built with no parent and an empty second argument; the waybill row is
        // copied in, and after prepareBatch the sender boxes must show its values.
        BatchPrintDialog batch(nullptr, {});
        batch.records().assign(waybill);
        batch.prepareBatch();
        batch.show();
        QCOMPARE(batch.findChild<QLineEdit*>("edtSMan")->text(), QStringLiteral("寄件甲"));
        QCOMPARE(batch.findChild<QLineEdit*>("edtSMobile")->text(), QStringLiteral("13900000000"));
        // Editing and posting the senders dataset must refresh edtSMan at once, so the box follows
        // the dataset and not a copy taken when the batch was prepared.
        batch.senders().edit();
        batch.senders().setValue("Man", "寄件乙"); // as a pick of another sender does
        batch.senders().post();
        QCOMPARE(batch.findChild<QLineEdit*>("edtSMan")->text(), QStringLiteral("寄件乙"));
    }

    // A scanner types at once: the scan box has the keys without a click.
    void scanWithoutAClick() {
        TestData data;
        data.openDatabase();
        ScriptedSeam seam;
        // One bill stamped with the current time and no barcode is the only Bills row, so the
        // scalar below reads exactly that row.
        Database::instance()->exec("insert into Bills (R_Man, PrintTime) values ('甲', ?)",
                                   {Database::dateTimeText(QDateTime::currentDateTime())});
        HistoryWindow bills;
        bills.show();
        QVERIFY(QTest::qWaitForWindowExposed(&bills));
        bills.runQuery();
        QAction* scan = nullptr;
        // The scan action is found by its text; if several match, the last one wins.
        for (QAction* a : bills.findChildren<QAction*>())
            if (a->text() == QStringLiteral("补登单号"))
                scan = a;
        QVERIFY(scan);
        scan->trigger();
        auto* window = bills.findChild<ScanNumberTool*>();
        // QTRY_COMPARE waits because the tool's barcode box gets the focus through the event loop,
        // with no click from the test.
        QTRY_COMPARE(QApplication::focusWidget(), window->barcodeBox());
        // The keys go to whatever holds the focus, as a scanner's would.
        QTest::keyClicks(QApplication::focusWidget(), "SF1001");
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCOMPARE(Database::instance()->scalar("select BillBarCode from Bills").toString(),
                 QStringLiteral("SF1001"));
    }

    void pickerTicksAllNoneAndRanges() {
        TestData data;
        data.openDatabase();
        ScriptedSeam seam;
        // Six receivers: mobiles 13900000000 to 13900000005 and landlines 0571-88880 to
        // 0571-88885.
        for (int i = 0; i < 6; ++i)
            Database::instance()->exec("insert into Links (Type, Man, Mobile, Tel) values ('R', ?, ?, ?)",
                                       {QStringLiteral("收件人%1").arg(i),
                                        QStringLiteral("1390000000%1").arg(i),
                                        QStringLiteral("0571-8888%1").arg(i)});
        ContactPicker picker("R");
        picker.setMultiSelect(true);
        picker.setQueryDef(ContactListWindow::linkQuery("R", QString()));
        picker.show();
        QVERIFY(QTest::qWaitForWindowExposed(&picker));
        QTest::mouseClick(picker.pickAllButton(), Qt::LeftButton);
        QCOMPARE(picker.rows()->tickedKeys().size(), 6);
        QTest::mouseClick(picker.pickNoneButton(), Qt::LeftButton);
        QCOMPARE(picker.rows()->tickedKeys().size(), 0);
        const int tick = picker.rows()->columnOf(PagedRowsModel::TickColumn);
        // Clicks 10 px inside the left edge of the tick cell, then lets the grid handle the click
        // before the next one.
        auto tickAt = [&picker, tick](int row, Qt::KeyboardModifiers keys) {
            const QRect cell = picker.grid()->visualRect(picker.rows()->index(row, tick));
            QTest::mouseClick(picker.grid()->viewport(), Qt::LeftButton, keys,
                              QPoint(cell.left() + 10, cell.center().y()));
            QApplication::processEvents();
        };
        tickAt(1, {});
        // A Shift-click on row 4 after a click on row 1 ticks rows 1 to 4, four rows in all, and
        // leaves rows 0 and 5 clear.
        tickAt(4, Qt::ShiftModifier);
        QTRY_COMPARE(picker.rows()->tickedKeys().size(), 4);
        QVERIFY(!picker.rows()->ticked(0) && picker.rows()->ticked(1) && picker.rows()->ticked(4) &&
                !picker.rows()->ticked(5));
        // Found by a phone number, mobile or landline.
        picker.searchBox()->setFocus();
        QTest::keyClicks(picker.searchBox(), "13900000003");
        // A full mobile number matches one contact; 8888 appears in every landline, so all six
        // come back.
        QTRY_COMPARE(picker.rows()->count(), 1);
        picker.searchBox()->clear();
        QTest::keyClicks(picker.searchBox(), "8888");
        QTRY_COMPARE(picker.rows()->count(), 6);
    }

    void pasteWindowKeys() {
        TestData data;
        data.openDatabase();
        PasteAddressDialog window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.pastedText()->setFocus();
        type(window.pastedText(), QStringLiteral("张三，13800138000，"));
        // Shift+Return adds a line to the pasted text instead of accepting the dialog.
        QTest::keyClick(window.pastedText(), Qt::Key_Return, Qt::ShiftModifier);
        QVERIFY(window.pastedText()->toPlainText().contains('\n'));
        type(window.pastedText(), QStringLiteral("浙江省 杭州市 西湖区 文三路1号，310000"));
        auto* district = window.findChild<QLineEdit*>("edtZ");
        district->setFocus();
        // Tab from the district box must land on addressEdit.
        QTest::keyClick(district, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("addressEdit"));
        bool labelled = false;
        for (QLabel* l : window.findChildren<QLabel*>())
            labelled |= l->text() == QStringLiteral("收件地址");
        QVERIFY(labelled);
        window.pastedText()->setFocus();
        // Plain Return in the pasted text accepts the dialog, and the contact parsed from the text
        // carries the name and the district.
        QTest::keyClick(window.pastedText(), Qt::Key_Return);
        QCOMPARE(window.result(), int(QDialog::Accepted));
        QCOMPARE(window.contact().text("Man"), QStringLiteral("张三"));
        QCOMPARE(window.contact().text("Z"), QStringLiteral("西湖区"));
    }

    void mainWindowSpeaksOnce() {
        TestData data;
        data.openDatabase();
        ScriptedSeam seam;
        MainWindow w;
        QAction* help = w.action("actHelp");
        QCOMPARE(help->text(), QStringLiteral("【操作说明】"));
        // F1 is the shortcut that the key clicks below rely on.
        QCOMPARE(help->shortcut(), QKeySequence(Qt::Key_F1));
        // At 800 pixels every button stays reachable: shown, or behind the bar's extension.
        w.resize(800, 600);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        auto* bar = w.findChild<QToolBar*>("templateBar");
        QVERIFY(bar);
        bool allShown = true;
        // A button counts as shown when it is visible and ends inside the bar's width.
        for (QPushButton* b : bar->findChildren<QPushButton*>())
            allShown &= b->isVisible() && b->geometry().right() <= bar->width();
        // qt_toolbar_ext_button is the object name Qt gives a toolbar's overflow button.
        QToolButton* extension = bar->findChild<QToolButton*>("qt_toolbar_ext_button");
        QVERIFY(allShown || (extension && extension->isVisible()));
        // F1 opens the user guide beside the program; without a browser it says where the
        // guide is instead of doing nothing.
        QTest::keyClick(&w, Qt::Key_F1);
        // The guide is checked only by the end of its path, so the check holds wherever the
        // program lies.
        QCOMPARE(seam.opened.size(), 1);
        QVERIFY(seam.opened[0].endsWith("guide/index.html"));
        QVERIFY(seam.messages.isEmpty());
        // With opens false the seam fails the open, so the second F1 must give the path, in native
        // separators, in a message.
        seam.opens = false;
        QTest::keyClick(&w, Qt::Key_F1);
        QCOMPARE(seam.messages.size(), 1);
        QVERIFY2(seam.messages[0].text.contains(QDir::toNativeSeparators(seam.opened[0])),
                 qPrintable(seam.messages[0].text));
        // Qt's own dialogs in Chinese, whatever the machine's locale.
        Startup::installChineseUi();
        // A non-native dialog is used so that its buttons are Qt widgets whose texts can be read.
        QFileDialog dialog(nullptr, "x");
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        QStringList buttons;
        for (QPushButton* b : dialog.findChildren<QPushButton*>())
            buttons << b->text();
        QVERIFY2(buttons.join('|').contains(QStringLiteral("取消")), qPrintable(buttons.join('|')));
    }
    // Enter in a designer box takes the value and opens no file dialog.
    void designerEnterOpensNothing() {
        TestData data;
        data.openDatabase();
        ScriptedSeam seam;
        // One file name is queued; a file dialog going through the seam would take it, so a size
        // of 1 shows that none was asked.
        seam.fileNames = {"/should/not/be/asked.jpg"};
        TemplateDesigner d;
        d.openTemplate(TestData::addTemplate(
            "设计", "[S01_R_Man]\r\nFieldName=R_Man\r\nLeft=40\r\nTop=40\r\nWidth=80\r\nHeight=24\r\n"));
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        typeInto(d.templateNameBox(), QStringLiteral("新名字"));
        typeInto(d.fontSizeBox(), "14");
        QCOMPARE(seam.fileNames.size(), 1);
        // The designer must still be open after both Enters.
        QVERIFY(d.isVisible());
        QCOMPARE(d.templateNameBox()->text(), QStringLiteral("新名字"));
    }

    // A band drawn on the form picture takes the items under it; the picture stays put.
    void bandOverThePicture() {
        TestData data;
        data.openDatabase();
        ScriptedSeam seam;
        TemplateDesigner d;
        d.openTemplate(TestData::addTemplate(
            "框选", "[S01_R_Man]\r\nFieldName=R_Man\r\nLeft=40\r\nTop=40\r\nWidth=80\r\nHeight=24\r\n"
                    "[S01_R_Tel]\r\nFieldName=R_Tel\r\nLeft=60\r\nTop=100\r\nWidth=80\r\nHeight=24\r\n"
                    "[S01_R_A]\r\nFieldName=R_A\r\nLeft=400\r\nTop=300\r\nWidth=80\r\nHeight=24\r\n"));
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        QLabel* picture = d.canvas()->formPicture();
        // Plain and Ctrl drags both run, and the selection is cleared first, so each drag must
        // select the two items by itself.
        for (const Qt::KeyboardModifiers keys :
             {Qt::KeyboardModifiers(), Qt::KeyboardModifiers(Qt::ControlModifier)}) {
            d.designer()->clearSelection();
            // Dragging from (20,20) to (200,140) covers R_Man at (40,40)-(120,64) and R_Tel at
            // (60,100)-(140,124), but not R_A at (400,300).
            QTest::mousePress(picture, Qt::LeftButton, keys, QPoint(20, 20));
            // Two moves between press and release make the press a drag.
            QTest::mouseMove(picture, QPoint(100, 90));
            QTest::mouseMove(picture, QPoint(200, 140));
            QTest::mouseRelease(picture, Qt::LeftButton, keys, QPoint(200, 140));
            QCOMPARE(d.designer()->selectionCount(), 2);
            // The picture must not have been dragged or resized: it still covers the whole form
            // panel from the corner.
            QCOMPARE(picture->pos(), QPoint(0, 0));
            QCOMPARE(picture->size(), d.canvas()->formPanel()->size());
        }
    }

    // A font this machine lacks keeps its stored name through panel edits and saving.
    void uninstalledFontNameKept() {
        TestData data;
        data.openDatabase();
        ScriptedSeam seam;
        const int id = TestData::addTemplate(
            "字体", "[S01_R_Man]\r\nFieldName=R_Man\r\nLeft=40\r\nTop=40\r\nWidth=80\r\nHeight=24\r\n"
                    "Font.Name=方正不存在体\r\nFont.Size=12\r\n");
        TemplateDesigner d;
        d.openTemplate(id);
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        QWidget* item = d.canvas()->formPanel()->findChild<QWidget*>("S01_R_Man");
        // Clicking the item selects it and loads its settings, font name included, into the panel.
        QTest::mouseClick(item, Qt::LeftButton, {}, QPoint(5, 5));
        QCOMPARE(d.fontNameBox()->currentText(), QStringLiteral("方正不存在体"));
        // A size edit and a save follow, and the stored MDSET text must still carry the original
        // font name.
        typeInto(d.itemFontSizeBox(), "16");
        d.saveTemplate();
        QVERIFY(Database::instance()
                    ->scalar("select MDSET from Model where ID=?", {id})
                    .toString()
                    .contains(QStringLiteral("Font.Name=方正不存在体")));
    }

    void canvasAndNewItems() {
        TestData data;
        data.openDatabase();
        ScriptedSeam seam;
        TemplateDesigner d;
        d.openTemplate(TestData::addTemplate("画布", "", 20, 10));
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        // 30 cm is 1140 px at 38 px per cm, and both the canvas and the form picture must take
        // that width.
        typeInto(d.paperWidthBox(), "30");
        QCOMPARE(d.canvas()->width(), WaybillTemplate::cmToPixels(30));
        QCOMPARE(d.canvas()->formPicture()->width(), WaybillTemplate::cmToPixels(30));
        // Each field is added by its own call, so the second item lands 16 px right of and below
        // the first.
        d.fieldList()->selectRow(0);
        d.addSelectedFields();
        d.fieldList()->selectRow(1);
        d.addSelectedFields();
        QList<QWidget*> added;
        // Only FieldEdit children directly on the form panel count, in the order they were
        // created.
        for (QObject* child : d.canvas()->formPanel()->children())
            if (auto* w = qobject_cast<FieldEdit*>(child))
                added << w;
        QCOMPARE(added.size(), 2);
        QCOMPARE(added[1]->pos() - added[0]->pos(), QPoint(16, 16));
        QVERIFY(added[0]->x() > 0 && added[0]->y() > 0); // not in the corner, under earlier ones
    }

    // The offsets are whole millimetres: "-1.5" is refused where it is typed.
    void offsetsTakeWholeMillimetres() {
        TestData data;
        data.openDatabase();
        ScriptedSeam seam;
        TemplateDesigner d;
        d.openTemplate(TestData::addTemplate("位移", ""));
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        d.offsetLeftBox()->setFocus();
        // Ctrl+A and raw keys are used instead of typeInto, so the text can be checked before
        // Return.
        QTest::keyClick(d.offsetLeftBox(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(d.offsetLeftBox(), "-1.5");
        QCOMPARE(d.offsetLeftBox()->text(), QStringLiteral("-1.5")); // shown as typed, not turned into -15
        // Return refuses the fraction: the value stays 0 and the box shows 0.
        QTest::keyClick(d.offsetLeftBox(), Qt::Key_Return);
        QCOMPARE(d.offsetLeftBox()->value(), 0);
        QCOMPARE(d.offsetLeftBox()->text(), QStringLiteral("0"));
        // A whole negative number of millimetres is taken as typed.
        typeInto(d.offsetLeftBox(), "-2");
        QCOMPARE(d.offsetLeftBox()->value(), -2);
    }

    // One finished edit of a box is one undo step, however many keys it took.
    void undoPerFinishedEdit() {
        TestData data;
        data.openDatabase();
        ScriptedSeam seam;
        TemplateDesigner d;
        d.openTemplate(TestData::addTemplate(
            "撤销", "[S01_R_Man]\r\nFieldName=R_Man\r\nLeft=40\r\nTop=40\r\nWidth=80\r\nHeight=24\r\n"));
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        // Clicking the item selects it, so the width and height boxes edit it.
        QWidget* item = d.canvas()->formPanel()->findChild<QWidget*>("S01_R_Man");
        QTest::mouseClick(item, Qt::LeftButton, {}, QPoint(5, 5));
        typeInto(d.itemWidthBox(), "123");
        // The item is looked up again after each change instead of keeping the earlier pointer.
        item = d.canvas()->formPanel()->findChild<QWidget*>("S01_R_Man");
        QCOMPARE(item->width(), 123);
        typeInto(d.itemHeightBox(), "40");
        // The first undo takes back only the height, the last finished edit.
        d.undo();
        item = d.canvas()->formPanel()->findChild<QWidget*>("S01_R_Man");
        QCOMPARE(item->size(), QSize(123, 24));
        // The second undo restores the template's 80 px width.
        d.undo();
        item = d.canvas()->formPanel()->findChild<QWidget*>("S01_R_Man");
        QCOMPARE(item->size(), QSize(80, 24));
    }
};

QTEST_MAIN(TestClerk)
#include "tst_clerk.moc"
