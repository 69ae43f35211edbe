/*
 * Exercises contact import and export against a fresh database for each test. ScriptedSeam is set
 * up before any dialog runs: it supplies the chosen file names and the yes/no answers, and it
 * records the questions, messages and opened files. Most tests drive ContactImportDialog in the
 * same order: load a workbook into the preview, confirm, then count the Links rows of each Type.
 * Other tests export senders through ContactListWindow and read the file back with
 * SpreadsheetReader. The last test checks the helpers that write the import template and code
 * workbooks.
 */
#include "AppError.h"
#include "ColumnMapView.h"
#include "ContactImport.h"
#include "ContactImportDialog.h"
#include "ContactListWindow.h"
#include "Database.h"
#include "ImportWorkbooks.h"
#include "PagedRowsModel.h"
#include "ScriptedSeam.h"
#include "SheetPreview.h"
#include "SpreadsheetReader.h"
#include "TestData.h"
#include "ZipPackage.h"

#include <QFile>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

namespace {
// Joins the fixtures directory, which the build defines, with the file name after a slash.
QString fixture(const char* name) {
    return QStringLiteral(CORVANE_FIXTURES "/") + QLatin1String(name);
}

// Counts Links rows of one Type. Imports land as "R" by default and as "S" when the sender button
// is checked, and the tests below rely on this.
int count(const QString& type) {
    return Database::instance()->scalar("select count(*) from Links where Type=?", {type}).toInt();
}

// QVERIFY in a void helper only returns from the helper. The calling test goes on and meets the
// problem at its next step.
void writeCsv(const QString& path, const QByteArray& text) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(text);
}
} // namespace

