/*
 * Tests, against a test database and its files, how a waybill's field values go to and come back
 * from DefaultValues.ini, and how picking a contact fills the record. Each test opens TestData's
 * database, loads a template layout into a ShownWaybill and starts an empty record. It then calls
 * DefaultValues or PickFields and checks the record, the controls and the file. FakePicker
 * installs itself as the PickService while it lives and answers each pick with one prepared Links
 * row, logging the kind asked for.
 */
#include "DefaultValues.h"
#include "FieldEdit.h"
#include "PickFields.h"
#include "PickService.h"
#include "ShownWaybill.h"
#include "TestData.h"

#include <QCheckBox>
#include <QTest>

namespace {

// Answers the pickers with one prepared contact.
class FakePicker : public PickService {
public:
    // Installed for its lifetime; the destructor removes the installation so nothing calls into it
    // once destroyed.
    FakePicker() { install(this); }
    ~FakePicker() override { install(nullptr); }
    bool pickSendMan(MemDataSet& out) override { return fill(out, "S"); }
    bool pickRcvMan(MemDataSet& out) override { return fill(out, "R"); }
    bool pickRcvMans(MemDataSet& out) override { return fill(out, "R"); }
    QString spacePostCode(const QString& code) override {
        asked = code;
        return spaced;
    }
    // The kind is logged before the answer is checked, so a cancelled pick still counts in picks;
    // the last test relies on that order.
    bool fill(MemDataSet& out, const char* type) {
        picks << QLatin1String(type);
        if (!answer)
            return false;
        // The condition matches no rows, so this gives the Links columns with an empty set; every
        // column not set below stays empty in the appended row.
        out.createFromQuery(Database::instance()->connection(), "select * from Links where 1=2");
        out.append();
        out.setValue("Man", QStringLiteral("联系人") + QLatin1String(type));
        out.setValue("A", "长安街1号");
        out.setValue("Oth05", "备注");
        out.post();
        return true;
    }
    bool answer = true;
    QStringList picks;
    QString asked;
    QString spaced;
};

// Section names carry the control names, FieldName the record field; Type=C makes checkboxes, and
// the Type=L label has no field, so it is never saved.
const QString Layout =
    "[S01_R_A]\r\nFieldName=R_A\r\n[S01_R_Man]\r\nFieldName=R_Man\r\n[S01_T_Y]\r\nFieldName=T_Y\r\n"
    "[S01_PrintMan]\r\nFieldName=PrintMan\r\n[S01_CK01]\r\nType=C\r\nFieldName=CK01\r\n"
    "[S01_CK02]\r\nType=C\r\nFieldName=CK02\r\n[S01_Label]\r\nType=L\r\nText=标签\r\n";

} // namespace

class TestDefaultValues : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void saveAndLoad() {
        TestData data;
        data.openDatabase();
        // A key from another template, which saving must keep.
        data.writeFile("DefaultValues.ini", "[Default]\r\nIT_Name=别的模板的值\r\n");
        ShownWaybill w;
        w.load(TestData::addTemplate("a", Layout), "a");
        w.doc.newEmpty();
        w.control<FieldEdit>("S01_R_A")->setPlainText("第一行\n第二行");
        w.control<QCheckBox>("S01_CK01")->setChecked(true);
        DefaultValues::saveDefaultValues(w.model(), w.doc.record());
        const QString saved = QString::fromUtf8(data.readFile("DefaultValues.ini"));
        // The edit's line break is written as the [#13#10] token so the value stays on one ini
        // line.
        QVERIFY(saved.contains("R_A=第一行[#13#10]第二行\r\n"));
        QVERIFY(saved.contains("CK01=Y\r\n"));
        // An unchecked box is saved as N, not left out.
        QVERIFY(saved.contains("CK02=N\r\n"));
        QVERIFY(saved.contains("IT_Name=别的模板的值\r\n"));
        QVERIFY(!saved.contains("Label"));

