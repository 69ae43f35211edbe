/*
 * Tests the batch-print window, both driven directly and opened from the main window: picking
 * senders and receivers, importing receivers from a workbook or order files, counting waybills
 * with cut values, and printing batches that draw numbers from a code pool. A stub PickService
 * supplies fixed receiver names. Helpers build one-row Bills sets and drive modal dialogs through
 * whenModal callbacks, each registered before the click or action that opens its dialog. Each test
 * opens a fresh database through TestData and uses a ScriptedSeam to record messages and questions
 * and to feed answers and file names. Tests that print send output to a PDF in a temporary
 * directory through PrintCommands::setPrinterChooser and clear the chooser at the end.
 */
#include "BatchData.h"
#include "BatchPrintDialog.h"
#include "BillOrders.h"
#include "Database.h"
#include "MainWindow.h"
#include "ModalSteps.h"
#include "OrderImportDialog.h"
#include "PickService.h"
#include "PreviewDialog.h"
#include "PrintCommands.h"
#include "ScriptedSeam.h"
#include "Settings.h"
#include "SpreadsheetWriter.h"
#include "TestData.h"
#include "UserTyping.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QPrinter>
#include <QProgressDialog>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

namespace {

// Hands out the same receivers at every pick.
class Receivers : public PickService {
public:
    explicit Receivers(QStringList names) : m_names(std::move(names)) {}
    // The sender pick ignores the constructor's list and yields one row named 新寄件人, so a test can
    // tell a picked sender from the waybill's own.
    bool pickSendMan(MemDataSet& out) override { return fill(out, {"新寄件人"}); }
    // Takes just the first name; with an empty list, mid(0, 1) is empty and the pick yields no
    // rows but still reports success.
    bool pickRcvMan(MemDataSet& out) override { return fill(out, m_names.mid(0, 1)); }
    // Returns every name on each call, so picking twice lists each receiver twice.
    bool pickRcvMans(MemDataSet& out) override { return fill(out, m_names); }
    QString spacePostCode(const QString&) override { return {}; }

private:
    // The "where 1=2" query returns no rows but gives the set the Links columns, so appended rows
    // can use Man and Mobile. Every row gets the same mobile, 139. An empty list leaves the set
    // empty, and the method still returns true.
    bool fill(MemDataSet& out, const QStringList& names) {
        out.loadFromQuery(Database::instance()->connection(), "select * from Links where 1=2", {});
        for (const QString& n : names) {
            out.append();
            out.setValue("Man", n);
            out.setValue("Mobile", "139");
        }
        // post() commits the row appended last; the earlier rows were committed by the next
        // append().
        out.post();
        return true;
    }
    QStringList m_names;
};

// The open waybill handed to the batch window.
void fillWaybill(MemDataSet& cds, const QString& sender, const QString& receiver, const QString& goods) {
    // Uses the same no-row query on Bills, so the waybill has every Bills column and sets only
    // sender, receiver and goods.
    cds.loadFromQuery(Database::instance()->connection(), "select * from Bills where 1=2", {});
    cds.append();
    cds.setValue("S_Man", sender);
    cds.setValue("R_Man", receiver);
    cds.setValue("IT_Name", goods);
    cds.post();
}

// 批量打印 with these receivers picked, printed from the preview; the preview's status.
QString printBatch(MainWindow& w, Receivers& pick) {
    QString previewStatus;
    // The callback fires once the batch dialog opens modally from the action below. Everything
    // inside it runs while that dialog's event loop is running.
    whenModal<BatchPrintDialog>([&pick, &previewStatus](BatchPrintDialog* batch) {
        MemDataSet picked;
        pick.pickRcvMans(picked);
        // Receivers go in through BatchData::appendContact, one per picked row, not through the
        // dialog's own pick command.
        for (picked.first(); !picked.eof(); picked.next())
            BatchData::appendContact(picked, batch->receivers());
        // Registered before printBatch() so it catches the preview that printBatch opens. The
        // status is read before printing, and reject() then closes the preview so the batch call
        // can return. If no preview opens, the status stays empty.
        whenModal<PreviewDialog>([&previewStatus](PreviewDialog* preview) {
            previewStatus = preview->statusText();
            preview->printPages();
            preview->reject();
        });
        batch->printBatch();
    });
    w.action("actBatchPrint")->trigger();
    return previewStatus;
}

// Finds the first push button whose caption matches exactly and returns nullptr when none does.
QPushButton* buttonOf(QWidget* window, const QString& caption) {
    for (QPushButton* b : window->findChildren<QPushButton*>())
        if (b->text() == caption)
            return b;
    return nullptr;
}

// F7 on the main window; in the batch window the receivers it lists, then (given a file)
// 导入订单 of it (mapped by its titles), 批量打印 and 打印 in the preview; else 退出.
QStringList printOrders(MainWindow& w, ScriptedSeam& seam, const QString& file) {
    // The seam answers the import's file question with this name. An empty file still queues one
    // empty name.
    seam.fileNames = {file};
    QStringList listed;
    whenModal<BatchPrintDialog>([&listed, file](BatchPrintDialog* batch) {
        // Read when the window opens, before any import, so the list shows only the receivers the
        // batch window starts with.
        for (int r = 0; r < batch->receivers().recordCount(); ++r)
            listed << batch->receivers().valueAt(r, batch->receivers().fieldIndex("Man")).toString();
        if (file.isEmpty())
            return QTest::mouseClick(buttonOf(batch, "退出"), Qt::LeftButton);
        // Clicking importButton takes the column mapping the import dialog proposes from the
        // file's titles.
        whenModal<OrderImportDialog>([](OrderImportDialog* mapping) {
            QTest::mouseClick(mapping->findChild<QPushButton*>("importButton"), Qt::LeftButton);
        });
        QTest::mouseClick(buttonOf(batch, "导入订单"), Qt::LeftButton);
        whenModal<PreviewDialog>([](PreviewDialog* preview) {
            // Clicks every tool button captioned 打印, then Escape closes the preview so 批量打印 can
            // return.
            for (QToolButton* button : preview->findChildren<QToolButton*>())
                if (button->text() == QStringLiteral("打印"))
                    QTest::mouseClick(button, Qt::LeftButton);
            QTest::keyClick(preview, Qt::Key_Escape);
        });
        QTest::mouseClick(buttonOf(batch, "批量打印"), Qt::LeftButton);
    });
    // The F7 key click reaches the window only once it is active. If activation times out, no key
    // is sent, no batch window opens, and the returned list is empty.
    w.activateWindow();
    if (QTest::qWaitForWindowActive(&w))
        QTest::keyClick(&w, Qt::Key_F7);
    return listed;
}

} // namespace

