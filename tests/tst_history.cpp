/*
 * Drives the history window, the number pool window, the number import dialog and the kept-prints
 * journal against a fresh test database, and checks what each shows, finds, writes and records.
 * Most tests open a TestData database and set up a ScriptedSeam with a fixed time, scripted
 * answers to questions, and a record of the messages and questions shown. They insert Bills or
 * CODES rows directly, open a window, and read its PagedRowsModel through column(). The pool tests
 * follow the FLAG letters N, A and Y as draw, recycle, discard and setFlags move numbers between
 * them. The journal test places damaged files beside a kept print to check how recovery sorts
 * them.
 */
#include "BillOrders.h"
#include "Database.h"
#include "HistoryWindow.h"
#include "ModalSteps.h"
#include "NumberImportDialog.h"
#include "NumberPool.h"
#include "NumberPoolWindow.h"
#include "OrderRecords.h"
#include "PagedRowsModel.h"
#include "Period.h"
#include "ScanNumberTool.h"
#include "ScriptedSeam.h"
#include "SheetPreview.h"
#include "SpreadsheetReader.h"
#include "SpreadsheetWriter.h"
#include "StatusMarkTool.h"
#include "TestData.h"
#include "UnrecordedPrints.h"
#include "UserTyping.h"
#include "WaybillTemplate.h"
#include "WebPrints.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QInputDialog>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QTableView>
#include <QTest>

namespace {
// Fills only print time, receiver and barcode; every other Bills column is left to the table's
// defaults.
void addBill(const QString& printTime, const QString& rman, const QString& barcode = {}) {
    Database::instance()->exec("insert into Bills (PrintTime, R_Man, BillBarCode) values (?, ?, ?)",
                               {printTime, rman, barcode});
}

// Collects one field's display text for every row the model reports, in row order.
QStringList column(PagedRowsModel* model, const QString& field) {
    QStringList values;
    for (int r = 0; r < model->count(); ++r)
        values << model->data(model->index(r, model->columnOf(field))).toString();
    return values;
}
} // namespace

