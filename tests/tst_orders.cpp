/*
 * Tests the order-import path, from cleaning a single spreadsheet cell up to the batch print
 * window's import and paste dialogs. The non-GUI tests write a CSV or workbook through TestData
 * and read it back with SpreadsheetReader. They then map its titles with ColumnMapping and compare
 * what OrderRecords::build merges, flattened by orderTexts over the Shown keys. The GUI tests open
 * a waybill in a BatchPrintDialog, call prepareBatch and register steps with whenModal before
 * clicking the button that opens the modal dialog. Results are read back from the receivers and
 * records data sets and from the messages ScriptedSeam collected.
 */
#include "AppError.h"
#include "BatchData.h"
#include "BatchPrintDialog.h"
#include "ColumnMapView.h"
#include "ColumnMapping.h"
#include "Database.h"
#include "ModalSteps.h"
#include "OrderImportDialog.h"
#include "OrderRecords.h"
#include "PasteOrdersDialog.h"
#include "PickService.h"
#include "ScriptedSeam.h"
#include "SpreadsheetReader.h"
#include "SpreadsheetWriter.h"
#include "TestData.h"
#include "TextEncoding.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

namespace {

// Returns the first descendant push button whose text equals the caption exactly, or nullptr when
// none matches.
QPushButton* buttonOf(QWidget* window, const QString& caption) {
    for (QPushButton* b : window->findChildren<QPushButton*>())
        if (b->text() == caption)
            return b;
    return nullptr;
}

// The fields of each order, "|"-joined in the order asked.
QStringList orderTexts(const OrderRecords::Table& t, const QStringList& keys) {
    QStringList out;
    for (const QStringList& row : t.rows) {
        // A key missing from t.keys gives indexOf -1, and QList::value(-1) yields an empty string,
        // so an unmapped field becomes an empty slot rather than an error.
        QStringList values;
        for (const QString& k : keys)
            values << row.value(t.keys.indexOf(k));
        out << values.join(QLatin1Char('|'));
    }
    return out;
}

// Field order of the expected strings in the export tests, eleven keys, so each expected order has
// eleven "|"-separated slots: name, mobile, fixed phone, the three region parts, address, goods,
// quantity, order number and remark.
const QStringList Shown{"R_Man", "R_Mobile", "R_Tel",  "R_S",     "R_X", "R_Z",
                        "R_A",   "IT_Name",  "IT_Num", "OrderNo", "OT11"};

// A pick service that picks nothing: every pick returns false and spacePostCode returns an empty
// string, so the batch window works only with the imported or pasted data.
class NoPicks : public PickService {
public:
    bool pickSendMan(MemDataSet&) override { return false; }
    bool pickRcvMan(MemDataSet&) override { return false; }
    bool pickRcvMans(MemDataSet&) override { return false; }
    QString spacePostCode(const QString&) override { return {}; }
};

// Loads the Bills columns through a query whose where 1=2 matches no row, then appends and posts
// one record. That record is the open waybill whose fields fill what each order lacks: 本店 reaches
// every printed record, while its goods and remark 02 are replaced by the order's own.
void openWaybill(MemDataSet& cds) {
    cds.loadFromQuery(Database::instance()->connection(), "select * from Bills where 1=2", {});
    cds.append();
    cds.setValue("S_Man", "本店");
    cds.setValue("IT_Name", "开着的物品");
    cds.setValue("OT12", "开着的备注02");
    cds.post();
}

} // namespace