        // Template B without R_A saves over the file; A's value stays.
        w.load(TestData::addTemplate("b", "[S01_IT_Name]\r\nFieldName=IT_Name\r\n"), "b");
        // Saving for template b writes the file again without an R_A control.
        DefaultValues::saveDefaultValues(w.model(), w.doc.record());
        w.load(TestData::addTemplate("a2", Layout), "a2");
        w.doc.newEmpty();
        DefaultValues::loadDefaultValues(w.model(), w.doc.record());
        // Loaded back, the token becomes CR LF in the record, and the edit shows a plain newline.
        QCOMPARE(w.doc.record().text("R_A"), QStringLiteral("第一行\r\n第二行"));
        QCOMPARE(w.control<FieldEdit>("S01_R_A")->toPlainText(), QStringLiteral("第一行\n第二行"));
        QVERIFY(w.control<QCheckBox>("S01_CK01")->isChecked());
        // Loading into a new record leaves it in Insert state.
        QCOMPARE(w.doc.record().getState(), MemDataSet::State::Insert);
    }

    void loadRules() {
        TestData data;
        data.openDatabase();
        // Lower-case section and key names still match, as R_MAN clearing R_Man shows; values are
        // compared as written.
        data.writeFile("DefaultValues.ini", "[default]\r\nR_A=上[#13#10]中[#13#10]下\r\nR_MAN=\r\nCK01=y\r\n"
                                            "T_Y=1999\r\nPrintMan=别人\r\n");
        ShownWaybill w;
        w.load(TestData::addTemplate("a", Layout), "a");
        w.doc.newEmpty();
        // The year newEmpty put in; the file's T_Y must not replace it.
        const QString year = w.doc.record().text("T_Y");
        w.doc.record().setValue("R_Man", "要清空");
        w.doc.record().setValue("PrintMan", "操作员");
        // Posting first makes the later load an edit of a stored row, checked at the end.
        w.doc.record().post();
        w.control<QCheckBox>("S01_CK01")->setChecked(true);
        w.control<QCheckBox>("S01_CK02")->setChecked(true);
        DefaultValues::loadDefaultValues(w.model(), w.doc.record());
        QCOMPARE(w.doc.record().text("R_A"), QStringLiteral("上\r\n中\r\n下"));
        // An empty value in the file clears the field.
        QCOMPARE(w.doc.record().text("R_Man"), QString());
        QCOMPARE(w.doc.record().text("T_Y"), year);
        // PrintMan keeps the operator, like T_Y above.
        QCOMPARE(w.doc.record().text("PrintMan"), QStringLiteral("操作员"));
        QVERIFY(!w.control<QCheckBox>("S01_CK01")->isChecked()); // "y" is not "Y"
        QVERIFY(!w.control<QCheckBox>("S01_CK02")->isChecked()); // missing key
        QCOMPARE(w.doc.record().getState(), MemDataSet::State::Edit);
    }

    void pickFieldsFillTheWaybill() {
        TestData data;
        data.openDatabase();
        FakePicker picker;
        ShownWaybill w;
        w.load(TestData::addTemplate("a",
                                     "[S01_R_Man]\r\nFieldName=R_Man\r\n[S01_S_Comp]\r\nFieldName=S_Comp\r\n"
                                     "[S01_CD01]\r\nFieldName=CD01\r\n[S01_R_Tel]\r\nFieldName=R_Tel\r\n"),
               "a");
        w.doc.newEmpty();
        w.doc.record().setValue("R_Tel", "旧电话");
        w.doc.record().setValue("CD01", "100 0 20");
        w.doc.record().post();
        // A double-click on the receiver's name edit asks for a receiver pick, the first R logged.
        QTest::mouseDClick(w.control<FieldEdit>("S01_R_Man")->viewport(), Qt::LeftButton);
        QCOMPARE(w.doc.record().text("R_Man"), QStringLiteral("联系人R"));
        // Picked columns go into fields with the receiver's R_ prefix: Man to R_Man, A to R_A.
        QCOMPARE(w.doc.record().text("R_A"), QStringLiteral("长安街1号"));
        QCOMPARE(w.doc.record().text("R_Tel"), QString()); // an empty contact column clears the field
        // A receiver pick leaves the sender fields alone.
        QCOMPARE(w.doc.record().text("S_Man"), QString());

        PickFields::pickSender(&w.doc.record());
        QCOMPARE(w.doc.record().text("S_Man"), QStringLiteral("联系人S"));
        QCOMPARE(w.doc.record().text("S_Oth05"), QStringLiteral("备注"));

        // The picker's reply to spacePostCode is what ends up in the field.
        picker.spaced = "1 0 0 0 2 0";
        PickFields::pickIntoField(w.control<FieldEdit>("S01_CD01"));
        // The stored value goes to the picker with its blanks removed: "100 0 20" becomes
        // "100020".
        QCOMPARE(picker.asked, QStringLiteral("100020"));
        QCOMPARE(w.doc.record().text("CD01"), QStringLiteral("1 0 0 0 2 0"));

        picker.answer = false; // a cancelled picker changes nothing
        picker.spaced.clear();
        PickFields::pickReceiver(&w.doc.record());
        PickFields::pickIntoField(w.control<FieldEdit>("S01_CD01"));
        QCOMPARE(w.doc.record().text("R_Man"), QStringLiteral("联系人R"));
        QCOMPARE(w.doc.record().text("CD01"), QStringLiteral("1 0 0 0 2 0"));
        // No pick kind for R_Tel: neither fill nor spacePostCode runs, so picks stays at three.
        PickFields::pickIntoField(w.control<FieldEdit>("S01_R_Tel")); // no pick kind
        // Receiver by double-click, sender, then the cancelled receiver.
        QCOMPARE(picker.picks, QStringList({"R", "S", "R"}));
    }
};

QTEST_MAIN(TestDefaultValues)
#include "tst_defaultvalues.moc"
