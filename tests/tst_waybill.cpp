/*
 * Exercises the waybill document through a WaybillFixture over a fresh test database per test. It
 * covers how bill codes are drawn from the CODES pool, held, given back and marked used, and how
 * new-document rules and copy items fill fields. It also covers how a print with history checks
 * records and writes Bills and BillOrders rows. Where messages, questions or time matter, a
 * ScriptedSeam records messages and questions, supplies answers and fixes the clock.
 * TestData::flagOf reads code flags back: the tests show A while a waybill holds a code, N once it
 * is back in the pool and Y once it is used.
 */
#include "AppError.h"
#include "CodeHolds.h"
#include "ScriptedSeam.h"
#include "Settings.h"
#include "TestData.h"
#include "UnrecordedPrints.h"
#include "WaybillChecks.h"
#include "WaybillFixture.h"

#include <QSqlQuery>
#include <QTest>

namespace {

// Sections separated by CRLF. S01_BillNo with DataType=2 is the numbered item that receives a
// drawn code, S02_BillNo is a second item on the same field, and S01_IT_Name with DataType=3
// carries fixed Text that newEmpty puts into IT_Name.
const QString NumberTemplate = "[S01_BillNo]\r\nFieldName=BillNo\r\nDataType=2\r\n\r\n"
                               "[S02_BillNo]\r\nFieldName=BillNo\r\n\r\n"
                               "[S01_R_Man]\r\nFieldName=R_Man\r\n\r\n"
                               "[S01_IT_Name]\r\nFieldName=IT_Name\r\nDataType=3\r\nText=文件\r\n";
// Has no DataType=2 item, so loading it leaves the document without a number item; switching to it
// is how the tests give a held code back.
const QString PlainTemplate = "[S01_R_Man]\r\nFieldName=R_Man\r\n\r\n[S01_R_A]\r\nFieldName=R_A\r\n";

// Puts the record into edit and sets the six fields that together pass every history check in
// historyChecksInOrder: S_Comp names the sender, R_Man the receiver, S_Mobile and R_Tel the
// phones, S_City and R_Z the addresses.
void fillValid(MemDataSet& ds) {
    ds.edit();
    for (const char* f : {"S_Comp", "R_Man", "S_Mobile", "R_Tel", "S_City", "R_Z"})
        ds.setValue(QLatin1String(f), "x");
}

// Adds a default sender (IsDefault 1) to Links; the OP2 and OP4 rules fill S_Man from it.
void addDefaultSender(const QString& man) {
    Database::instance()->exec(
        "insert into Links (Type, Man, Tel, Oth05, IsDefault) values ('S', ?, '010', '', 1)", {man});
}

} // namespace

// Each slot opens its own TestData store before building the fixture, so codes, templates and
// settings are set up per test.
class TestWaybill : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void numberLifeCycle() {
        TestData data;
        data.openDatabase();
        ScriptedSeam seam;
        TestData::addCodes({"C1", "C2", "C3"});
        WaybillFixture w;
        w.load(TestData::addTemplate("numbered", NumberTemplate), "numbered");
        // hasNumberItem and numberField come from the DataType=2 item; numberField names its
        // field, BillNo.
        QVERIFY(w.doc.hasNumberItem());
        QCOMPARE(w.doc.numberField(), QStringLiteral("BillNo"));

        // newEmpty draws the lowest free code, C1, marks it A and fills the fixed IT_Name text at
        // the same time.
        w.doc.newEmpty();
        QCOMPARE(TestData::flagOf("C1"), QStringLiteral("A"));
        QCOMPARE(w.doc.record().text("BillNo"), QStringLiteral("C1"));
        QCOMPARE(w.doc.record().text("IT_Name"), QStringLiteral("文件")); // fixed text
        w.doc.newEmpty(); // the first waybill's number goes back and is drawn again
        QCOMPARE(w.doc.record().text("BillNo"), QStringLiteral("C1"));
        // C2 stays N: redrawing after a give-back takes C1 again instead of moving on.
        QCOMPARE(TestData::flagOf("C2"), QStringLiteral("N"));

        // print(false) prints without history: C1 turns Y while Bills stays empty, so the next
        // newEmpty must draw C2.
        QVERIFY(w.print(false)); // a print without history still uses its number
        QCOMPARE(TestData::flagOf("C1"), QStringLiteral("Y"));
        QCOMPARE(Database::instance()->scalar("select count(*) from Bills").toInt(), 0);
        w.doc.newEmpty();
        QCOMPARE(TestData::flagOf("C2"), QStringLiteral("A"));