class TestOrders : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Each row pairs a raw cell with the text clean must return. An exponent is expanded only
    // while it stays within 15 digits: 1.3800138E+10 becomes 13800138000, eleven digits, but
    // 3.71234567890123E+18 would need 19 and is kept as written. A trailing .0 is dropped, yet
    // 1.50 and 117.00 keep their decimals, and the ideographic space and tab are trimmed like
    // ordinary blanks.
    void clean_data() {
        QTest::addColumn<QString>("cell");
        QTest::addColumn<QString>("value");
        QTest::newRow("formula text") << "=\"13800138000\""
                                      << "13800138000";
        QTest::newRow("apostrophe") << "'3712345678901234567"
                                    << "3712345678901234567";
        QTest::newRow("exponent") << "1.3800138E+10"
                                  << "13800138000";
        QTest::newRow("exponent beyond 15 digits kept") << "3.71234567890123E+18"
                                                        << "3.71234567890123E+18";
        QTest::newRow(".0") << "13800138000.0"
                            << "13800138000";
        QTest::newRow("decimals kept") << "1.50"
                                       << "1.50";
        QTest::newRow("a price keeps its cents") << "117.00"
                                                 << "117.00";
        QTest::newRow("blanks") << QStringLiteral("\u3000 张三 \t") << "张三";
        QTest::newRow("blanks inside the formula") << " =\" 0571-88886666\" "
                                                   << "0571-88886666";
    }
    // Runs once per row of clean_data.
    void clean() {
        QFETCH(QString, cell);
        QFETCH(QString, value);
        QCOMPARE(OrderRecords::clean(cell), value);
    }

    // Order exports of the big marketplaces, as their shops download them, mapped by
    // their titles alone: exact phones, the goods lines of an order on one waybill.
    void exportFamilies_data() {
        // The CSV is given as raw bytes so each row controls its own encoding, GB18030 for taobao
        // and UTF-8 for the others.
        QTest::addColumn<QString>("file");
        QTest::addColumn<QByteArray>("csv");
        // One expected string per waybill. In taobao the two 3712…567 rows merge: goods joined
        // with 、, quantity 2+1=3, receiver and remark from the first row. Li Si's ="+86 139 0013
        // 9000" becomes 13900139000, and the ="0571-88886666" under 联系电话 lands in R_Tel.
        QTest::addColumn<QStringList>("orders");
        // CSV in GBK with ="…" and apostrophes, blanks after titles, one goods line per
        // row with the receiver left blank under the first.
        QTest::newRow("taobao") << "taobao.csv"
                                << TextEncoding::encodeGb18030(
                                       "订单编号,买家会员名,收货人姓名,收货地址 ,联系电话 ,联系手机,宝贝标题 "
                                       ",宝贝总数量,订单备注\r\n"
                                       "=\"3712345678901234567\",tb123,张三,浙江省 杭州市 西湖区 古荡街道 "
                                       "文三路100号,,'13800138000,保温杯,2,尽快发货\r\n"
                                       "=\"3712345678901234567\",,,,,,马克杯,1,\r\n"
                                       "=\"3712345678901234568\",tb456,李四,江苏省 南京市 鼓楼区 "
                                       "中山路1号,=\"0571-88886666\",=\"+86 139 0013 9000\",T恤,3,\r\n")
                                << QStringList{"张三|13800138000||浙江省|杭州市|西湖区|浙江省 杭州市 西湖区 "
                                               "古荡街道 文三路100号|保温杯、马克杯|3|"
                                               "3712345678901234567|尽快发货",
                                               "李四|13900139000|0571-88886666|江苏省|南京市|鼓楼区|江苏省 "
                                               "南京市 鼓楼区 中山路1号|T恤|3|3712345678901234568|"};
        // Split address columns, full-width brackets in a title, phones re-saved by a
        // spreadsheet program (exponent, ".0").
        QTest::newRow("pinduoduo")
            << "pdd.csv"
            << QByteArray("订单号,商品,商品数量（件）,收货人,手机,省,市,区,街道,详细地址,商家备忘\n"
                          "240101-001,纸巾,2,孙七,1.3800138E+10,广东省,深圳市,南山区,粤海街道,科技园1号,\n"
                          "240101-001,湿巾,1,,,,,,,,\n"
                          "240101-002,纸巾,5,周八,13912345678.0,湖北省,武汉市,洪山区,,珞喻路1037号,放门口\n")
            << QStringList{
                   "孙七|13800138000||广东省|深圳市|南山区|粤海街道科技园1号|纸巾、湿巾|3|240101-001|",
                   "周八|13912345678||湖北省|武汉市|洪山区|珞喻路1037号|纸巾|5|240101-002|放门口"};
        // Every line of an order carries the order number only on the first.
        QTest::newRow("douyin")
            << "douyin.csv"
            << QByteArray("主订单编号,选购商品,商品数量,收件人,收件人手机号,省,市,区,街道,详细地址,买家留言\n"
                          "'6912345678901234,面膜,1,吴九,'13711112222,浙江省,宁波市,海曙区,,中山西路1号,\n"
                          ",精华,2,,,,,,,,\n"
                          ",眼霜,1,,,,,,,,\n")
            << QStringList{
                   "吴九|13711112222||浙江省|宁波市|海曙区|中山西路1号|面膜、精华、眼霜|4|6912345678901234|"};
    }
    // Follows the same steps as an import, mapping by titles alone. In pinduoduo the 街道 and 详细地址
    // columns both map to R_A and join as 粤海街道科技园1号. In douyin the rows with a blank order number
    // join the order above, giving 1+2+1=4 items.
    void exportFamilies() {
        QFETCH(QString, file);
        QFETCH(QByteArray, csv);
        QFETCH(QStringList, orders);
        TestData data;
        data.writeFile(file, csv);
        const SheetData sheet = SpreadsheetReader::read(data.path(file));
        const QStringList keys = ColumnMapping::propose(sheet.headers);
        // Called only for its AppError when no column names a receiver; its result is not used.
        ColumnMapping::requireReceiver(keys);
        QCOMPARE(orderTexts(OrderRecords::build(sheet, keys), Shown), orders);
    }

    // An .xlsx with numbers stored as numbers (phones, order numbers), the receiver
    // repeated on each goods line of an order, and a totals row at the end.
    void jdWorkbookWithNumbers() {
        // The workbook is written and read back so that numbers arrive as numbers: 250000000001.0
        // must come out as 250000000001, with no .0 or exponent.
        TestData data;
        SheetOut out;
        out.headers = {"订单号", "商品名称", "订购数量", "客户姓名", "客户地址", "联系电话", "商家备注"};
        out.rows = {
            {250000000001.0, "手机壳", 1.0, "王五", "北京朝阳区三里屯路19号", 13600001111.0, ""},
            {250000000001.0, "钢化膜", 2.0, "王五", "北京朝阳区三里屯路19号", 13600001111.0, ""},
            {250000000002.0, "数据线", 1.0, "赵六", "上海市浦东新区世纪大道1号", "86-13700002222", "加急"},
            {"合计", "", 4.0, "", "", "", ""}};
        SpreadsheetWriter::write(data.path("jd.xlsx"), out);
        const SheetData sheet = SpreadsheetReader::read(data.path("jd.xlsx"));
        const OrderRecords::Table t = OrderRecords::build(sheet, ColumnMapping::propose(sheet.headers));
        // 联系电话 maps to R_Tel, so the mobile slot stays empty. 86-13700002222 loses its country
        // prefix, and province and city are derived from the address, e.g. 北京朝阳区… gives
        // 北京市|北京市|朝阳区.
        QCOMPARE(orderTexts(t, Shown), QStringList({"王五||13600001111|北京市|北京市|朝阳区|"
                                                    "北京朝阳区三里屯路19号|手机壳、钢化膜|3|250000000001|",
                                                    "赵六||13700002222|上海市|上海市|浦东新区|"
                                                    "上海市浦东新区世纪大道1号|数据线|1|250000000002|加急"}));
        // Four sheet rows are read: three goods lines that form two orders, plus the totals row.
        QCOMPARE(t.linesRead, 4);
        QCOMPARE(t.skipped, 1); // the totals row joins no order
    }

    void refusedWhenNothingNamesAReceiver() {
        TestData data;
        data.writeFile("stock.csv", "商品编码,商品名称,库存\nA1,保温杯,20\n");
        const SheetData sheet = SpreadsheetReader::read(data.path("stock.csv"));
        const QStringList keys = ColumnMapping::propose(sheet.headers);
        // Only 商品名称 is recognised, so no receiver column exists.
        QCOMPARE(keys, QStringList({"", "IT_Name", ""}));
        // QFAIL runs only if requireReceiver returns instead of throwing. The message must name
        // both titles a user could add.
        try {
            ColumnMapping::requireReceiver(keys);
            QFAIL("accepted");
        } catch (const AppError& e) {
            QVERIFY(e.text().contains("收货人姓名") && e.text().contains("收货地址"));
        }
    }

    // Titles of shops' own sheets: 城市 is the city, 公司 the company, 备注 the receiver's
    // first remark; in the program's own contact workbook 城市 stays the destination.
    void proposedForPlainTitles() {
        // 城市 goes to R_X among a shop's plain titles; beside 地址(市), which takes R_X, it becomes
        // R_City.
        TestData data;
        data.openDatabase();
        QCOMPARE(ColumnMapping::propose({"姓名", "城市", "公司", "备注"}),
                 QStringList({"R_Man", "R_X", "R_Comp", "R_Oth01"}));
        QCOMPARE(ColumnMapping::propose({"联系人", "城市", "地址(市)"}),
                 QStringList({"R_Man", "R_City", "R_X"}));
        // Beside a column that names the field exactly, a short title fills nothing.
        QCOMPARE(ColumnMapping::propose({"备注01", "备注", "公司名称", "公司", "收货人姓名", "姓名"}),
                 QStringList({"R_Oth01", "", "R_Comp", "", "R_Man", ""}));
        // 电话 is left empty because 联系电话 names R_Tel exactly, while 收货城市 still maps to R_X.
        QCOMPARE(ColumnMapping::propose({"收货人", "收货城市", "电话", "联系电话"}),
                 QStringList({"R_Man", "R_X", "", "R_Tel"}));
        // Every column that is no alias still joins its field ("街道" then "详细地址").
        QCOMPARE(ColumnMapping::propose({"街道", "详细地址"}), QStringList({"R_A", "R_A"}));
    }

    // A contact workbook of the program's own titles with a shop's own 备注 beside 备注01:
    // the remark column keeps its value alone, on the window's and the command line's paths.
    void exactTitleWinsItsField() {
        // Because 备注01 names R_Oth01 exactly, 备注 is left unmapped. The 15-digit value must
        // therefore arrive whole and not be joined with x.
        TestData data;
        data.openDatabase();
        data.writeFile("c.csv", "联系人,手机,地址,备注01,备注\n张三,13800000000,杭州,773012345678901,x\n");
        const SheetData sheet = SpreadsheetReader::read(data.path("c.csv"));
        const OrderRecords::Table t = OrderRecords::build(sheet, ColumnMapping::propose(sheet.headers));
        QCOMPARE(t.rows.first().value(t.keys.indexOf("R_Oth01")), QStringLiteral("773012345678901"));
        // The map file names only 联系人. The expected list shows the other titles still proposed,
        // and the exact-title rule still leaves 备注 empty.
        data.writeFile("map.ini", "[map]\n联系人=R_Man\n");
        QCOMPARE(ColumnMapping::fromMapFile(data.path("map.ini"), sheet.headers),
                 QStringList({"R_Man", "R_Mobile", "R_A", "R_Oth01", ""}));
    }

    // 货号 is unknown at first. remember stores the user's choice for this set of titles, and it
    // then wins even over a proposal: 备注 becomes OT12 instead of R_Oth01.
    void mappingRememberedPerTitleSet() {
        TestData data;
        data.openDatabase();
        const QStringList titles{"收件人", "货号", "备注"};
        QCOMPARE(ColumnMapping::propose(titles), QStringList({"R_Man", "", "R_Oth01"}));
        ColumnMapping::remember(titles, {"R_Man", "IT_Name", "OT12"});
        // Same titles in another order and with trailing blanks: the same set.
        QCOMPARE(ColumnMapping::propose({"备注 ", "收件人", "货号"}),
                 QStringList({"OT12", "R_Man", "IT_Name"}));
        // A set with one title fewer is a different set, so the plain proposal returns.
        QCOMPARE(ColumnMapping::propose({"收件人", "货号"}), QStringList({"R_Man", ""}));
    }

    // In the map file a line starting with ; is ignored and field names match regardless of case
    // (r_mobile gives R_Mobile). An empty value leaves its column unmapped, and titles not in the
    // file are still proposed (收件人 gives R_Man).
    void mapFile() {
        TestData data;
        data.openDatabase();
        data.writeFile(
            "map.ini",
            "; columns of our sheet\r\n[map]\r\n货号=IT_Name\r\n收件人手机=r_mobile\r\n买家留言=\r\n");
        QCOMPARE(
            ColumnMapping::fromMapFile(data.path("map.ini"), {"收件人", "货号", "收件人手机", "买家留言"}),
            QStringList({"R_Man", "IT_Name", "R_Mobile", ""}));
        // A misspelt field name is refused rather than ignored.
        data.writeFile("bad.ini", "[map]\n货号=IT_Nmae\n");
        QVERIFY_THROWS_EXCEPTION(AppError, ColumnMapping::fromMapFile(data.path("bad.ini"), {"货号"}));
        // A file without a [map] section is refused.
        data.writeFile("none.ini", "[other]\n货号=IT_Name\n");
        QVERIFY_THROWS_EXCEPTION(AppError, ColumnMapping::fromMapFile(data.path("none.ini"), {"货号"}));
        // Files that are no mapping: empty, a picture's bytes, something huge.
        data.writeFile("empty.ini", "");
        data.writeFile("picture.ini", QByteArray("\xFF\xD8\xFF\xE0\x00\x10JFIF\x00[map\x00=\xFF", 18));
        data.writeFile("huge.ini", "[map]\n" + QByteArray(2 * 1024 * 1024, 'x'));
        // missing.ini is never written, so a path that does not exist must throw AppError like the
        // unusable files.
        for (const char* name : {"empty.ini", "picture.ini", "huge.ini", "missing.ini"})
            QVERIFY_THROWS_EXCEPTION(AppError,
                                     ColumnMapping::fromMapFile(data.path(QLatin1String(name)), {"货号"}));
    }

    // 导入订单 in the batch window: the user sees the mapping, changes one field box with
    // the keyboard, imports; the list shows the mapped fields and every waybill gets its
    // own goods, quantity and remark, the rest from the open waybill.
    void batchImportsOrders() {
        // Rows 1001 twice and 1002 must become two waybills. 规格 starts unmapped and is pointed at
        // OT12 through the mapping window.
        TestData data;
        data.openDatabase();
        ScriptedSeam seam;
        data.writeFile("orders.csv", "订单编号,收货人姓名,联系手机,收货地址,宝贝标题,宝贝总数量,规格\n"
                                     "1001,张三,13800138000,浙江省 杭州市 西湖区 文三路1号,保温杯,2,红色\n"
                                     "1001,,,,马克杯,1,蓝色\n"
                                     "1002,李四,13900139000,江苏省 南京市 鼓楼区 中山路1号,T恤,1,L\n");
        // File name handed out by the scripted seam when the import asks for a file.
        seam.fileNames = {data.path("orders.csv")};
        NoPicks pick;
        BatchPrintDialog batch(&pick, {});
        openWaybill(batch.records());
        batch.prepareBatch();
        batch.show();
        QVERIFY(QTest::qWaitForWindowExposed(&batch));
        bool mapped = false;
        // The steps are registered before the click at the end, because that click returns only
        // after the dialog closes. mapped proves the steps actually ran.
        whenModal<OrderImportDialog>([&mapped](OrderImportDialog* dialog) {
            ColumnMapView* map = dialog->map();
            // Map rows follow the sheet's columns: row 4 is the fifth title, and column 1 shows
            // the values of all three rows joined by " | ".
            QCOMPARE(map->item(4, 0)->text(), QStringLiteral("宝贝标题"));
            QCOMPARE(map->item(4, 1)->text(), QStringLiteral("保温杯 | 马克杯 | T恤"));
            QCOMPARE(map->fieldBox(4)->currentData().toString(), QStringLiteral("IT_Name"));
            QCOMPARE(map->fieldBox(6)->currentData().toString(), QString()); // 规格: unknown
            // The user opens 规格's box and picks 备注02 from its list.
            QComboBox* variant = map->fieldBox(6);
            variant->setFocus();
            // The value is chosen through the open popup and the Return key, as a keyboard user
            // would, rather than by setting the index directly.
            variant->showPopup();
            const int at = variant->findData(QStringLiteral("OT12"));
            auto* view = variant->view();
            view->setCurrentIndex(view->model()->index(at, 0));
            QTest::keyClick(view, Qt::Key_Return);
            QCOMPARE(variant->currentData().toString(), QStringLiteral("OT12"));
            mapped = true;
            QTest::mouseClick(dialog->findChild<QPushButton*>("importButton"), Qt::LeftButton);
        });
        QTest::mouseClick(buttonOf(&batch, "导入订单"), Qt::LeftButton);
        QVERIFY(mapped);
        // Three goods rows merge into two receivers, and the status message reports both counts.
        QCOMPARE(batch.receivers().recordCount(), 2);
        QCOMPARE(seam.messages.last().text, QStringLiteral("表格的 3 行商品合并为 2 张快递单。"));
        // The grid shows the mapped fields after the contact columns.
        QAbstractItemModel* grid = batch.grid()->model();
        QStringList titles;
        // The grid's first 15 columns are the contact columns; the mapped fields follow, the OT12
        // column titled with its label and key.
        for (int c = 15; c < grid->columnCount(); ++c)
            titles << grid->headerData(c, Qt::Horizontal).toString();
        QCOMPARE(titles, QStringList({"订单编号", "物品名称", "物品数量", "备注02(OT12)"}));
        // Printing builds one record per waybill. The open waybill's 开着的物品 and 开着的备注02 are
        // replaced by each order's goods, 2+1=3 items and the first row's 红色, while S_Man 本店 is
        // kept.
        QTest::mouseClick(buttonOf(&batch, "批量打印"), Qt::LeftButton);
        QVERIFY(batch.batchOk());
        QStringList records;
        for (int r = 0; r < batch.records().recordCount(); ++r) {
            batch.records().setCurrentRow(r);
            QStringList v;
            for (const char* f :
                 {"S_Man", "R_Man", "R_Mobile", "R_S", "R_Z", "R_A", "IT_Name", "IT_Num", "OT12"})
                v << batch.records().text(QLatin1String(f));
            records << v.join('|');
        }
        QCOMPARE(
            records,
            QStringList(
                {"本店|张三|13800138000|浙江省|西湖区|浙江省 杭州市 西湖区 文三路1号|保温杯、马克杯|3|红色",
                 "本店|李四|13900139000|江苏省|鼓楼区|江苏省 南京市 鼓楼区 中山路1号|T恤|1|L"}));
        // Each waybill knows its order, to be kept with its history row.
        QCOMPARE(BatchData::orderNumbers(batch.receivers()), QStringList({"1001", "1002"}));
    }

    // A workbook naming no receiver is refused in the mapping window; the user can still
    // choose a field and import.
    void batchRefusesAMappingWithoutReceiver() {
        // Neither 客户 nor 货 is recognised, so no receiver column is proposed.
        TestData data;
        data.openDatabase();
        ScriptedSeam seam;
        data.writeFile("odd.csv", "客户,货\n张三,杯子\n");
        seam.fileNames = {data.path("odd.csv")};
        NoPicks pick;
        BatchPrintDialog batch(&pick, {});
        openWaybill(batch.records());
        batch.prepareBatch();
        whenModal<OrderImportDialog>([&seam](OrderImportDialog* dialog) {
            // The first import click is refused: the dialog stays open and a message explains why.
            // Only after column 0 is set to R_Man does the second click import.
            QTest::mouseClick(dialog->findChild<QPushButton*>("importButton"), Qt::LeftButton);
            QVERIFY(dialog->isVisible());
            QVERIFY(seam.messages.last().text.startsWith("表格中没有可识别的收件人列"));
            dialog->map()->fieldBox(0)->setCurrentIndex(dialog->map()->fieldBox(0)->findData("R_Man"));
            QTest::mouseClick(dialog->findChild<QPushButton*>("importButton"), Qt::LeftButton);
        });
        QTest::mouseClick(buttonOf(&batch, "导入订单"), Qt::LeftButton);
        // Receivers use field names without the R_ prefix, e.g. Man.
        QCOMPARE(batch.receivers().recordCount(), 1);
        QCOMPARE(batch.receivers().text("Man"), QStringLiteral("张三"));
    }

    // 粘贴地址 with orders in every shape a clerk pastes them, pasted with Ctrl+V: each order
    // its own row with what it lacks; an order that runs into another is marked, counted and
    // not added, never merged into one.
    void batchPastesSeveralOrders_data() {
        // shown holds the name and column 8, which lists what could not be recognised. added holds
        // what reaches the receivers, with mobile and fixed phone concatenated since only one is
        // ever filled.
        QTest::addColumn<QString>("paste");
        QTest::addColumn<QStringList>("shown"); // 联系人|未能识别
        QTest::addColumn<QString>("status");
        QTest::addColumn<QStringList>("added"); // 联系人|手机 or 固定电话|市/县|地址
        // 王五's masked phone is kept as given and 赵六's postcode is dropped. 孙七's address names no
        // known place, so column 8 lists 省、市/县 and the city stays empty, yet the order is still
        // added.
        QTest::newRow("a chat") << QStringLiteral(
                                       "张三 13800138000\n浙江省杭州市西湖区文三路1号\n"
                                       "李四 +86 139 0013 9000 江苏南京鼓楼区中山路1号\n\n"
                                       "收货人：王五\n手机号码：137****0000\n所在地区：广东省 深圳市 "
                                       "南山区\n详细地址：科技园1号\n\n"
                                       "赵六，13600001111，上海市 上海市 浦东新区 世纪大道1号，200120\n"
                                       "孙七 13500002222 火星基地1号")
                                << QStringList{"张三|", "李四|", "王五|", "赵六|", "孙七|省、市/县"}
                                << QStringLiteral("共识别 5 单。")
                                << QStringList{"张三|13800138000|杭州市|文三路1号",
                                               "李四|13900139000|南京市|中山路1号",
                                               "王五|137****0000|深圳市|科技园1号",
                                               "赵六|13600001111|上海市|世纪大道1号",
                                               "孙七|13500002222||火星基地1号"};
        // The 孙丽 line holds two orders, so six rows are shown but only five are added. The Hong
        // Kong order is normalised to +852-91234567 and 香港特别行政区, and only its 镇/区 is reported
        // missing.
        QTest::newRow("one per line")
            << QStringLiteral("张伟 13812345678 浙江省杭州市西湖区文三路100号\n"
                              "赵强 13900001111 北京市朝阳区建国路88号\n"
                              "陈静 电话：0571-88886666 浙江杭州西湖区学院路28号\n"
                              "香港九龙尖沙咀弥敦道100号 陈大文 +852 9123 4567\n"
                              "孙丽 13600003333 四川省成都市武侯区一环路南一段24号 周杰 13500002222 "
                              "湖北省武汉市洪山区珞喻路1号\n"
                              "郑爽 17012345678 湖北省武汉市洪山区珞喻路1037号")
            << QStringList{"张伟|",
                           "赵强|",
                           "陈静|",
                           "陈大文|镇/区",
                           "孙丽|像是几单连在一起，请在上面把它们分开",
                           "郑爽|"}
            << QStringLiteral("共识别 5 单；1 单未能识别（几单连在一起，红色标出），不会添加。")
            << QStringList{"张伟|13812345678|杭州市|文三路100号", "赵强|13900001111|北京市|建国路88号",
                           "陈静|0571-88886666|杭州市|学院路28号",
                           "陈大文|+852-91234567|香港特别行政区|九龙尖沙咀弥敦道100号",
                           "郑爽|17012345678|武汉市|珞喻路1037号"};
        // Orders are split from a plain three-line rhythm without separators, and from labelled
        // lines with blank lines between them.
        QTest::newRow("three lines each, labelled with blank lines between")
            << QStringLiteral(
                   "张三\n13800138000\n浙江省杭州市西湖区文三路1号\n李四\n13900139000\n江苏省南京市鼓楼区中山"
                   "路1号\n"
                   "收货人：王五\n\n手机号码：13700137000\n\n详细地址：广东省广州市天河区体育西路1号")
            << QStringList{"张三|", "李四|", "王五|"} << QStringLiteral("共识别 3 单。")
            << QStringList{"张三|13800138000|杭州市|文三路1号", "李四|13900139000|南京市|中山路1号",
                           "王五|13700137000|广州市|体育西路1号"};
    }
    // Pasting with Ctrl+V is enough to fill the grid; rows and status are read before 添加 closes
    // the dialog.
    void batchPastesSeveralOrders() {
        QFETCH(QString, paste);
        QFETCH(QStringList, shown);
        QFETCH(QString, status);
        QFETCH(QStringList, added);
        TestData data;
        data.openDatabase();
        ScriptedSeam seam;
        NoPicks pick;
        BatchPrintDialog batch(&pick, {});
        openWaybill(batch.records());
        batch.prepareBatch();
        batch.show();
        QVERIFY(QTest::qWaitForWindowExposed(&batch));
        QStringList rows;
        QString said;
        whenModal<PasteOrdersDialog>([&rows, &said, paste](PasteOrdersDialog* dialog) {
            QGuiApplication::clipboard()->setText(paste);
            dialog->pastedText()->setFocus();
            QTest::keyClick(dialog->pastedText(), Qt::Key_V, Qt::ControlModifier);
            for (int r = 0; r < dialog->grid()->rowCount(); ++r)
                rows << dialog->grid()->item(r, 0)->text() + "|" + dialog->grid()->item(r, 8)->text();
            said = dialog->findChild<QLabel*>("status")->text();
            QTest::mouseClick(dialog->findChild<QPushButton*>("addButton"), Qt::LeftButton);
        });
        QTest::mouseClick(buttonOf(&batch, "粘贴地址"), Qt::LeftButton);
        QCOMPARE(rows, shown);
        // Compared by prefix, since text may follow the counts. The actual text is shown on
        // failure.
        QVERIFY2(said.startsWith(status), qPrintable(said));
        QStringList receivers;
        for (int r = 0; r < batch.receivers().recordCount(); ++r) {
            batch.receivers().setCurrentRow(r);
            receivers << batch.receivers().text("Man") + "|" + batch.receivers().text("Mobile") +
                             batch.receivers().text("Tel") + "|" + batch.receivers().text("X") + "|" +
                             batch.receivers().text("A");
        }
        QCOMPARE(receivers, added);
    }
};

QTEST_MAIN(TestOrders)
#include "tst_orders.moc"