class TestBatch : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // With a receiver on the open waybill, prepareBatch puts one sender and one receiver in the
    // lists, and the status counts one of one. Without a receiver, the batch is refused with a
    // message and batchOk() stays false.
    void prepareTakesTheOpenReceiver() {
        TestData data;
        data.openDatabase();
        ScriptedSeam seam;
        Receivers pick({});
        // Passing an empty function as the second argument leaves the paste-addresses source
        // unset; these tests do not call it.
        BatchPrintDialog with(&pick, {});
        fillWaybill(with.records(), "寄", "收", "");
        with.prepareBatch();
        QCOMPARE(with.senders().recordCount(), 1);
        QCOMPARE(with.receivers().recordCount(), 1);
        QCOMPARE(with.statusText(), QStringLiteral("第1条 共1条"));
        BatchPrintDialog without(&pick, {});
        fillWaybill(without.records(), "", "", "");
        without.prepareBatch();
        QCOMPARE(without.senders().recordCount(), 1); // an empty sender is still a row
        QCOMPARE(without.receivers().recordCount(), 0);
        without.printBatch();
        QCOMPARE(seam.messages.last().text, QStringLiteral("收件人不能为空，请选择收件人或导入收件人"));
        QVERIFY(!without.batchOk());
    }

    // Four listed receivers give four records. Each copies the open waybill's goods and empty
    // sender and takes its mobile from the receiver row. The open waybill's blank receiver yields
    // no record of its own.
    void recordsPerReceiver() {
        TestData data;
        data.openDatabase();
        ScriptedSeam seam;
        Receivers pick({"甲", "乙"});
        BatchPrintDialog batch(&pick, {});
        fillWaybill(batch.records(), "", "", "文件");
        batch.prepareBatch();
        batch.pickReceivers();
        batch.pickReceivers(); // picked twice: twice in the list
        QCOMPARE(batch.receivers().recordCount(), 4);
        batch.printBatch();
        QVERIFY(batch.batchOk());
        QVERIFY(seam.messages.isEmpty()); // an empty sender is not refused
        QStringList rows;
        for (int r = 0; r < batch.records().recordCount(); ++r) {
            batch.records().setCurrentRow(r);
            rows << batch.records().text("R_Man") + "|" + batch.records().text("IT_Name") + "|" +
                        batch.records().text("S_Man") + "|" + batch.records().text("R_Mobile");
        }
        QCOMPARE(rows, QStringList({"甲|文件||139", "乙|文件||139", "甲|文件||139", "乙|文件||139"}));
    }

    // The sender pick replaces 旧寄件人 rather than adding a row. Three picked receivers plus one
    // pasted row from the lambda make four.
    void senderPickAndListCommands() {
        TestData data;
        data.openDatabase();
        ScriptedSeam seam;
        Receivers pick({"甲", "乙", "丙"});
        // The lambda supplies the rows for pasteAddresses: a single Links row with only Man set.
        BatchPrintDialog batch(&pick, [](MemDataSet& out) {
            out.loadFromQuery(Database::instance()->connection(), "select * from Links where 1=2", {});
            out.append();
            out.setValue("Man", "淘宝买家");
            out.post();
            return true;
        });
        fillWaybill(batch.records(), "旧寄件人", "", "文件");
        batch.prepareBatch();
        batch.pickSender();
        QCOMPARE(batch.senders().recordCount(), 1);
        QCOMPARE(batch.senders().text("Man"), QStringLiteral("新寄件人"));
        batch.pickReceivers();
        batch.pasteAddresses();
        QCOMPARE(batch.receivers().recordCount(), 4);
        batch.receivers().setCurrentRow(1);
        // Queues the answer the next confirmation question receives; the seam also records the
        // question text for the checks below.
        seam.answers = {true};
        batch.removeReceiver();
        QCOMPARE(seam.questions.last(), QStringLiteral("确认|确定要删除当前收件人吗？"));
        QCOMPARE(batch.receivers().recordCount(), 3);
        // Answering no to the clear question leaves all three rows in place; only the second
        // clear, answered yes, empties the list.
        seam.answers = {false};
        batch.clearReceivers();
        QCOMPARE(batch.receivers().recordCount(), 3);
        seam.answers = {true};
        batch.clearReceivers();
        QCOMPARE(seam.questions.last(), QStringLiteral("确认|确定要清空全部收件人吗？"));
        QCOMPARE(batch.receivers().recordCount(), 0);
        // Closing without printing leaves the records at the single open waybill.
        batch.reject(); // 退出: nothing to print
        QVERIFY(!batch.batchOk());
        QCOMPARE(batch.records().recordCount(), 1);
    }

    // The list says, before anything is printed, how many of its waybills would come out
    // with a value cut, and follows the list as receivers come and go.
    void listCountsWaybillsWithCutValues() {
        TestData data;
        data.openDatabase();
        ScriptedSeam seam;
        // The second name repeats one character 60 times, too long for the 100-wide R_Man box
        // below. After row 1 is deleted, no waybill is cut.
        Receivers pick({"甲", QString(60, QChar(0x957F)), "丙"});
        BatchPrintDialog batch(&pick, {});
        fillWaybill(batch.records(), "寄件人", "", "文件");
        batch.prepareBatch();
        // Replaces the layout used for counting with one page holding a single R_Man field. The
        // count then depends only on each record's receiver.
        batch.setComposer([](const MemDataSet* records) {
            ReportPage page;
            page.widthMm = 60;
            page.heightMm = 30;
            page.dataSet = records;
            ReportObject name;
            name.name = "memo_S01_R_Man";
            name.dataField = "R_Man";
            name.bounds = QRect(20, 20, 100, 24);
            page.objects.append(name);
            return page;
        });
        batch.show();
        QTest::mouseClick(buttonOf(&batch, "选取收件人"), Qt::LeftButton);
        QCOMPARE(batch.receivers().recordCount(), 3);
        // Polled with QTRY, since the count can be recomputed after the click returns. Of three
        // receivers one is too long, giving 1.
        QTRY_COMPARE(batch.cutWaybills(), 1);
        QCOMPARE(batch.statusText(),
                 QStringLiteral("第3条 共3条，其中 1 张快递单有内容放不下（预览时红框标出）"));
        batch.receivers().setCurrentRow(1);
        seam.answers = {true};
        // Row 1 is the long name; deleting it (answered yes) should bring the count to 0 and
        // remove the 放不下 clause from the status.
        QTest::mouseClick(buttonOf(&batch, "删除收件人"), Qt::LeftButton);
        QTRY_COMPARE(batch.cutWaybills(), 0);
        QVERIFY(!batch.statusText().contains(QStringLiteral("放不下")));
    }

    void workbookReceivers() {
        TestData data;
        data.openDatabase();
        Receivers pick({});
        SheetOut sheet;
        // Titles that the import maps to receiver fields. The phone-only second row has neither
        // name nor company.
        sheet.headers = {"联系人", "公司名称", "手机", "备注"};
        sheet.rows = {{QStringLiteral("张三"), QString(), QStringLiteral("138"), QStringLiteral("x")},
                      {QString(), QString(), QStringLiteral("139"), QString()},
                      {QString(), QStringLiteral("某公司"), QString(), QString()}};
        SpreadsheetWriter::write(data.path("r.xlsx"), sheet);
        ScriptedSeam seam;
        BatchPrintDialog batch(&pick, {});
        fillWaybill(batch.records(), "", "", "");
        batch.prepareBatch();
        // The mapping dialog must be answered before importOrders opens it, since it runs modally
        // inside that call.
        whenModal<OrderImportDialog>([](OrderImportDialog* mapping) {
            QTest::mouseClick(mapping->findChild<QPushButton*>("importButton"), Qt::LeftButton);
        });
        batch.importOrders(data.path("r.xlsx"));
        // Three rows minus one dropped row give 2, and the message counts the one dropped order.
        QCOMPARE(batch.receivers().recordCount(), 2); // the phone-only row is gone, and said
        QCOMPARE(seam.messages.last().text, QStringLiteral("1 单没有收件人姓名和公司，未加入列表。"));
        batch.receivers().first();
        QCOMPARE(batch.receivers().text("Man") + "|" + batch.receivers().text("Mobile") + "|" +
                     batch.receivers().text("Oth01"),
                 QStringLiteral("张三|138|x")); // 备注 is the receiver's first remark
        batch.receivers().next();
        // A row with only a company is kept, since a name or a company is enough.
        QCOMPARE(batch.receivers().text("Comp"), QStringLiteral("某公司"));
    }

    void batchPrintDrawsOneNumberPerRecord() {
        TestData data;
        data.openDatabase();
        ScriptedSeam seam;
        QTemporaryDir out;
        // Four codes in the pool: N1 goes to the waybill the window opens with, N2 and N3 to the
        // batch, and N4 to the waybill opened after printing.
        TestData::addCodes({"N1", "N2", "N3", "N4"});
        // DataType=2 on the BillNo field makes the template draw numbers from the pool.
        TestData::addTemplate("带单号",
                              "[S01_BillNo]\r\nFieldName=BillNo\r\nDataType=2\r\n"
                              "[S01_R_Man]\r\nFieldName=R_Man\r\n[S01_IT_Name]\r\nFieldName=IT_Name\r\n");
        writeIniStr("config.ini", "option", "default", "带单号");
        // The AfterPrint and NewDocType options are both OP1; the check at the end shows the
        // result: a single new waybill.
        writeIniStr("config.ini", "option", "AfterPrint", "OP1");
        writeIniStr("config.ini", "option", "NewDocType", "OP1");
        int jobs = 0;
        // Counts print jobs and routes output to a PDF, so the whole batch is expected as one job.
        PrintCommands::setPrinterChooser([&](QPrinter& printer, QWidget*) {
            ++jobs;
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(out.filePath("batch.pdf"));
            return true;
        });
        MainWindow w;
        // Constructing the window draws N1 for the open waybill.
        QCOMPARE(w.doc().record().text("BillNo"), QStringLiteral("N1"));
        w.doc().record().setValue("IT_Name", "文件");
        w.doc().record().setValue("R_Man", "开着的收件人");
        for (const char* f :
             {"S_Man", "S_Tel", "S_A", "R_Mobile", "R_A"}) // the history checks look at this record
            w.doc().record().setValue(QLatin1String(f), "x");
        Receivers pick({"甲", "乙"});
        const QString previewStatus = printBatch(w, pick);
        // The open waybill plus two receivers make three pages.
        QCOMPARE(previewStatus, QStringLiteral("第 1 页 共 3 页"));
        QCOMPARE(jobs, 1);
        QStringList history;
        // Reads the history back in insertion order, so the open waybill's row comes first.
        QSqlQuery q = Database::instance()->query("select R_Man, BillNo, IT_Name from Bills order by ID");
        while (q.next())
            history << q.value(0).toString() + "|" + q.value(1).toString() + "|" + q.value(2).toString();
        // Every record has a number of its own, even the one that came in with N1.
        QCOMPARE(history, QStringList({"开着的收件人|N1|文件", "甲|N2|文件", "乙|N3|文件"}));
        // Each drawn code is flagged Y once used.
        for (const char* code : {"N1", "N2", "N3"})
            QCOMPARE(TestData::flagOf(QLatin1String(code)), QStringLiteral("Y"));
        // "OP1": one new waybill replaces the batch.
        QCOMPARE(w.doc().record().recordCount(), 1);
        QCOMPARE(w.doc().record().text("BillNo"), QStringLiteral("N4"));
        PrintCommands::setPrinterChooser({});
    }

    // Two order exports in a row, a tick box changed between them: each waybill carries
    // the boxes the window shows and its own remark (an empty remark cell prints no
    // other order's remark), and the second batch does not start with a printed order.
    void ordersAfterAPrintedBatch() {
        TestData data;
        data.openDatabase();
        ScriptedSeam seam;
        QTemporaryDir out;
        // Template fields: receiver name, the remark OT11, and a check box CK01 (Type=C).
        TestData::addTemplate(
            "面单",
            "[S01_R_Man]\r\nFieldName=R_Man\r\nLeft=10\r\nTop=10\r\nWidth=200\r\nHeight=30\r\n"
            "[S01_OT11]\r\nFieldName=OT11\r\nLeft=10\r\nTop=60\r\nWidth=200\r\nHeight=30\r\n"
            "[S01_CK01]\r\nType=C\r\nFieldName=CK01\r\nLeft=10\r\nTop=110\r\nWidth=16\r\nHeight=16\r\n");
        // A default sender row in Links, so the waybills the orders produce have a sender.
        Database::instance()->exec(
            "insert into Links (Type, Man, Tel, A, IsDefault) values ('S', '本店', '0571-1', '杭州', 1)");
        writeIniStr("config.ini", "option", "default", "面单");
        PrintCommands::setPrinterChooser([&](QPrinter& printer, QWidget*) {
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(out.filePath("batch.pdf"));
            return true;
        });
        data.writeFile("taobao.csv", "订单编号,收货人姓名,联系手机,收货地址,订单备注\n"
                                     "T1,甲,13800000001,浙江省杭州市西湖区文三路1号,易碎\n"
                                     "T2,乙,13800000002,浙江省杭州市西湖区文三路2号,放门口\n");
        data.writeFile("pdd.csv", "订单编号,收货人姓名,联系手机,收货地址,订单备注\n"
                                  "D1,丙,13900000001,江苏省南京市鼓楼区中山路1号,\n"
                                  "D2,丁,13900000002,江苏省南京市鼓楼区中山路2号,加急\n"
                                  "D3,戊,13900000003,江苏省南京市鼓楼区中山路3号,\n");
        MainWindow w;
        w.show();
        // Ticked on the form before F7, so the batch should copy the window's check box into each
        // imported order.
        auto* insured = w.formPanel()->findChild<QCheckBox*>("S01_CK01");
        QVERIFY(insured);
        QTest::mouseClick(insured, Qt::LeftButton);
        QVERIFY(insured->isChecked());
        // No receiver is listed when the window opens, so the returned list is empty. The two
        // Bills rows carry each order's own remark and the ticked box.
        QCOMPARE(printOrders(w, seam, data.path("taobao.csv")), QStringList());
        QCOMPARE(TestData::joined("select R_Man || ':' || coalesce(OT11, '') || ':' || coalesce(CK01, '') "
                                  "from Bills order by ID"),
                 QStringLiteral("甲:易碎:√,乙:放门口:√"));
        // Printed as it stands, the open waybill is not the batch's first receiver.
        QCOMPARE(printOrders(w, seam, {}), QStringList());
        // Unticked before the second import; the later rows must then have an empty CK01.
        QTest::mouseClick(insured, Qt::LeftButton);
        QVERIFY(!insured->isChecked());
        // A remark typed on the open waybill; the orders' own (empty) remarks win.
        auto* remark = w.formPanel()->findChild<QWidget*>("S01_OT11");
        QTest::mouseClick(remark, Qt::LeftButton);
        type(remark, "开着的备注");
        // ID > 2 skips the two rows of the first batch. D1 and D3 have empty remark cells, so
        // their OT11 stays empty rather than taking 开着的备注 or another order's remark.
        printOrders(w, seam, data.path("pdd.csv"));
        QCOMPARE(TestData::joined("select R_Man || ':' || coalesce(OT11, '') || ':' || coalesce(CK01, '') "
                                  "from Bills where ID > 2 "
                                  "order by ID"),
                 QStringLiteral("丙::,丁:加急:,戊::"));
        PrintCommands::setPrinterChooser({});
    }

    // Orders printed before, imported again: asked once, in the batch window, before any
    // number is drawn. 否 stays in the batch window with every order; 是 prints them all
    // without asking again.
    void ordersPrintedBeforeAreAskedInTheBatch() {
        TestData data;
        data.openDatabase();
        ScriptedSeam seam;
        // A fixed clock for the seam during this run.
        seam.fixedTime = QDateTime(QDate(2026, 12, 13), QTime(10, 30));
        QTemporaryDir out;
        TestData::addCodes({"N1", "N2", "N3", "N4", "N5", "N6"});
        TestData::addTemplate("带单号", "[S01_BillNo]\r\nFieldName=BillNo\r\nDataType=2\r\n"
                                        "[S01_R_Man]\r\nFieldName=R_Man\r\n");
        Database::instance()->exec(
            "insert into Links (Type, Man, Tel, A, IsDefault) values ('S', '本店', '0571-1', '杭州', 1)");
        writeIniStr("config.ini", "option", "default", "带单号");
        // A bill printed earlier, linked through BillOrders::mark to order T1 by its row ID, so
        // re-importing T1 should raise the reprint question.
        Database::instance()->exec("insert into Bills (PrintTime, BillNo, R_Man) values "
                                   "('2026-12-12 09:00:00', 'OLD1', '甲')");
        BillOrders::mark(Database::instance()->connection(),
                         {{Database::instance()->scalar("select max(ID) from Bills").toLongLong(), "T1"}});
        data.writeFile("orders.csv", "订单编号,收货人姓名,联系手机,收货地址\n"
                                     "T1,甲,13800000001,浙江省杭州市西湖区文三路1号\n"
                                     "T2,乙,13800000002,浙江省杭州市西湖区文三路2号\n"
                                     "T3,丙,13800000003,浙江省杭州市西湖区文三路3号\n");
        int jobs = 0;
        PrintCommands::setPrinterChooser([&](QPrinter& printer, QWidget*) {
            ++jobs;
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(out.filePath("batch.pdf"));
            return true;
        });
        MainWindow w;
        w.show();
        const QString held = w.doc().record().text("BillNo");
        seam.fileNames = {data.path("orders.csv")};
        // The first 批量打印 is answered no. The answer is switched to yes inside the callback before
        // the second press.
        seam.answers = {false};
        int listed = -1;
        bool stillOpen = false;
        QString flags;
        whenModal<BatchPrintDialog>([&](BatchPrintDialog* batch) {
            whenModal<OrderImportDialog>([](OrderImportDialog* mapping) {
                QTest::mouseClick(mapping->findChild<QPushButton*>("importButton"), Qt::LeftButton);
            });
            QTest::mouseClick(buttonOf(batch, "导入订单"), Qt::LeftButton);
            // Answered no, the window stays open with all three orders, and only N1, drawn when
            // the window opened, has left the N flag.
            QTest::mouseClick(buttonOf(batch, "批量打印"), Qt::LeftButton); // 否
            stillOpen = batch->isVisible();
            listed = batch->receivers().recordCount();
            flags = TestData::joined("select FLAG from CODES order by ID");
            // The preview callback is set only now, because the first press opens no preview.
            seam.answers = {true};
            whenModal<PreviewDialog>([](PreviewDialog* preview) {
                for (QToolButton* button : preview->findChildren<QToolButton*>())
                    if (button->text() == QStringLiteral("打印"))
                        QTest::mouseClick(button, Qt::LeftButton);
                QTest::keyClick(preview, Qt::Key_Escape);
            });
            QTest::mouseClick(buttonOf(batch, "批量打印"), Qt::LeftButton); // 是
        });
        w.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        QTest::keyClick(&w, Qt::Key_F7);
        QVERIFY(stillOpen);
        QCOMPARE(listed, 3);
        // Six codes in the pool, and after the refusal only the first one has changed flag.
        QCOMPARE(flags, QStringLiteral("A,N,N,N,N,N")); // only the open waybill's own number
        QCOMPARE(held, QStringLiteral("N1"));
        // One question per press: two presses ask the same T1 question twice, and the yes press
        // asks nothing more.
        QCOMPARE(seam.questions.size(), 2);
        QVERIFY(seam.questions.first().contains(
            "订单 T1 已于 2026-12-12 09:00:00 打印，单号 OLD1，是否再打印？"));
        QCOMPARE(seam.questions.first(), seam.questions.last());
        QCOMPARE(jobs, 1);
        // ID > 1 skips the earlier OLD1 bill; all three orders, T1 included, are saved.
        QCOMPARE(TestData::joined("select R_Man from Bills where ID > 1 order by ID"),
                 QStringLiteral("甲,乙,丙"));
        PrintCommands::setPrinterChooser({});
    }

    // The pool runs out part-way: one message, answerable (no progress window over it),
    // then the rest of the batch prints without numbers.
    void poolRunningOutIsSaidOnceAfterTheBuild() {
        TestData data;
        data.openDatabase();
        // Wraps the seam so each message first notes whether any QProgressDialog is visible when
        // the message is shown.
        struct WatchingSeam : ScriptedSeam {
            void message(MsgKind kind, const QString& caption, const QString& text) override {
                for (QWidget* widget : QApplication::allWidgets())
                    if (auto* progress = qobject_cast<QProgressDialog*>(widget))
                        progressShown |= progress->isVisible();
                ScriptedSeam::message(kind, caption, text);
            }
            bool progressShown = false;
        } seam;
        QTemporaryDir out;
        // A single code for three waybills, and SaveBill is set to N.
        TestData::addCodes({"N1"});
        TestData::addTemplate("带单号", "[S01_BillNo]\r\nFieldName=BillNo\r\nDataType=2\r\n"
                                        "[S01_R_Man]\r\nFieldName=R_Man\r\n");
        writeIniStr("config.ini", "option", "default", "带单号");
        writeIniStr("config.ini", "option", "SaveBill", "N");
        PrintCommands::setPrinterChooser([&](QPrinter& printer, QWidget*) {
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(out.filePath("batch.pdf"));
            return true;
        });
        MainWindow w;
        w.activateWindow();
        Receivers pick({"甲", "乙", "丙"});
        // Three receivers give three pages. One code covers one waybill, so the message counts 3 −
        // 1 = 2 waybills without numbers.
        const QString previewStatus = printBatch(w, pick);
        QCOMPARE(seam.messages.size(), 1);
        QVERIFY(seam.messages[0].text.startsWith("自动获取编码失败"));
        QVERIFY(seam.messages[0].text.contains("2 张快递单"));
        // The message came when no progress window was visible, so it could be answered.
        QVERIFY(!seam.progressShown);
        QCOMPARE(previewStatus, QStringLiteral("第 1 页 共 3 页"));
        QCOMPARE(TestData::flagOf("N1"), QStringLiteral("Y"));
        PrintCommands::setPrinterChooser({});
    }
};

// QTEST_MAIN builds the QApplication these widget tests need and runs the private slots in the
// order declared.
QTEST_MAIN(TestBatch)
#include "tst_batch.moc"