        // The edit to R_Man must survive the template change, while the held C2 goes back to N
        // because the plain template has no number item.
        w.doc.record().edit();
        w.doc.record().setValue("R_Man", "留着");
        w.load(TestData::addTemplate("plain", PlainTemplate), "plain"); // template change
        QCOMPARE(TestData::flagOf("C2"), QStringLiteral("N"));
        QCOMPARE(w.doc.record().text("R_Man"), QStringLiteral("留着"));
        QVERIFY(!w.doc.hasNumberItem());
        // Without a number item newEmpty draws nothing, so C2 stays N and no empty-pool message is
        // raised.
        w.doc.newEmpty();
        QCOMPARE(TestData::flagOf("C2"), QStringLiteral("N"));
        QVERIFY(seam.messages.isEmpty());
    }

    // A number that went back to the pool is never shown again, so it cannot be printed
    // while the pool hands it to the next waybill.
    void returnedNumberLeavesTheBox() {
        TestData data;
        data.openDatabase();
        ScriptedSeam seam;
        TestData::addCodes({"K1", "K2"});
        const int numbered = TestData::addTemplate("numbered", NumberTemplate);
        const int plain = TestData::addTemplate("plain", PlainTemplate);
        WaybillFixture w;
        w.load(numbered, "numbered");
        w.doc.newEmpty();
        QCOMPARE(w.doc.record().text("BillNo"), QStringLiteral("K1"));
        // Switching to plain and back gives K1 back, and the reloaded numbered template shows an
        // empty BillNo instead of drawing again.
        w.load(plain, "plain");
        w.load(numbered, "numbered");
        QCOMPARE(TestData::flagOf("K1"), QStringLiteral("N"));
        QCOMPARE(w.doc.record().text("BillNo"), QString());
        fillValid(w.doc.record());
        // The print succeeds with an empty BillNo, so no Bills row carries K1 and the next
        // newEmpty can draw it.
        QVERIFY(w.print(true));
        w.doc.newEmpty();
        QCOMPARE(w.doc.record().text("BillNo"), QStringLiteral("K1"));
        QCOMPARE(Database::instance()->scalar("select count(*) from Bills where BillNo='K1'").toInt(), 0);
    }

    // The used marks and the history rows are one transaction: when the history cannot be
    // written, the number is not used without a history row; the printed waybill waits in
    // the data directory with its number, which never goes back to the pool, and is
    // recorded once the database takes it.
    void marksAndHistoryCommitTogether() {
        TestData data;
        data.openDatabase();
        ScriptedSeam seam;
        TestData::addCodes({"H1", "H2"});
        {
            WaybillFixture w;
            w.load(TestData::addTemplate("numbered", NumberTemplate), "numbered");
            w.doc.newEmpty();
            fillValid(w.doc.record());
            // With Bills inserts failing, print reports failure although the waybill was printed:
            // H1 stays A instead of turning Y, and one print waits in UnrecordedPrints.
            TestData::failInserts("Bills");
            QVERIFY(!w.print(true));
            QCOMPARE(TestData::flagOf("H1"), QStringLiteral("A"));
            QCOMPARE(UnrecordedPrints::waiting(), 1);
            QVERIFY(w.doc.wasPrinted(0));
            w.doc.newEmpty(); // the printed number is not the waybill's to give back
            QCOMPARE(w.doc.record().text("BillNo"), QStringLiteral("H2"));
        }
        // Destroying the fixture gave H2 back but not H1, the code on paper.
        QCOMPARE(TestData::flagOf("H1"), QStringLiteral("A"));
        // Even a restore, which ends this program's holds, leaves it held.
        CodeHolds::releaseOrphans(Database::instance()->connection(), true, UnrecordedPrints::codesOnPaper());
        QCOMPARE(TestData::flagOf("H1"), QStringLiteral("A"));
        QCOMPARE(TestData::flagOf("H2"), QStringLiteral("N"));
        // Once inserts are allowed, recordKept writes the waiting print: one record, H1 turns Y
        // and exactly one Bills row names it.
        TestData::allowInserts("Bills");
        QCOMPARE(UnrecordedPrints::recordKept(Database::instance()->connection()).recorded, 1);
        QCOMPARE(TestData::flagOf("H1"), QStringLiteral("Y"));
        QCOMPARE(Database::instance()->scalar("select count(*) from Bills where BillNo='H1'").toInt(), 1);
    }

    // Destroying the fixture while it holds Z9 gives the code back, from A to N, with no newEmpty
    // or template change.
    void closingReturnsTheNumber() {
        TestData data;
        data.openDatabase();
        TestData::addCodes({"Z9"});
        {
            WaybillFixture w;
            w.load(TestData::addTemplate("numbered", NumberTemplate), "numbered");
            w.doc.newEmpty();
            QCOMPARE(TestData::flagOf("Z9"), QStringLiteral("A"));
        }
        QCOMPARE(TestData::flagOf("Z9"), QStringLiteral("N"));
    }

    void emptyPoolAndLabelNumber() {
        TestData data;
        data.openDatabase();
        ScriptedSeam seam;
        WaybillFixture w;
        w.load(TestData::addTemplate("t", NumberTemplate), "t");
        w.doc.newEmpty();
        // With an empty pool, newEmpty raises exactly one message and leaves BillNo empty.
        QCOMPARE(seam.messages.size(), 1);
        QCOMPARE(seam.messages[0].text, QStringLiteral("自动获取编码失败，请确认有可用的编码"));
        QCOMPARE(w.doc.record().text("BillNo"), QString());

        TestData::addCodes({"L-1"});
        // A label item (Type=L) with DataType=2 also takes a drawn code; labelText(0) reads the
        // first item, here L-1 from the only code added.
        w.load(TestData::addTemplate("label", "[S01_Label]\r\nType=L\r\nDataType=2\r\n"), "label");
        w.doc.newEmpty();
        QCOMPARE(w.labelText(0), QStringLiteral("L-1"));
    }

    // Each row pairs a NewDocType value with the S_Man and R_Man that newDoc must leave. The
    // values op3 and Op4 show the rule is matched without regard to case, and OP1 and an unknown
    // rule both leave both names empty.
    void newDocRules_data() {
        QTest::addColumn<QString>("rule");
        QTest::addColumn<QString>("sender");
        QTest::addColumn<QString>("receiver");
        QTest::newRow("default OP2") << "OP2"
                                     << "默认"
                                     << "";
        QTest::newRow("op3 lower case") << "op3"
                                        << "存的寄件人"
                                        << "存的收件人";
        QTest::newRow("OP4") << "Op4"
                             << "默认"
                             << "存的收件人";
        QTest::newRow("OP1") << "OP1"
                             << ""
                             << "";
        QTest::newRow("unknown") << "OP9"
                                 << ""
                                 << "";
    }
    void newDocRules() {
        QFETCH(QString, rule);
        QFETCH(QString, sender);
        QFETCH(QString, receiver);
        TestData data;
        data.openDatabase();
        addDefaultSender("默认");
        // OP3 takes both saved names from this file; OP4 takes only the receiver, with the sender
        // from the Links default.
        data.writeFile("DefaultValues.ini", "[Default]\r\nS_Man=存的寄件人\r\nR_Man=存的收件人\r\n");
        writeIniStr("config.ini", "option", "NewDocType", rule);
        WaybillFixture w;
        // loadOptions runs after config.ini is written so that newDoc sees the chosen rule.
        w.doc.loadOptions();
        w.load(TestData::addTemplate("t",
                                     "[S01_S_Man]\r\nFieldName=S_Man\r\n[S01_R_Man]\r\nFieldName=R_Man\r\n"),
               "t");
        w.doc.record().edit();
        w.doc.record().setValue("S_Man", "旧的");
        // newDoc replaces the edited S_Man and leaves a single record, whatever the rule.
        w.doc.newDoc();
        QCOMPARE(w.doc.record().recordCount(), 1);
        QCOMPARE(w.doc.record().text("S_Man"), sender);
        QCOMPARE(w.doc.record().text("R_Man"), receiver);
    }

    void newRecordStamps() {
        TestData data;
        data.openDatabase();
        ScriptedSeam seam;
        // Month, day and time parts are written two digits wide, as 03 and 07 in the expected
        // stamp.
        seam.fixedTime = QDateTime(QDate(2026, 3, 4), QTime(7, 8, 9));
        writeIniStr("config.ini", "option", "PrintMan", "小王");
        Database::instance()->exec(
            "insert into Links (Type, Man, Oth05, IsDefault) values ('S', '甲', '', 1)");
        WaybillFixture w;
        w.doc.loadOptions();
        w.doc.record().append();
        w.doc.record().setValue("S_Oth05", "要被清掉");
        // newSender stamps the T_ fields and PrintMan from config.ini and fills the default sender
        // 甲. It clears S_Oth05 because that sender's Oth05 is empty.
        w.doc.newSender();
        QStringList stamp;
        for (const char* f : {"T_Y", "T_M", "T_D", "T_HH", "T_MM", "T_SS", "PrintMan", "S_Man", "S_Oth05"})
            stamp << w.doc.record().text(QLatin1String(f));
        QCOMPARE(stamp, QStringList({"2026", "03", "04", "07", "08", "09", "小王", "甲", ""}));
        // Moving the clock 60 seconds before post shows that CreateTime is stamped at post:
        // 07:08:09 plus 60 s gives 07:09:09.
        seam.fixedTime = seam.fixedTime.addSecs(60);
        w.doc.record().post();
        QCOMPARE(w.doc.record().text("CreateTime"), QStringLiteral("2026-03-04 07:09:09"));
    }

    void copyItemsChain() {
        TestData data;
        data.openDatabase();
        WaybillFixture w;
        // FieldCopy names match without regard to case (r_man). OT02 copies OT01, which copies
        // R_Man, and the label item at index 3 copies R_Man too.
        w.load(TestData::addTemplate("t", "[S01_R_Man]\r\nFieldName=R_Man\r\n"
                                          "[S01_OT01]\r\nFieldName=OT01\r\nDataType=1\r\nFieldCopy=r_man\r\n"
                                          "[S01_OT02]\r\nFieldName=OT02\r\nDataType=1\r\nFieldCopy=OT01\r\n"
                                          "[S01_Label]\r\nType=L\r\nDataType=1\r\nFieldCopy=R_Man\r\n"),
               "t");
        w.doc.newEmpty();
        w.doc.record().edit();
        w.doc.record().setValue("R_Man", "张三");
        QCOMPARE(w.doc.record().text("OT01"), QStringLiteral("张三"));
        QCOMPARE(w.doc.record().text("OT02"), QStringLiteral("张三"));
        QCOMPARE(w.labelText(3), QStringLiteral("张三"));
        // The bindings outlive newEmpty, so the label follows the new record's empty R_Man and
        // then 李四.
        w.doc.newEmpty(); // a new waybill copies its own, empty, receiver
        QCOMPARE(w.labelText(3), QString());
        w.doc.record().edit();
        w.doc.record().setValue("R_Man", "李四");
        QCOMPARE(w.labelText(3), QStringLiteral("李四"));
        // A template without copy items unbinds them.
        w.load(TestData::addTemplate("plain", PlainTemplate), "plain");
        // With the plain template loaded, the copy bindings are gone, so OT01 keeps 李四 when R_Man
        // changes.
        w.doc.record().setValue("R_Man", "王五");
        QCOMPARE(w.doc.record().text("OT01"), QStringLiteral("李四"));
    }

    // A copy chain stops at a field it has visited: an item copying its own field, or two
    // copying each other, do not recurse.
    void copyCyclesEnd() {
        TestData data;
        data.openDatabase();
        WaybillFixture w;
        w.load(TestData::addTemplate("t",
                                     "[S01_R_Man]\r\nFieldName=R_Man\r\nDataType=1\r\nFieldCopy=R_Man\r\n"
                                     "[S01_OT01]\r\nFieldName=OT01\r\nDataType=1\r\nFieldCopy=OT02\r\n"
                                     "[S01_OT02]\r\nFieldName=OT02\r\nDataType=1\r\nFieldCopy=OT01\r\n"),
               "t");
        w.doc.newEmpty();
        // R_Man copies itself, so setting it must return and keep its value; OT01 then passes 甲 to
        // OT02, and the chain stops back at OT01.
        w.doc.record().setValue("R_Man", "张三");
        w.doc.record().setValue("OT01", "甲");
        QCOMPARE(w.doc.record().text("R_Man"), QStringLiteral("张三"));
        QCOMPARE(w.doc.record().text("OT02"), QStringLiteral("甲"));
        // The reverse direction works the same way: OT02's value reaches OT01.
        w.doc.record().setValue("OT02", "乙");
        QCOMPARE(w.doc.record().text("OT01"), QStringLiteral("乙"));
    }

    // Each row fills fields with only spaces, a tab and a control character, which count as empty.
    // Several rows clear more than one field to show that the first failing check in this order is
    // the one reported: sender name, receiver name, sender phone, receiver phone, sender address,
    // receiver address. The first row, for example, clears S_Comp, R_Man and S_Mobile and expects
    // only the sender-name warning.
    void historyChecksInOrder_data() {
        QTest::addColumn<QString>("cleared");
        QTest::addColumn<QString>("warning");
        QTest::newRow("sender name") << "S_Comp,R_Man,S_Mobile"
                                     << "寄件人不能为空，未保存";
        QTest::newRow("receiver name") << "R_Man,S_Mobile"
                                       << "收件人不能为空，未保存";
        QTest::newRow("sender phone") << "S_Mobile,R_Tel"
                                      << "寄件人电话不能为空，未保存";
        QTest::newRow("receiver phone") << "R_Tel,S_City"
                                        << "收件人电话不能为空，未保存";
        QTest::newRow("sender address") << "S_City"
                                        << "寄件人地址相关信息不能为空，未保存";
        QTest::newRow("receiver address") << "R_Z"
                                          << "收件人地址相关信息不能为空，未保存";
    }
    void historyChecksInOrder() {
        QFETCH(QString, cleared);
        QFETCH(QString, warning);
        TestData data;
        data.openDatabase();
        ScriptedSeam seam;
        WaybillFixture w;
        w.doc.newEmpty();
        fillValid(w.doc.record());
        for (const QString& f : cleared.split(','))
            w.doc.record().setValue(f, QStringLiteral(" \t\x01 "));
        // refusal returns the warning of the first failed check for a print with history.
        QCOMPARE(WaybillPrint(w.doc, true).refusal(), warning);
    }

    void contactChecks() {
        TestData data;
        data.openDatabase();
        WaybillFixture w;
        w.doc.newEmpty();
        // A mobile and an address are not enough: with no name set, checkContact with prefix R
        // returns the receiver warning, and it returns an empty string once its side passes.
        w.doc.record().setValue("R_Mobile", "139");
        w.doc.record().setValue("R_A", "路");
        QCOMPARE(WaybillChecks::checkContact(w.doc.record(), "R"), QStringLiteral("收件人不能为空，未保存"));
        w.doc.record().setValue("R_Comp", "公司"); // a company alone names the contact
        QCOMPARE(WaybillChecks::checkContact(w.doc.record(), "R"), QString());
        QCOMPARE(WaybillChecks::checkContact(w.doc.record(), "S"), QStringLiteral("寄件人不能为空，未保存"));
    }

    // A batch build cancelled part-way gives back every number it drew, and the new waybill
    // that replaces it draws the lowest free one again.
    void cancelledBatchGivesItsNumbersBack() {
        TestData data;
        data.openDatabase();
        ScriptedSeam seam;
        TestData::addCodes({"C1", "C2", "C3", "C4", "C5"});
        WaybillFixture w;
        w.load(TestData::addTemplate("单号", NumberTemplate), "单号");
        w.doc.newEmpty();
        QCOMPARE(w.doc.record().text("BillNo"), QStringLiteral("C1"));
        // The batch asks for four records; the progress callback returns false once two are done,
        // so fillBatch stops and reports failure.
        MemDataSet records;
        w.batch(records, 4,
                [](MemDataSet& r, int i) { r.setValue("R_Man", QStringLiteral("收件人%1").arg(i)); });
        QVERIFY(!w.doc.fillBatch(records, [](int done) { return done < 2; }));
        // After the cancel the document is back to one record holding C1, every other code is N
        // and CodeHolds lists only C1.
        QCOMPARE(w.doc.record().recordCount(), 1);
        QCOMPARE(w.doc.record().text("BillNo"), QStringLiteral("C1"));
        QCOMPARE(TestData::joined("select FLAG from CODES order by ID"), QStringLiteral("A,N,N,N,N"));
        QCOMPARE(TestData::joined("select CODE from CodeHolds order by CODE"), QStringLiteral("C1"));
    }

    // A batch of orders keeps each order number with its history row; the same order in a
    // later batch is asked about ("订单 … 已于 … 打印，单号 …，是否再打印？", 否 by default):
    // 否 prints nothing, 是 prints it again.
    void ordersPrintedAgainAreAsked() {
        TestData data;
        data.openDatabase();
        ScriptedSeam seam;
        seam.fixedTime = QDateTime(QDate(2026, 12, 13), QTime(10, 30));
        TestData::addCodes({"N1", "N2", "N3", "N4", "N5"});
        WaybillFixture w;
        w.load(TestData::addTemplate("订单", NumberTemplate), "订单");
        // Fills one valid record per order and attaches the order numbers after fillBatch
        // succeeds.
        auto batch = [&w](const QStringList& orders) {
            MemDataSet records;
            w.batch(records, int(orders.size()), [](MemDataSet& r, int) { fillValid(r); });
            QVERIFY(w.doc.fillBatch(records));
            w.doc.setOrderNumbers(orders);
        };
        batch({"T-1", "T-2"});
        // Nothing is asked for orders not printed before, and BillOrders links each order to its
        // Bills row: T-1 to N1, T-2 to N2.
        QVERIFY(w.print(true));
        QCOMPARE(seam.questions, QStringList());
        QCOMPARE(
            TestData::joined("select o.OrderNo || '=' || b.BillNo from BillOrders o join Bills b on b.ID = "
                             "o.BillID order by o.OrderNo"),
            QStringLiteral("T-1=N1,T-2=N2"));
        // T-2 was printed before, so print asks once, quoting the fixed time and N2. With no
        // scripted answer the default No applies and the whole batch is refused, T-3 included,
        // leaving two Bills rows.
        batch({"T-3", "T-2"});
        QVERIFY(!w.print(true));
        QCOMPARE(seam.questions,
                 QStringList{"确认|订单 T-2 已于 2026-12-13 10:30:00 打印，单号 N2，是否再打印？"});
        QCOMPARE(seam.defaults, QList<Answer>{Answer::No});
        QCOMPARE(TestData::joined("select count(*) from Bills"), QStringLiteral("2"));
        // Answering yes prints the batch, giving T-2 a second BillOrders row.
        seam.answers = {true};
        QVERIFY(w.print(true));
        QCOMPARE(TestData::joined("select count(*) from BillOrders where OrderNo = 'T-2'"),
                 QStringLiteral("2"));
    }

    void historyRowPerRecord() {
        TestData data;
        data.openDatabase();
        ScriptedSeam seam;
        seam.fixedTime = QDateTime(QDate(2026, 5, 6), QTime(23, 59, 58));
        TestData::addCodes({"N1", "N2", "N3"});
        WaybillFixture w;
        // The apostrophe in the template name checks that ModelName is stored exactly as given.
        const int id = TestData::addTemplate("三联单'", NumberTemplate);
        w.load(id, "三联单'");
        MemDataSet records;
        // Distinct receivers 收件人1 to 收件人3 let each Bills row be matched to its drawn code.
        w.batch(records, 3, [](MemDataSet& r, int i) {
            fillValid(r);
            r.setValue("R_Man", QStringLiteral("收件人%1").arg(i + 1));
        });
        QVERIFY(w.doc.fillBatch(records));
        QVERIFY(w.print(true));
        QSqlQuery q = Database::instance()->query(
            "select R_Man, BillNo, ModelID, ModelName, PrintTime, CreateTime from Bills order by ID");
        QStringList rows;
        while (q.next())
            rows << QStringList{q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
                                q.value(3).toString(), q.value(4).toString(), q.value(5).toString()}
                        .join('|');
        // Every row carries the template id and name and the fixed clock as both PrintTime and
        // CreateTime; codes go out in order, N1 to the first record.
        const QString tail = QStringLiteral("|%1|三联单'|2026-05-06 23:59:58|2026-05-06 23:59:58").arg(id);
        QCOMPARE(rows, QStringList({"收件人1|N1" + tail, "收件人2|N2" + tail, "收件人3|N3" + tail}));
        // Each drawn code is marked Y once its history row is written.
        for (const char* code : {"N1", "N2", "N3"})
            QCOMPARE(TestData::flagOf(QLatin1String(code)), QStringLiteral("Y"));
    }
};

QTEST_MAIN(TestWaybill)
#include "tst_waybill.moc"