class TestContactImport : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // loadWorkbook() with no argument takes its file from seam.fileNames, and the single yes
    // answers the confirmation. The question text carries the previewed count of 2. CrtTime stays
    // null for imported rows, whereas saving through the contact editor fills it.
    void importsPreviewedRows() {
        TestData data;
        data.openDatabase();
        ScriptedSeam seam;
        seam.answers = {true};
        seam.fileNames = {fixture("contacts.xls")};
        ContactImportDialog window;
        QVERIFY(window.loadWorkbook());
        // The empty row and the row with only an address are gone.
        QCOMPARE(window.preview()->rows().recordCount(), 2);
        QCOMPARE(window.preview()->statusText(), QStringLiteral("第1条 共2条"));
        QVERIFY(window.confirmImport());
        QCOMPARE(seam.questions, QStringList({"确认|确定导入数据吗？共2条"}));
        QCOMPARE(seam.messages.last().text, QStringLiteral("导入成功"));
        QCOMPARE(count("R"), 2);
        // The columns are joined with '|' so that one compare checks mobile, company, address and
        // phone together.
        QCOMPARE(Database::instance()
                     ->scalar("select Mobile||'|'||Comp||'|'||A||'|'||Tel from Links where Man='张三'")
                     .toString(),
                 QStringLiteral("139123456789012|小张网店|文三路100号|0571-88886666"));
        QVERIFY(Database::instance()->scalar("select CrtTime from Links where Man='张三'").isNull());
    }

    // A formula the file holds no result of is said when the workbook is shown, before
    // anything is imported.
    void formulaWithoutResultIsSaid() {
        // Writes an xlsx whose B2 holds a formula with no stored value. Clicking the load button
        // must show the one data row and make the seam's first message name the row and the column
        // title.
        TestData data;
        data.openDatabase();
        const QString path = data.path("script.xlsx");
        QVERIFY(ZipPackage::write(
            path, ZipPackage::xlsx("<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>联系人</t></is></c>"
                                   "<c r=\"B1\" t=\"inlineStr\"><is><t>地址</t></is></c></row>"
                                   "<row r=\"2\"><c r=\"A2\" t=\"inlineStr\"><is><t>张三</t></is></c>"
                                   "<c r=\"B2\"><f>VLOOKUP(A2,Sheet2!A:B,2,0)</f></c></row>")));
        ScriptedSeam seam;
        seam.fileNames = {path};
        ContactImportDialog window;
        window.show();
        // The button is found by its caption, and the last match wins.
        QPushButton* load = nullptr;
        for (QPushButton* b : window.findChildren<QPushButton*>())
            if (b->text() == QStringLiteral("选择Excel并导入"))
                load = b;
        QVERIFY(load);
        QTest::mouseClick(load, Qt::LeftButton);
        QCOMPARE(window.preview()->rows().recordCount(), 1);
        QCOMPARE(seam.messages.value(0).text,
                 QStringLiteral("第 2 行“地址”是公式，文件中没有它的结果；请用表格程序打开并另存一次"));
    }

    // Both passes share one seam, so answers is refilled each time and each confirmation gets its
    // own yes. No duplicate check applies to imports, so the four stored rows are all "S" and the
    // sender list shows all of them.
    void senderTypeAndTwice() {
        TestData data;
        data.openDatabase();
        ScriptedSeam seam;
        for (int i = 0; i < 2; ++i) {
            seam.answers = {true};
            ContactImportDialog window;
            window.senderButton()->setChecked(true);
            QVERIFY(window.loadWorkbook(fixture("contacts.xls")));
            QVERIFY(window.confirmImport());
        }
        QCOMPARE(count("S"), 4); // the same sheet twice stores every contact twice
        QCOMPARE(count("R"), 0);
        ContactListWindow list(QStringLiteral("S"));
        list.show();
        QCOMPARE(list.rows()->count(), 4);
    }

    // The first file has a company column but no name column. It is still imported, minus the line
    // with only commas. The second file's titles match no known field, so every map key is empty.
    void sheetsWithoutNameColumn() {
        TestData data;
        data.openDatabase();
        ScriptedSeam seam;
        seam.answers = {true, true};
        writeCsv(data.path("no-name.csv"), "公司名称,手机\n甲公司,1\n,\n乙公司,2\n");
        ContactImportDialog window;
        QVERIFY(window.loadWorkbook(data.path("no-name.csv")));
        QCOMPARE(window.preview()->rows().recordCount(), 2); // a row without any value is no row
        QVERIFY(window.confirmImport());
        QCOMPARE(count("R"), 2);
        // No title the import knows: shown, but refused with the titles it expects until
        // the user chooses a field; nothing added.
        writeCsv(data.path("unknown.csv"), "客户,号码\n张三,1\n");
        ContactImportDialog other;
        QVERIFY(other.loadWorkbook(data.path("unknown.csv")));
        QCOMPARE(other.map()->keys(), QStringList({"", ""}));
        // A refusal here is thrown as AppError rather than returned as false, which is why the
        // call sits in try/catch.
        try {
            other.confirmImport();
            QFAIL("imported");
        } catch (const AppError& e) {
            QVERIFY(e.text().contains("收货人姓名、收件人、联系人"));
        }
        QCOMPARE(count("R"), 2);
    }

    // A marketplace order export as contacts: its titles mapped, the full address split,
    // phones exact, goods lines under an order skipped and said.
    void orderExportAsContacts() {
        // Titles with trailing spaces still map to R_Man, R_Mobile and R_A. The ="..." wrapper is
        // stripped from the phone. The goods-only second line is skipped and counted in the
        // success message. The full address fills S, X and Z by its space-separated parts, while A
        // keeps the whole text.
        TestData data;
        data.openDatabase();
        ScriptedSeam seam;
        seam.answers = {true};
        writeCsv(data.path("export.csv"), "订单编号,收货人姓名 ,联系手机,收货地址 ,宝贝标题\n"
                                          "1,张三,=\"13800138000\",浙江省 杭州市 西湖区 文三路1号,杯子\n"
                                          "1,,,,碟子\n");
        ContactImportDialog window;
        QVERIFY(window.loadWorkbook(data.path("export.csv")));
        QCOMPARE(window.map()->keys(), QStringList({"", "R_Man", "R_Mobile", "R_A", ""}));
        QVERIFY(window.confirmImport());
        QCOMPARE(seam.messages.last().text, QStringLiteral("导入成功。1 行没有联系人信息，已跳过。"));
        QCOMPARE(TestData::joined("select Man||'|'||Mobile||'|'||S||'|'||X||'|'||Z||'|'||A from Links"),
                 QStringLiteral("张三|13800138000|浙江省|杭州市|西湖区|浙江省 杭州市 西湖区 文三路1号"));
    }

    // Answering no makes confirmImport return false and write nothing. Loading the oversized
    // archive afterwards fails with a size message and leaves the previous preview in place.
    void declinedOrBadFileAddsNothing() {
        TestData data;
        data.openDatabase();
        ScriptedSeam seam;
        seam.answers = {false};
        ContactImportDialog window;
        QVERIFY(window.loadWorkbook(fixture("contacts.xls")));
        QVERIFY(!window.confirmImport());
        QCOMPARE(count("R"), 0);
        seam.fileNames = {fixture("bomb.xlsx")};
        QVERIFY(!window.loadWorkbook());
        QVERIFY(seam.messages.last().text.contains("过大"));
        QCOMPARE(window.preview()->rows().recordCount(), 2); // the preview keeps what it held
        QCOMPARE(count("R"), 0);
    }

    // Runs managerExport once per format; the file extension decides which one is written.
    void managerExport_data() {
        QTest::addColumn<QString>("file");
        QTest::newRow("xls") << "senders.xls";
        QTest::newRow("xlsx") << "senders.xlsx";
    }
    // Exporting an empty list only shows the no-data message. With two senders inserted directly,
    // the exported file is read back. The checks cover the first four titles, the tick for
    // IsDefault=1, leading zeros kept in mobile and postcode, an empty default cell on the second
    // row, and the quote kept in a name.
    void managerExport() {
        QFETCH(QString, file);
        TestData data;
        data.openDatabase();
        ScriptedSeam seam;
        ContactListWindow empty(QStringLiteral("S"));
        empty.show();
        empty.exportSheet();
        QCOMPARE(seam.messages.last().text, QStringLiteral("没有数据"));
        Database::instance()->exec("insert into Links (Type, Man, Mobile, A, IsDefault, PostCode) values "
                                   "('S', '张三', '013800138000', '路', 1, '010010')");
        Database::instance()->exec(
            "insert into Links (Type, Man, Mobile, A) values ('S', 'O''Neil', '139', '街')");
        ContactListWindow list(QStringLiteral("S"));
        list.show();
        seam.fileNames = {data.path(file)};
        list.exportSheet();
        const SheetData d = SpreadsheetReader::read(data.path(file));
        QCOMPARE(d.headers.mid(0, 4), QStringList({"默认", "联系人", "公司名称", "手机"}));
        QCOMPARE(d.rows.size(), 2);
        // What the list shows: a tick for the default sender, not the stored 1.
        QCOMPARE(d.rows[0].toList().mid(0, 4), QStringList({"√", "张三", "", "013800138000"}));
        QCOMPARE(d.rows[0][d.columnOf("邮编")], QStringLiteral("010010"));
        QCOMPARE(d.rows[1].value(0), QString());
        QCOMPARE(d.rows[1][1], QStringLiteral("O'Neil"));
    }

    // No database is opened here. Each save helper takes the next name from seam.fileNames, and
    // seam.opened shows the files opened in call order. The template has 15 titles and one sample
    // row; the codes sheet has three codes under one title.
    void importWorkbooks() {
        TestData data;
        ScriptedSeam seam;
        seam.fileNames = {data.path("格式.xls"), data.path("codes.xls")};
        saveLinkExcel();
        saveCodeExcel();
        QCOMPARE(seam.opened, QStringList({data.path("格式.xls"), data.path("codes.xls")}));
        const SheetData link = SpreadsheetReader::read(data.path("格式.xls"));
        QCOMPARE(link.sheetName, QStringLiteral("导入格式"));
        QCOMPARE(link.headers.size(), 15);
        QCOMPARE(link.headers.first(), QStringLiteral("联系人"));
        QCOMPARE(link.rows.size(), 1);
        const SheetData codes = SpreadsheetReader::read(data.path("codes.xls"));
        QCOMPARE(codes.sheetName, QStringLiteral("编码"));
        QCOMPARE(codes.headers, QStringList({"编码"}));
        QCOMPARE(codes.rows, QList<SheetRow>({{"A232001"}, {"A232002"}, {"A232003"}}));
    }
};

// QTEST_MAIN creates the application and runs every private slot. The moc include is needed
// because the Q_OBJECT class is defined in this .cpp file.
QTEST_MAIN(TestContactImport)
#include "tst_contactimport.moc"
