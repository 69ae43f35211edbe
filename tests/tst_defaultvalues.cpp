#include "DefaultValues.h"
#include "FieldEdit.h"
#include "PickFields.h"
#include "PickService.h"
#include "TestData.h"
#include "WaybillFixture.h"

#include <QCheckBox>
#include <QTest>

namespace {

// Answers the pickers with one prepared contact.
class FakePicker : public PickService {
public:
    FakePicker() { Install(this); }
    ~FakePicker() override { Install(nullptr); }
    bool pickSendMan(MemDataSet& out) override { return Fill(out, "S"); }
    bool pickRcvMan(MemDataSet& out) override { return Fill(out, "R"); }
    bool pickRcvMans(MemDataSet& out) override { return Fill(out, "R"); }
    QString spacePostCode(const QString& code) override {
        asked = code;
        return spaced;
    }
    bool Fill(MemDataSet& out, const char* type) {
        picks << QLatin1String(type);
        if (!answer)
            return false;
        out.CreateFromQuery(Database::Instance()->Connection(), "select * from Links where 1=2");
        out.Append();
        out.SetValue("Man", QStringLiteral("联系人") + QLatin1String(type));
        out.SetValue("A", "长安街1号");
        out.SetValue("Oth05", "备注");
        out.Post();
        return true;
    }
    bool answer = true;
    QStringList picks;
    QString asked;
    QString spaced;
};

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
        data.OpenDatabase();
        data.WriteFile("DefaultValues.ini", "[Default]\r\nIT_Name=别的模板的值\r\n");
        WaybillFixture w;
        w.Load(TestData::AddTemplate("a", Layout), "a");
        w.doc.NewEmpty();
        w.Control<FieldEdit>("S01_R_A")->setPlainText("第一行\n第二行");
        w.Control<QCheckBox>("S01_CK01")->setChecked(true);
        DefaultValues::SaveDefaultValues(w.Model(), w.doc.record());
        const QString saved = QString::fromUtf8(data.ReadFile("DefaultValues.ini"));
        QVERIFY(saved.contains("R_A=第一行[#13#10]第二行\r\n"));
        QVERIFY(saved.contains("CK01=Y\r\n"));
        QVERIFY(saved.contains("CK02=N\r\n"));
        QVERIFY(saved.contains("IT_Name=别的模板的值\r\n"));
        QVERIFY(!saved.contains("Label"));

        // Template B without R_A saves over the file; A's value stays.
        w.Load(TestData::AddTemplate("b", "[S01_IT_Name]\r\nFieldName=IT_Name\r\n"), "b");
        DefaultValues::SaveDefaultValues(w.Model(), w.doc.record());
        w.Load(TestData::AddTemplate("a2", Layout), "a2");
        w.doc.NewEmpty();
        DefaultValues::LoadDefaultValues(w.Model(), w.doc.record());
        QCOMPARE(w.doc.record().Text("R_A"), QStringLiteral("第一行\r\n第二行"));
        QCOMPARE(w.Control<FieldEdit>("S01_R_A")->toPlainText(), QStringLiteral("第一行\n第二行"));
        QVERIFY(w.Control<QCheckBox>("S01_CK01")->isChecked());
        QCOMPARE(w.doc.record().GetState(), MemDataSet::State::Insert);
    }

    void loadRules() {
        TestData data;
        data.OpenDatabase();
        data.WriteFile("DefaultValues.ini", "[default]\r\nR_A=上[#13#10]中[#13#10]下\r\nR_MAN=\r\nCK01=y\r\n"
                                            "T_Y=1999\r\nPrintMan=别人\r\n");
        WaybillFixture w;
        w.Load(TestData::AddTemplate("a", Layout), "a");
        w.doc.NewEmpty();
        const QString year = w.doc.record().Text("T_Y");
        w.doc.record().SetValue("R_Man", "要清空");
        w.doc.record().SetValue("PrintMan", "操作员");
        w.doc.record().Post();
        w.Control<QCheckBox>("S01_CK01")->setChecked(true);
        w.Control<QCheckBox>("S01_CK02")->setChecked(true);
        DefaultValues::LoadDefaultValues(w.Model(), w.doc.record());
        QCOMPARE(w.doc.record().Text("R_A"), QStringLiteral("上\r\n中\r\n下"));
        QCOMPARE(w.doc.record().Text("R_Man"), QString());
        QCOMPARE(w.doc.record().Text("T_Y"), year);
        QCOMPARE(w.doc.record().Text("PrintMan"), QStringLiteral("操作员"));
        QVERIFY(!w.Control<QCheckBox>("S01_CK01")->isChecked()); // "y" is not "Y"
        QVERIFY(!w.Control<QCheckBox>("S01_CK02")->isChecked()); // missing key
        QCOMPARE(w.doc.record().GetState(), MemDataSet::State::Edit);
    }

    void pickFieldsFillTheWaybill() {
        TestData data;
        data.OpenDatabase();
        FakePicker picker;
        WaybillFixture w;
        w.Load(TestData::AddTemplate("a",
                                     "[S01_R_Man]\r\nFieldName=R_Man\r\n[S01_S_Comp]\r\nFieldName=S_Comp\r\n"
                                     "[S01_CD01]\r\nFieldName=CD01\r\n[S01_R_Tel]\r\nFieldName=R_Tel\r\n"),
               "a");
        w.doc.NewEmpty();
        w.doc.record().SetValue("R_Tel", "旧电话");
        w.doc.record().SetValue("CD01", "100 0 20");
        w.doc.record().Post();
        QTest::mouseDClick(w.Control<FieldEdit>("S01_R_Man")->viewport(), Qt::LeftButton);
        QCOMPARE(w.doc.record().Text("R_Man"), QStringLiteral("联系人R"));
        QCOMPARE(w.doc.record().Text("R_A"), QStringLiteral("长安街1号"));
        QCOMPARE(w.doc.record().Text("R_Tel"), QString()); // an empty contact column clears the field
        QCOMPARE(w.doc.record().Text("S_Man"), QString());

        PickFields::pickSender(w.Model());
        QCOMPARE(w.doc.record().Text("S_Man"), QStringLiteral("联系人S"));
        QCOMPARE(w.doc.record().Text("S_Oth05"), QStringLiteral("备注"));

        picker.spaced = "1 0 0 0 2 0";
        PickFields::pickIntoField(w.Model(), w.Control<FieldEdit>("S01_CD01"));
        QCOMPARE(picker.asked, QStringLiteral("100020"));
        QCOMPARE(w.doc.record().Text("CD01"), QStringLiteral("1 0 0 0 2 0"));

        picker.answer = false; // a cancelled picker changes nothing
        picker.spaced.clear();
        PickFields::pickReceiver(w.Model());
        PickFields::pickIntoField(w.Model(), w.Control<FieldEdit>("S01_CD01"));
        QCOMPARE(w.doc.record().Text("R_Man"), QStringLiteral("联系人R"));
        QCOMPARE(w.doc.record().Text("CD01"), QStringLiteral("1 0 0 0 2 0"));
        PickFields::pickIntoField(w.Model(), w.Control<FieldEdit>("S01_R_Tel")); // no pick kind
        QCOMPARE(picker.picks, QStringList({"R", "S", "R"}));
    }
};

QTEST_MAIN(TestDefaultValues)
#include "tst_defaultvalues.moc"
