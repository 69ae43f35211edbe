#include "ClickPanel.h"
#include "ContactEditDialog.h"
#include "ContactPicker.h"
#include "Database.h"
#include "FieldEdit.h"
#include "MainWindow.h"
#include "PasteAddressDialog.h"
#include "SampleTemplate.h"
#include "ScriptedSeam.h"
#include "Settings.h"
#include "StockLabels.h"
#include "TestData.h"
#include "WaybillTemplate.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QMenu>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QTest>
#include <QTimer>

namespace {
// Runs the steps on the modal window of that class once it is shown.
template <typename Window> void OnModal(std::function<void(Window*)> steps) {
    QTimer::singleShot(0, [steps] {
        auto* window = qobject_cast<Window*>(QApplication::activeModalWidget());
        QVERIFY(window);
        steps(window);
    });
}

const QString NumberTemplate =
    "[S01_BillNo]\r\nFieldName=BillNo\r\nDataType=2\r\n\r\n[S01_R_Man]\r\nFieldName=R_Man\r\n";
} // namespace

class TestMainWindow : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void firstStartOpensSample() {
        TestData data;
        data.OpenDatabase();
        MainWindow w;
        QCOMPARE(w.windowTitle(), QStringLiteral("Corvane快递单打印软件"));
        QCOMPARE(w.templateBox()->currentText(), SampleTemplate::Name);
        QVERIFY(w.curPFObj()->Items.size() > 10);
        QCOMPARE(w.formPanel()->size(), QSize(874, 482));
        QCOMPARE(w.Doc().record().RecordCount(), 1);
        QVERIFY(!w.Doc().record().Text("T_Y").isEmpty());
        QVERIFY(w.saveHistory()->isChecked());
        QVERIFY(w.Action("actNewDoc")->isEnabled());
        QVERIFY(w.Action("actImportTemplate")->isEnabled());
        QCOMPARE(w.Action("actNewDoc")->shortcut(), QKeySequence(Qt::Key_F2));
        QCOMPARE(w.Action("actExit")->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Q));
        QVERIFY(!w.Action("actPrintDesign")->isVisible());
    }

    void noDefaultSelectsNothing() {
        TestData data;
        data.OpenDatabase();
        QFile::remove(data.Path("config.ini"));
        MainWindow w;
        QCOMPARE(w.templateBox()->currentText(), QString());
        QCOMPARE(w.templateBox()->count(), 1 + int(StockLabels::Names().size()));
        QCOMPARE(w.Doc().templateId(), 0);
        QCOMPARE(w.formPanel()->size(), QSize(760, 570));
    }

    void choiceRemembered() {
        TestData data;
        data.OpenDatabase();
        TestData::AddTemplate("Ａ韵达", "[S01_R_Man]\r\nFieldName=R_Man\r\n");
        WriteIniStr("config.ini", "option", "SaveBill", "y");
        {
            MainWindow w;
            QVERIFY(!w.saveHistory()->isChecked()); // only "Y" turns it on
            QCOMPARE(w.templateBox()->currentText(), SampleTemplate::Name);
            w.templateBox()->setCurrentIndex(w.templateBox()->findText("Ａ韵达"));
            QCOMPARE(w.Doc().templateName(), QStringLiteral("Ａ韵达"));
            QCOMPARE(w.curPFObj()->Items.size(), 1);
            w.close();
        }
        QCOMPARE(ReadIniStr("config.ini", "option", "default", ""), QStringLiteral("Ａ韵达"));
        QCOMPARE(ReadIniStr("config.ini", "option", "SaveBill", ""), QStringLiteral("N"));
        MainWindow again;
        QCOMPARE(again.templateBox()->currentText(), QStringLiteral("Ａ韵达"));
        QCOMPARE(again.curPFObj()->TemplateName, QStringLiteral("Ａ韵达"));
    }

    void templateChangeKeepsValuesAndReturnsNumber() {
        TestData data;
        data.OpenDatabase();
        TestData::AddCodes({"K1", "K2"});
        TestData::AddTemplate("带单号", NumberTemplate);
        WriteIniStr("config.ini", "option", "default", "带单号");
        MainWindow w;
        QCOMPARE(TestData::FlagOf("K1"), QStringLiteral("A"));
        w.formPanel()->findChild<FieldEdit*>("S01_R_Man")->setPlainText("王五");
        w.templateBox()->setCurrentIndex(w.templateBox()->findText(SampleTemplate::Name));
        QCOMPARE(TestData::FlagOf("K1"), QStringLiteral("N"));
        QCOMPARE(TestData::FlagOf("K2"), QStringLiteral("N"));
        auto* rman = w.formPanel()->findChild<FieldEdit*>("S01_R_Man");
        QCOMPARE(rman->toPlainText(), QStringLiteral("王五"));

        // Every edit of the chooser's text reloads; an unknown name is no template.
        w.templateBox()->setEditText("不存在");
        QCOMPARE(w.Doc().templateId(), 0);
        QVERIFY(w.curPFObj()->Items.isEmpty());
    }

    void f2StartsANewWaybill() {
        TestData data;
        data.OpenDatabase();
        WriteIniStr("config.ini", "option", "NewDocType", "OP1");
        MainWindow w;
        w.show();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        w.Doc().record().Edit();
        w.Doc().record().SetValue("R_Man", "旧值");
        QTest::keyClick(&w, Qt::Key_F2);
        QCOMPARE(w.Doc().record().Text("R_Man"), QString());
        QCOMPARE(w.Doc().record().RecordCount(), 1);
    }

    void contextMenuOnPictureOnly() {
        TestData data;
        data.OpenDatabase();
        MainWindow w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QTest::mouseClick(w.formPanel()->findChild<FieldEdit*>("S01_R_Man")->viewport(), Qt::RightButton);
        QVERIFY(!w.entryMenu()->isVisible());
        QTest::mouseClick(w.formPanel()->findChild<QWidget*>("formPicture"), Qt::RightButton, {},
                          QPoint(5, 5));
        QVERIFY(w.entryMenu()->isVisible());
        w.entryMenu()->hide();
        QTest::mouseClick(w.body()->widget(), Qt::RightButton, {}, QPoint(2, 2));
        QVERIFY(w.entryMenu()->isVisible());
        w.entryMenu()->hide();
        QStringList items;
        for (QAction* a : w.entryMenu()->actions())
            items << (a->isSeparator() ? "-" : a->objectName());
        QCOMPARE(items.mid(0, 8), QStringList({"actNewDoc", "-", "actNewEmpty", "actNewSender",
                                               "actNewDfltValue", "actNewDftAdd", "-", "actTaobaoAddr"}));
        QVERIFY(items.contains("ckPrintSave"));
    }

    void waybillCentredNeverNegative() {
        TestData data;
        data.OpenDatabase();
        MainWindow w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        w.resize(1200, 900);
        QTRY_COMPARE(w.formPanel()->x(), (w.body()->viewport()->width() - 874) / 2);
        w.resize(500, 400);
        QTRY_COMPARE(w.formPanel()->pos(), QPoint(0, 0));
    }

    void picksFillTheWaybill() {
        TestData data;
        data.OpenDatabase();
        Database::Instance()->Exec(
            "insert into Links (Type, Man, Tel, A, Oth05) values ('R', '收件甲', '', '长安街', '')");
        Database::Instance()->Exec(
            "insert into Links (Type, Man, Mobile, A) values ('S', '寄件乙', '139', '西街')");
        WriteIniStr("config.ini", "option", "NewDocType", "OP1");
        MainWindow w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        w.Doc().record().SetValue("R_Tel", "旧");
        OnModal<ContactPicker>([](ContactPicker* picker) { picker->pickChosen(); });
        QTest::mouseDClick(w.formPanel()->findChild<FieldEdit*>("S01_R_Man")->viewport(), Qt::LeftButton);
        QCOMPARE(w.Doc().record().Text("R_Man"), QStringLiteral("收件甲"));
        QCOMPARE(w.Doc().record().Text("R_Tel"), QString());

        OnModal<ContactPicker>([](ContactPicker* picker) { picker->pickChosen(); });
        QTest::mouseClick(w.formPanel()->findChild<ClickPanel*>("btn_S01_S_Man"), Qt::LeftButton);
        QCOMPARE(w.Doc().record().Text("S_Man"), QStringLiteral("寄件乙"));

        OnModal<ContactPicker>([](ContactPicker* picker) { picker->pickNothing(); });
        w.Action("actSltS")->trigger(); // left without a choice: nothing changes
        QCOMPARE(w.Doc().record().Text("S_Man"), QStringLiteral("寄件乙"));

        OnModal<PasteAddressDialog>([](PasteAddressDialog* window) {
            window->pastedText()->setPlainText("张三，13800000000，北京市 北京市 朝阳区 建国路，100022");
            window->accept();
        });
        w.Action("actTaobaoAddr")->trigger();
        QCOMPARE(w.Doc().record().Text("R_Man"), QStringLiteral("张三"));
        QCOMPARE(w.Doc().record().Text("R_S"), QStringLiteral("北京市"));
        QCOMPARE(w.Doc().record().Text("S_Man"), QStringLiteral("寄件乙"));
    }

    void saveReceiverToAddressBook() {
        TestData data;
        data.OpenDatabase();
        ScriptedSeam seam;
        MainWindow w;
        w.Doc().record().Edit();
        w.Doc().record().SetValue("R_Man", "新客户");
        w.Action("actSaveR")->trigger();
        QCOMPARE(seam.messages.size(), 1);
        QCOMPARE(seam.messages[0].text, QStringLiteral("收件人电话不能为空, 放弃保存"));
        w.Doc().record().SetValue("R_Mobile", "139");
        w.Doc().record().SetValue("R_City", "杭州");
        QString shown;
        OnModal<ContactEditDialog>([&shown](ContactEditDialog* editor) {
            shown = editor->rows().Text("Man") + "|" + editor->rows().Text("Type");
            editor->rows().SetValue("A", "文三路");
            editor->saveAndClose();
        });
        w.Action("actSaveR")->trigger();
        QCOMPARE(shown, QStringLiteral("新客户|R"));
        QCOMPARE(Database::Instance()
                     ->Scalar("select City from Links where Man=? and Type='R'", {"新客户"})
                     .toString(),
                 QStringLiteral("杭州"));
    }
};

QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