class TestHistory : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The rows use a Wednesday, and a Sunday of the same week, so they show that weeks run Monday
    // to Sunday and that rolling periods count today.
    void periods_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QDate>("today");
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QDate>("to");
        const QDate wed(2026, 12, 9), sun(2026, 12, 13);
        using K = Period::Kind;
        QTest::newRow("today") << int(K::Today) << wed << wed << wed;
        QTest::newRow("yesterday") << int(K::Yesterday) << wed << QDate(2026, 12, 8) << QDate(2026, 12, 8);
        QTest::newRow("day before") << int(K::DayBefore) << wed << QDate(2026, 12, 7) << QDate(2026, 12, 7);
        // Last three days starts two days back and ends today; last seven days starts six days
        // back.
        QTest::newRow("3 days") << int(K::Last3Days) << wed << QDate(2026, 12, 7) << wed;
        QTest::newRow("7 days on a Wednesday") << int(K::Last7Days) << wed << QDate(2026, 12, 3) << wed;
        QTest::newRow("this week on a Wednesday")
            << int(K::ThisWeek) << wed << QDate(2026, 12, 7) << QDate(2026, 12, 13);
        // On the Sunday, this week ends on that same day.
        QTest::newRow("this week on a Sunday") << int(K::ThisWeek) << sun << QDate(2026, 12, 7) << sun;
        QTest::newRow("last week") << int(K::LastWeek) << wed << QDate(2026, 11, 30) << QDate(2026, 12, 6);
        QTest::newRow("week before") << int(K::WeekBefore) << wed << QDate(2026, 11, 23)
                                     << QDate(2026, 11, 29);
        // Last week across the new year takes its Monday from the previous year and its Sunday
        // from the new one.
        QTest::newRow("last week over new year")
            << int(K::LastWeek) << QDate(2026, 1, 7) << QDate(2025, 12, 29) << QDate(2026, 1, 4);
        // This month runs from the 1st to the month's last day, the 28th in a non-leap February.
        QTest::newRow("this month") << int(K::ThisMonth) << QDate(2026, 2, 10) << QDate(2026, 2, 1)
                                    << QDate(2026, 2, 28);
        QTest::newRow("last month in January")
            << int(K::LastMonth) << QDate(2026, 1, 5) << QDate(2025, 12, 1) << QDate(2025, 12, 31);
        // Last three months covers the current month and the two before it in full, so in February
        // it reaches back to the previous year's December.
        QTest::newRow("3 months in March")
            << int(K::Last3Months) << QDate(2026, 3, 15) << QDate(2026, 1, 1) << QDate(2026, 3, 31);
        QTest::newRow("3 months in February")
            << int(K::Last3Months) << QDate(2026, 2, 1) << QDate(2025, 12, 1) << QDate(2026, 2, 28);
    }
    void periods() {
        QFETCH(int, kind);
        QFETCH(QDate, today);
        QFETCH(QDate, from);
        QFETCH(QDate, to);
        // range gives a pair: first is the start day and second the end day, and both days belong
        // to the period.
        const auto range = Period::range(Period::Kind(kind), today);
        QCOMPARE(range.first, from);
        QCOMPARE(range.second, to);
    }

    void historyRangeAndSearch() {
        TestData data;
        data.openDatabase();
        ScriptedSeam seam;
        // The fixed time puts today mid-month, so the window opens on this month so far.
        seam.fixedTime = QDateTime(QDate(2026, 12, 12), QTime(9, 0));
        // Rows sit on the period's edges: the last second of the previous month, the first second
        // of this month, the last second of today and the first second of tomorrow. A name with a
        // quote and a percent sign tests how the search handles them.
        addBill("2026-11-30 23:59:59", "上月");
        addBill("2026-12-01 00:00:00", "月初", "SF1");
        addBill("2026-12-12 23:59:59", "今天晚上");
        addBill("2026-12-13 00:00:00", "明天");
        addBill("2026-12-05 10:00:00", "O'Neil 100%");
        HistoryWindow bills;
        bills.show();
        // The default range starts on the 1st of this month and ends today.
        QCOMPARE(bills.fromDate()->date(), QDate(2026, 12, 1));
        QCOMPARE(bills.toDate()->date(), QDate(2026, 12, 12));
        // Rows come in the order they were added rather than by print time, and both out-of-range
        // edges are left out.
        QCOMPARE(column(bills.rows(), "R_Man"), QStringList({"月初", "今天晚上", "O'Neil 100%"}));
        bills.fromDate()->setDate(QDate(2026, 12, 12));
        bills.runQuery();
        QCOMPARE(column(bills.rows(), "R_Man"), QStringList({"今天晚上"})); // 23:59:59 on the end day counts
        bills.setPeriod(int(Period::Kind::ThisMonth));
        // Lowercase sf1 finds the barcode SF1, so the search ignores case.
        bills.searchBox()->setText("sf1");
        bills.runQuery();
        QCOMPARE(column(bills.rows(), "R_Man"), QStringList({"月初"}));
        // A percent sign matches only the name that contains one, so it is searched for as text
        // and not as a wildcard.
        bills.searchBox()->setText("%");
        bills.runQuery();
        QCOMPARE(column(bills.rows(), "R_Man"), QStringList({"O'Neil 100%"}));
        bills.searchBox()->setText("上月"); // outside the range
        bills.runQuery();
        QCOMPARE(bills.rows()->count(), 0);
        // The barcode column is shown and the sender-city column is hidden.
        QVERIFY(!bills.grid()->isColumnHidden(bills.rows()->columnOf("BillBarCode")));
        QVERIFY(bills.grid()->isColumnHidden(bills.rows()->columnOf("S_City")));
        // The Status header carries its own background colour.
        QCOMPARE(bills.rows()
                     ->headerData(bills.rows()->columnOf("Status"), Qt::Horizontal, Qt::BackgroundRole)
                     .value<QColor>(),
                 QColor(0xF2, 0xED, 0xAA));
    }

    // 只看网页打印, clicked, narrows the list to the rows the print service printed, within
    // the period and search as they are; clicked again, everything is back.
    void webPrintsFilter() {
        TestData data;
        data.openDatabase();
        ScriptedSeam seam;
        seam.fixedTime = QDateTime(QDate(2026, 12, 12), QTime(9, 0));
        addBill("2026-12-02 10:00:00", "窗口打的");
        addBill("2026-12-03 10:00:00", "网页打的");
        addBill("2026-11-03 10:00:00", "上月网页");
        const QList<qint64> ids{
            Database::instance()->scalar("select ID from Bills where R_Man='网页打的'").toLongLong(),
            Database::instance()->scalar("select ID from Bills where R_Man='上月网页'").toLongLong()};
        // Marks two bills as web prints, one of them from last month, which lies outside the
        // default period.
        WebPrints::mark(Database::instance()->connection(), {{ids[0], "d1", "SF1"}, {ids[1], "d2", "SF2"}},
                        "T1", "https://erp.example.com");
        HistoryWindow bills;
        bills.show();
        QVERIFY(QTest::qWaitForWindowExposed(&bills));
        // Only this month's two bills are listed before the filter.
        QCOMPARE(bills.rows()->count(), 2);
        // Clicks at x = 8, halfway down, where the box's indicator sits, so the box toggles as it
        // would for a user's click.
        QTest::mouseClick(bills.webOnlyBox(), Qt::LeftButton, {},
                          QPoint(8, bills.webOnlyBox()->height() / 2));
        // Only the web print inside the period is left; last month's web print stays out because
        // the period still applies.
        QCOMPARE(column(bills.rows(), "R_Man"), QStringList({"网页打的"}));
        QTest::mouseClick(bills.webOnlyBox(), Qt::LeftButton, {},
                          QPoint(8, bills.webOnlyBox()->height() / 2));
        // A second click clears the filter and both rows of the period return.
        QCOMPARE(bills.rows()->count(), 2);
    }

    // The order a waybill shipped shows in 订单编号 and is found by its number typed in the
    // search box; 导出发货单 writes the listed orders with the carrier of the template that
    // printed them (a template without one is asked once, and keeps the answer) and the
    // number, as .xlsx and as .csv (long numbers as text a spreadsheet keeps), leaving out
    // waybills of no order.
    void ordersShownFoundAndExported() {
        TestData data;
        data.openDatabase();
        ScriptedSeam seam;
        seam.fixedTime = QDateTime(QDate(2026, 12, 12), QTime(9, 0));
        // One template names its carrier in its text, and the label template names none.
        const int sf = TestData::addTemplate("顺丰面单", "[Template]\r\nType=T\r\nCarrier=顺丰速运\r\n");
        const int label = TestData::addTemplate("标签", "[S01_R_Man]\r\nFieldName=R_Man\r\n");
        // Four bills: one with an order printed on the carrier template, one of no order that the
        // export must leave out, one label bill with only a scanned barcode, and one label bill
        // with long order and waybill numbers.
        for (const auto& [man, model, number, scanned, order] :
             {std::tuple{"甲", sf, "SF1", "", "2026121200001"}, std::tuple{"乙", sf, "SF2", "", ""},
              std::tuple{"丙", label, "", "YT9", "2026121200003"},
              std::tuple{"丁", label, "773012345678901", "", "3712345678901234567"}}) {
            Database::instance()->exec(
                "insert into Bills (PrintTime, R_Man, BillNo, BillBarCode, ModelID, ModelName) values (?, ?, "
                "?, ?, "
                "?, ?)",
                {"2026-12-12 08:00:00", man, number, scanned, model, model == sf ? "顺丰面单" : "标签"});
            // Only bills with a non-empty order are linked, each to the row just inserted, found
            // through max(ID).
            if (*order)
                BillOrders::mark(
                    Database::instance()->connection(),
                    {{Database::instance()->scalar("select max(ID) from Bills").toLongLong(), order}});
        }
        HistoryWindow bills;
        bills.show();
        QVERIFY(QTest::qWaitForWindowExposed(&bills));
        QCOMPARE(column(bills.rows(), "OrderNo"),
                 QStringList({"2026121200001", "", "2026121200003", "3712345678901234567"}));
        QVERIFY(!bills.grid()->isColumnHidden(bills.rows()->columnOf("OrderNo")));
        // Part of an order number, ended with Enter, finds its bill, so the search matches inside
        // the order column.
        QTest::keyClicks(bills.searchBox(), "200003");
        QTest::keyClick(bills.searchBox(), Qt::Key_Return);
        QCOMPARE(column(bills.rows(), "R_Man"), QStringList({"丙"}));
        // Clearing the box and pressing Enter lists every bill again before the export.
        bills.searchBox()->clear();
        QTest::keyClick(bills.searchBox(), Qt::Key_Return);

        // Finds the export button by its label.
        QPushButton* exportButton = nullptr;
        for (QPushButton* b : bills.findChildren<QPushButton*>())
            if (b->text() == "导出发货单")
                exportButton = b;
        QVERIFY(exportButton);
        QStringList asked;
        // Whenever an input dialog opens, records its label, replaces the editable combo's text
        // with a carrier name and confirms with Enter.
        whenModal<QInputDialog>([&asked](QInputDialog* d) {
            asked << d->labelText();
            auto* box = d->findChild<QComboBox*>();
            QVERIFY(box && box->isEditable());
            box->lineEdit()->selectAll();
            type(box->lineEdit(), QStringLiteral("中通快递"));
            QTest::keyClick(box->lineEdit(), Qt::Key_Return);
        });
        // Each export takes its save path from seam.fileNames; the same checks run for the .xlsx
        // and for the .csv.
        for (const char* name : {"发货单.xlsx", "发货单.csv"}) {
            seam.fileNames = {data.path(name)};
            QTest::mouseClick(exportButton, Qt::LeftButton);
            const SheetData sheet = SpreadsheetReader::read(data.path(name));
            QCOMPARE(sheet.headers, QStringList({"订单编号", "物流公司", "运单号"}));
            // Three rows, because the bill without an order is left out.
            QCOMPARE(sheet.rows.size(), 3);
            QStringList rows;
            // Order and waybill numbers go through OrderRecords::clean before comparing, so the
            // CSV's text markers around long numbers do not count.
            for (const SheetRow& row : sheet.rows)
                rows << OrderRecords::clean(row.value(0)) + "|" + row.value(1) + "|" +
                            OrderRecords::clean(row.value(2));
            // The carrier-template bill takes its carrier from the template. The label bills take
            // the typed answer. The waybill column shows the scanned barcode when a bill has no
            // BillNo.
            QCOMPARE(rows, QStringList({"2026121200001|顺丰速运|SF1", "2026121200003|中通快递|YT9",
                                        "3712345678901234567|中通快递|773012345678901"}));
        }
        QCOMPARE(asked.size(), 1); // once, for the template without a carrier
        QVERIFY(asked.first().contains("标签"));
        // The answer is saved on the label template, which is why the second export does not ask
        // again.
        QCOMPARE(WaybillTemplate::carrierOf(Database::instance()->connection(), label),
                 QStringLiteral("中通快递"));
        const QByteArray csv = data.readFile("发货单.csv");
        QVERIFY(csv.startsWith("\xEF\xBB\xBF\"订单编号\""));
        // Long numbers are written as ="…" so a spreadsheet keeps every digit as text; rows end
        // with CRLF.
        QVERIFY(csv.contains("=\"3712345678901234567\",\"中通快递\",=\"773012345678901\"\r\n"));
    }

    // A printed waybill is found by its number from the pool, its receiver's mobile or
    // landline however written, typed and ended with Enter; a period from the menu shows
    // at once.
    void historyFindsTheWaybill() {
        TestData data;
        data.openDatabase();
        ScriptedSeam seam;
        seam.fixedTime = QDateTime(QDate(2026, 12, 12), QTime(9, 0));
        // Three bills: one with a mobile and a landline, one with a mobile only, and one with
        // neither.
        Database::instance()->exec(
            "insert into Bills (PrintTime, R_Man, BillNo, R_Mobile, R_Tel) values "
            "('2026-12-03 10:00:00', '甲', 'YT7700001', '13912345678', '0571-88886666'),"
            "('2026-12-04 10:00:00', '乙', 'YT7700002', '13800000000', ''),"
            "('2026-12-11 10:00:00', '丙', 'YT7700003', '', '')");
        HistoryWindow bills;
        bills.show();
        // The waybill-number column is shown, with a two-line header.
        QVERIFY(!bills.grid()->isColumnHidden(bills.rows()->columnOf("BillNo")));
        QCOMPARE(bills.rows()->headerData(bills.rows()->columnOf("BillNo"), Qt::Horizontal).toString(),
                 QStringLiteral("管理\n运单号"));
        // Each pair is the text typed and the receivers expected; an empty search lists all three.
        const QList<std::pair<const char*, QStringList>> searches{
            {"YT7700002", {"乙"}},
            {"13912345678", {"甲"}},
            {"88886666", {"甲"}},
            // A phone as it is written anywhere finds the number stored in its one form.
            {"+86 139 1234 5678", {"甲"}},
            {"139-1234-5678", {"甲"}},
            {"(0571)88886666", {"甲"}},
            {"", {"甲", "乙", "丙"}}};
        // Each search clears the box first, so the texts never add up.
        for (const auto& [text, found] : searches) {
            bills.searchBox()->clear();
            QTest::keyClicks(bills.searchBox(), QString::fromUtf8(text));
            QTest::keyClick(bills.searchBox(), Qt::Key_Return);
            QCOMPARE(column(bills.rows(), "R_Man"), found);
        }
        // The periods menu is found by its first action, 今天.
        QMenu* periods = nullptr;
        for (QMenu* menu : bills.findChildren<QMenu*>())
            if (!menu->actions().isEmpty() && menu->actions().first()->text() == QStringLiteral("今天"))
                periods = menu;
        QVERIFY(periods);
        periods->actions().first()->trigger(); // 今天: nothing printed today
        QCOMPARE(bills.rows()->count(), 0);
    }

    void deleteSaysSo() {
        TestData data;
        data.openDatabase();
        ScriptedSeam seam;
        seam.fixedTime = QDateTime(QDate(2026, 12, 12), QTime(9, 0));
        addBill("2026-12-02 10:00:00", "甲");
        HistoryWindow bills;
        bills.show();
        // The delete confirmation is answered Yes.
        seam.answers = {true};
        bills.deleteRows();
        QCOMPARE(seam.messages.last().text, QStringLiteral("删除成功"));
        QCOMPARE(Database::instance()->scalar("select count(*) from Bills").toInt(), 0);
    }

    // Rows the list reads while it paints: a read that fails (the table gone, a lost
    // shared connection) is told once, the list shows the rows empty, nothing is thrown
    // into the paint; rows already read stay shown.
    void failedReadWhileScrolling() {
        TestData data;
        data.openDatabase();
        ScriptedSeam seam;
        seam.fixedTime = QDateTime(QDate(2026, 12, 12), QTime(9, 0));
        // 250 bills, so the list's last rows have not been read yet when the table is broken.
        for (int i = 0; i < 250; ++i)
            addBill("2026-12-02 10:00:00", QStringLiteral("收件人%1").arg(i));
        HistoryWindow bills;
        bills.show();
        QVERIFY(QTest::qWaitForWindowExposed(&bills));
        PagedRowsModel* rows = bills.rows();
        QCOMPARE(rows->count(), 250);
        const int name = rows->columnOf("R_Man");
        // The first row is read once before the table disappears, so the check below can show it
        // is still shown.
        QVERIFY(!rows->data(rows->index(0, name)).toString().isEmpty());
        // Renaming the table makes every later read fail; the guard renames it back even when a
        // check fails.
        Database::instance()->exec("alter table Bills rename to BillsAway");
        const auto back =
            qScopeGuard([] { Database::instance()->exec("alter table BillsAway rename to Bills"); });
        bills.grid()->setFocus();
        // Ctrl+End jumps to the last row, which makes the list read rows it has not read before.
        QTest::keyClick(bills.grid(), Qt::Key_End, Qt::ControlModifier);
        // Waits up to five seconds for the failure to be reported.
        QVERIFY(QTest::qWaitFor([&] { return !seam.messages.isEmpty(); }, 5000));
        QVERIFY2(seam.messages.last().text.contains("BillsAway") ||
                     seam.messages.last().text.contains("数据库"),
                 qPrintable(seam.messages.last().text));
        // Another key press after the failure must not raise a second message.
        const qsizetype told = seam.messages.size();
        QTest::keyClick(bills.grid(), Qt::Key_Up);
        QTest::qWait(50);
        QCOMPARE(seam.messages.size(), told);
        // The unread last row shows empty, while the first row, read before, keeps its text.
        QCOMPARE(rows->data(rows->index(249, name)).toString(), QString());
        QVERIFY(!rows->data(rows->index(0, name)).toString().isEmpty());
    }

    void scanStep() {
        TestData data;
        data.openDatabase();
        ScriptedSeam seam;
        seam.fixedTime = QDateTime(QDate(2026, 12, 12), QTime(9, 0));
        // A window with no rows rejects a scan with a refresh message.
        HistoryWindow empty;
        empty.show();
        empty.scanTool()->barcodeBox()->setText("X");
        empty.scanTool()->scanStep();
        QCOMPARE(seam.messages.last().text, QStringLiteral("数据为空，请刷新数据"));
        addBill("2026-12-02 10:00:00", "一");
        // Two bills; the second already has the barcode OLD.
        addBill("2026-12-02 11:00:00", "二", "OLD");
        HistoryWindow bills;
        bills.show();
        ScanNumberTool* scan = bills.scanTool();
        // An empty box is refused with a message before anything is written.
        scan->barcodeBox()->clear();
        scan->scanStep();
        QCOMPARE(seam.messages.last().text, QStringLiteral("单号为空"));
        // The first scan writes into the current first row, clears the box and moves to row 1.
        scan->barcodeBox()->setText("SF001");
        scan->scanStep();
        QCOMPARE(column(bills.rows(), "BillBarCode"), QStringList({"SF001", "OLD"}));
        QCOMPARE(scan->barcodeBox()->text(), QString());
        QCOMPARE(bills.grid()->currentIndex().row(), 1);
        scan->barcodeBox()->setText("SF002");
        seam.answers = {false}; // the row has a number: asked, and No changes nothing
        scan->scanStep();
        QCOMPARE(seam.questions.last(), QStringLiteral("确认|该记录有单号，是否覆盖当前记录？"));
        QCOMPARE(column(bills.rows(), "BillBarCode"), QStringList({"SF001", "OLD"}));
        QCOMPARE(scan->barcodeBox()->text(), QStringLiteral("SF002"));
        seam.answers = {true};
        scan->scanStep(); // the last row: written, cleared, stays there
        QCOMPARE(column(bills.rows(), "BillBarCode"), QStringList({"SF001", "SF002"}));
        QVERIFY(bills.atEnd());
        scan->barcodeBox()->setText("SF003");
        seam.answers = {true};
        scan->scanStep(); // at the end: written once more and told so
        QCOMPARE(seam.messages.last().text, QStringLiteral("已是最后一条记录"));
        QCOMPARE(scan->barcodeBox()->text(), QStringLiteral("SF003"));
        // Besides the list, the database row for the second bill now holds the last scan.
        QCOMPARE(Database::instance()->scalar("select BillBarCode from Bills where R_Man='二'").toString(),
                 QStringLiteral("SF003"));
    }

    void statusStep() {
        TestData data;
        data.openDatabase();
        ScriptedSeam seam;
        seam.fixedTime = QDateTime(QDate(2026, 12, 12), QTime(9, 0));
        addBill("2026-12-02 10:00:00", "一");
        addBill("2026-12-02 11:00:00", "二");
        // Both bills start with an old status, so clearing shows as an empty value.
        Database::instance()->exec("update Bills set Status='旧'");
        HistoryWindow bills;
        bills.show();
        StatusMarkTool* status = bills.statusTool();
        status->updateStep(); // 已签收 is preselected
        // With 其它 chosen and nothing typed, the second row's status is cleared.
        status->otherButton()->setChecked(true);
        status->updateStep(); // "其它" with an empty text clears the status
        QCOMPARE(column(bills.rows(), "Status"), QStringList({"已签收", ""}));
        // A third step, past the last row, only reports that the end is reached.
        status->updateStep();
        QCOMPARE(seam.messages.last().text, QStringLiteral("已是最后一条记录"));
    }

    void poolStatesAndFilters() {
        TestData data;
        data.openDatabase();
        ScriptedSeam seam;
        // C1 appears twice, so one draw must flag both of its rows.
        TestData::addCodes({"C1", "C2", "C1", "C3"});
        // The first free number in the pool is drawn.
        QCOMPARE(NumberPool::draw(Database::instance()->connection()), QStringLiteral("C1"));
        QCOMPARE(Database::instance()->scalar("select count(*) from CODES where FLAG='A'").toInt(),
                 2); // both rows of C1
        NumberPoolWindow pool;
        pool.show();
        // The default filter lists only unused numbers.
        QCOMPARE(column(pool.rows(), "CODE"), QStringList({"C2", "C3"})); // 未使用
        pool.allButton()->click();
        // FLAG shows as text: A reads 正使用 and N reads 未使用.
        QCOMPARE(column(pool.rows(), "FLAG"), QStringList({"正使用", "未使用", "正使用", "未使用"}));
        NumberPool::setFlag(Database::instance()->connection(), "C1", "Y");
        // Row 0 is a C1 row marked Y; recycling it, once confirmed, makes C1 free again, so the
        // next draw takes C1 before C2.
        pool.grid()->selectRow(0);
        seam.answers = {true};
        pool.recycle(); // C1 goes back: drawn again before C2
        QCOMPARE(NumberPool::draw(Database::instance()->connection()), QStringLiteral("C1"));
        // No number is Y now, because C1 was drawn again and reads A.
        pool.usedButton()->click();
        QCOMPARE(pool.rows()->count(), 0);
        pool.allButton()->click();
        // Row 1 is C2; once discarded it stays in the pool with the 丢弃 flag.
        pool.grid()->selectRow(1);
        seam.answers = {true};
        pool.discard();
        QCOMPARE(column(pool.rows(), "FLAG"), QStringList({"正使用", "丢弃", "正使用", "未使用"}));
        pool.searchBox()->setText("3");
        pool.runQuery();
        QCOMPARE(column(pool.rows(), "CODE"), QStringList({"C3"}));
        // Declining the clear question keeps all four rows.
        seam.answers = {false};
        pool.clearAll();
        QCOMPARE(Database::instance()->scalar("select count(*) from CODES").toInt(), 4);
        // flagText ignores case, so y reads 已使用, and an unknown letter gives an empty text.
        QCOMPARE(NumberPool::flagText("y"), QStringLiteral("已使用"));
        QCOMPARE(NumberPool::flagText("Q"), QString());
    }

    // A batch draws its numbers together: each number once, lowest ID first, all rows of a
    // number taken, blank rows and taken numbers passed over, held by this program; fewer
    // when the pool runs out; given back in one go.
    void batchDrawTakesEachNumberOnce() {
        TestData data;
        data.openDatabase();
        ScriptedSeam seam;
        // Rows in ID order: D5, D1, D5 again, a blank code, D2, D3 and D4.
        TestData::addCodes({"D5", "D1", "D5", "  ", "D2", "D3", "D4"});
        NumberPool::setFlag(Database::instance()->connection(), "D2", "Y");
        // Three numbers in ID order: D5 (both of its rows), D1 and D3, passing over the blank row
        // and the D2 already taken.
        QCOMPARE(NumberPool::drawMany(Database::instance()->connection(), 3),
                 QStringList({"D5", "D1", "D3"}));
        // One flag per row: both D5 rows, D1 and D3 read A; the blank row stays N; D2 stays Y; D4
        // stays N.
        QCOMPARE(TestData::joined("select FLAG from CODES order by ID"), QStringLiteral("A,A,A,N,Y,A,N"));
        // Each drawn number gets one hold row, listed here in code order.
        QCOMPARE(TestData::joined("select CODE from CodeHolds order by CODE"), QStringLiteral("D1,D3,D5"));
        // Asking for five when only D4 is free returns just D4.
        QCOMPARE(NumberPool::drawMany(Database::instance()->connection(), 5), QStringList({"D4"}));
        // An exhausted pool gives an empty list and no message.
        QCOMPARE(NumberPool::drawMany(Database::instance()->connection(), 2), QStringList());
        QVERIFY(seam.messages.isEmpty()); // a batch says the shortage itself, once
        // Setting three numbers back to N also drops their holds, so only D1 stays drawn and held.
        NumberPool::setFlags(Database::instance()->connection(), {"D5", "D3", "D4"}, "N");
        QCOMPARE(TestData::joined("select FLAG from CODES order by ID"), QStringLiteral("N,A,N,N,Y,N,N"));
        QCOMPARE(TestData::joined("select CODE from CodeHolds order by CODE"), QStringLiteral("D1"));
    }

    // Prints kept aside are read back whatever else lies in their folder. A file that is
    // no journal (emptied, cut off, not an object) may have stood for waybills on paper:
    // every number it still shows is used from then on, it is renamed so it is told once,
    // and it is never counted as waiting. A foreign one waits; a kept row without columns
    // is not written.
    void keptPrintsAmongDamagedFiles() {
        TestData data;
        data.openDatabase();
        ScriptedSeam seam;
        TestData::addCodes({"U1", "U2", "U3", "U4", "U5", "U6"});
        // Draws U1 and U2, the numbers the kept record then names.
        NumberPool::drawMany(Database::instance()->connection(), 2);
        UnrecordedPrints::Record printed;
        printed.codes = {"U1", "U2"};
        printed.bills = {QVariantMap{
            {"R_Man", QStringLiteral("甲")}, {"BillNo", "U1"}, {"PrintTime", "2026-12-13 10:00:00"}}};
        UnrecordedPrints::keep(printed);
        // waiting reports 2 for this one kept record, which holds two numbers.
        QCOMPARE(UnrecordedPrints::waiting(), 2);
        // The kept file names its database: the wrong-kind file names the same one.
        const QDir folder(data.path("unrecorded"));
        // The kept record is the only file in the folder at this point.
        QFile kept(folder.filePath(folder.entryList(QDir::Files).value(0)));
        // The User bits are masked out, so only owner, group and others are compared: the owner
        // may read and write, and nobody else may do anything.
        QCOMPARE(kept.permissions() &
                     ~(QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser),
                 QFileDevice::ReadOwner | QFileDevice::WriteOwner); // whole waybills: the owner's alone
        QVERIFY(kept.open(QIODevice::ReadOnly));
        const QByteArray database =
            QJsonDocument::fromJson(kept.readAll()).object().value("database").toString().toUtf8();
        // The database named in the kept file is copied into some of the damaged files so that
        // they point at the same database.
        QVERIFY(!database.isEmpty());
        // Eight files beside the kept one: empty, cut off, an array, wrong field types, another
        // database, an older journal cut off, a newer journal cut in its numbers, and another
        // database's file cut off.
        const QStringList junk{"0-empty.json", "1-cut.json",     "2-array.json", "3-kinds.json",
                               "4-other.json", "5-old.printing", "6-new.json",   "7-other-cut.json"};
        const QList<QByteArray> contents{
            "", "{\"database\": \"loc", "[1, 2]",
            "{\"database\": \"" + database + "\", \"codes\": \"U2\", \"bills\": [7, []]}",
            "{\"database\": \"elsewhere\", \"codes\": [\"U2\"]}",
            // An earlier version's journal cut off by a full disk: rows first, numbers after.
            "{\"bills\":[{\"BillNo\":\"U3\",\"R_Man\":\"乙\"},{\"R_Man\":\"丙\",\"billno\":\"U4\"},{"
            "\"BillNo\":\"U",
            // Cut within its list of numbers.
            "{\"database\":\"" + database + "\",\"holder\":\"x\",\"codes\":[\"U5\", \"U\\u0036\",\"U",
            "{\"database\":\"elsewhere\",\"codes\":[\"U1\",\"U9"};
        for (int i = 0; i < junk.size(); ++i)
            data.writeFile("unrecorded/" + junk[i], contents[i]);
        // None of the damaged or foreign files adds to the count of waiting records.
        QCOMPARE(UnrecordedPrints::waiting(), 2);
        const UnrecordedPrints::Recovery recovery =
            UnrecordedPrints::recordKept(Database::instance()->connection());
        // Two numbers from the good record are recorded; five files count as unreadable.
        QCOMPARE(recovery.recorded, 2);
        QCOMPARE(recovery.unreadable, 5);
        QVERIFY2(recovery.notice().contains("5 个待记录的打印记录文件无法读取"),
                 qPrintable(recovery.notice()));
        // Every number, including U3 to U6 taken from the cut-off files, ends up Y, so none can be
        // drawn again.
        QCOMPARE(TestData::joined("select CODE || FLAG from CODES order by ID"),
                 QStringLiteral("U1Y,U2Y,U3Y,U4Y,U5Y,U6Y"));
        // Numbers salvaged from damaged files are noted in CodeNotes, apart from the properly
        // recorded ones.
        QCOMPARE(TestData::joined("select CODE from CodeNotes order by CODE"), QStringLiteral("U3,U4,U5,U6"));
        // Only the kept record's bill is written; the rows in the cut-off files are not.
        QCOMPARE(TestData::joined("select R_Man || BillNo from Bills"), QStringLiteral("甲U1"));
        QCOMPARE(UnrecordedPrints::waiting(), 0);
        // 3-kinds.json reads as a print with nothing in it of this database: done, removed.
        // The unreadable ones stay for a look, told once; the foreign ones wait.
        QCOMPARE(QDir(data.path("unrecorded")).entryList(QDir::Files, QDir::Name),
                 QStringList({"0-empty.json.unreadable", "1-cut.json.unreadable", "2-array.json.unreadable",
                              "4-other.json", "5-old.printing.unreadable", "6-new.json.unreadable",
                              "7-other-cut.json"}));
        // A second run has nothing new to report.
        QCOMPARE(UnrecordedPrints::recordKept(Database::instance()->connection()).notice(), QString());
        // Their numbers are never given back, whichever database is open.
        QVERIFY(UnrecordedPrints::codesOnPaper().contains({"U3", "U4", "U5", "U6"}));
    }

    void clearThenImportFromOne() {
        TestData data;
        data.openDatabase();
        ScriptedSeam seam;
        // Two old codes that the confirmed clear must remove.
        TestData::addCodes({"OLD1", "OLD2"});
        NumberPoolWindow pool;
        pool.show();
        seam.answers = {true};
        pool.clearAll();
        QCOMPARE(seam.questions.last(), QStringLiteral("确认|确定清空所有的编码吗？"));
        SheetOut sheet;
        sheet.headers = {"编码", "备注"};
        // The second code is a number cell; it imports as its digits without a decimal part.
        sheet.rows = {{QStringLiteral("A232001"), QStringLiteral("x")},
                      {123456789012345.0, QString()},
                      {QStringLiteral("A232003"), QString()}};
        SpreadsheetWriter::write(data.path("codes.xls"), sheet);
        NumberImportDialog window;
        QVERIFY(window.loadWorkbook(data.path("codes.xls")));
        seam.answers = {true};
        // The question names the three rows about to be imported.
        QVERIFY(window.confirmImport());
        QCOMPARE(seam.questions.last(), QStringLiteral("确认|确定导入数据吗？共3条"));
        QCOMPARE(seam.messages.last().text, QStringLiteral("导入成功"));
        QSqlQuery q = Database::instance()->query("select ID, CODE, FLAG, TP from CODES order by ID");
        QStringList rows;
        while (q.next())
            rows << QStringList{q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
                                q.value(3).toString()}
                        .join('|');
        // IDs start again at 1 after the clear; each imported code reads N with TP 0.
        QCOMPARE(rows, QStringList({"1|A232001|N|0", "2|123456789012345|N|0", "3|A232003|N|0"}));
    }

    // A number workbook with borders drawn far below its numbers: the blank rows are not
    // numbers; a blank row already in the pool can be discarded (removed).
    void blankCodesNeverEnterThePool() {
        TestData data;
        data.openDatabase();
        ScriptedSeam seam;
        SheetOut sheet;
        sheet.headers = {"编码"};
        // Codes with spaces around them, an empty cell and a cell of spaces only.
        sheet.rows = {{QStringLiteral(" B1 ")},
                      {QString()},
                      {QStringLiteral("   ")},
                      {QStringLiteral("B2")},
                      {QString()}};
        SpreadsheetWriter::write(data.path("codes.xlsx"), sheet);
        NumberImportDialog window;
        QVERIFY(window.loadWorkbook(data.path("codes.xlsx")));
        seam.answers = {true};
        QVERIFY(window.confirmImport());
        QVERIFY2(seam.messages.last().text.contains("行编码为空，已跳过"),
                 qPrintable(seam.messages.last().text));
        // Blank rows are skipped and B1 loses its spaces.
        QCOMPARE(TestData::joined("select CODE from CODES order by ID"), QStringLiteral("B1,B2"));

        // A blank code put straight into the table, as a pool imported before this check might
        // hold.
        Database::instance()->exec("insert into CODES (CODE, FLAG, TP) values (null, 'N', 0)");
        NumberPoolWindow pool;
        pool.show();
        pool.allButton()->click();
        // Row 2 in the all-numbers list is that blank row.
        pool.grid()->selectRow(2);
        pool.recycle(); // nothing to give back
        QCOMPARE(seam.messages.last().text, QStringLiteral("该行没有编码，不能回收；请用“丢弃”删除它。"));
        seam.answers = {true};
        pool.discard();
        // The discard question defaults to No, even though it was answered Yes here.
        QCOMPARE(seam.defaults.last(), Answer::No);
        // The blank row is removed outright, leaving B1 and B2.
        QCOMPARE(Database::instance()->scalar("select count(*) from CODES").toInt(), 2);
    }
};

QTEST_MAIN(TestHistory)
#include "tst_history.moc"
