/*
 * Tests the main waybill window. The areas covered are the template it opens at start and
 * remembers, refusal of unprintable templates, and return of drawn numbers on a template change.
 * They also include the F2 key, the entry context menu, centring of the form, and filling fields
 * from the contact picker, address paste and address-book dialogs. Each test opens a database
 * through TestData and builds a MainWindow on it, sometimes after writing config.ini keys first.
 * Modal dialogs are driven by onModal, which must be called before the action that opens the
 * dialog.
 */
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
template <typename Window> void onModal(std::function<void(Window*)> steps) {
    // A zero-delay timer fires once an event loop runs, which is inside the dialog's own modal
    // loop. That is why it is set up before the triggering click or action.
    QTimer::singleShot(0, [steps] {
        // A failed check here only returns from the lambda, leaving the dialog untouched.
        auto* window = qobject_cast<Window*>(QApplication::activeModalWidget());
        QVERIFY(window);
        steps(window);
    });
}

// BillNo is a number item (DataType=2), so opening this template draws a code from the pool, and
// R_Man is a plain field.
const QString NumberTemplate =
    "[S01_BillNo]\r\nFieldName=BillNo\r\nDataType=2\r\n\r\n[S01_R_Man]\r\nFieldName=R_Man\r\n";
} // namespace

class TestMainWindow : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void firstStartOpensSample() {
        TestData data;
        data.openDatabase();
        MainWindow w;
        QCOMPARE(w.windowTitle(), QStringLiteral("Corvane快递单打印软件"));
        QCOMPARE(w.templateBox()->currentText(), SampleTemplate::Name);
        QVERIFY(w.currentTemplate()->items().size() > 10);
        // This is the form size for the sample template.
        QCOMPARE(w.formPanel()->size(), QSize(874, 482));
        QCOMPARE(w.doc().record().recordCount(), 1);
        QVERIFY(!w.doc().record().text("T_Y").isEmpty());
        QVERIFY(w.saveHistory()->isChecked());
        QVERIFY(w.action("actNewDoc")->isEnabled());
        QVERIFY(w.action("actImportTemplate")->isEnabled());
        QCOMPARE(w.action("actNewDoc")->shortcut(), QKeySequence(Qt::Key_F2));
        QCOMPARE(w.action("actExit")->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Q));
        // The design-print action exists but is hidden.
        QVERIFY(!w.action("actPrintDesign")->isVisible());
    }

    void noDefaultSelectsNothing() {
        TestData data;
        data.openDatabase();
        // Without config.ini there is no default template, so nothing is selected.
        QFile::remove(data.path("config.ini"));
        MainWindow w;
        QCOMPARE(w.templateBox()->currentText(), QString());
        // The chooser lists the sample plus every stock label.
        QCOMPARE(w.templateBox()->count(), 1 + int(StockLabels::names().size()));
        QCOMPARE(w.doc().templateId(), 0);
        // This is the form size when no template is loaded.
        QCOMPARE(w.formPanel()->size(), QSize(760, 570));
    }

    void choiceRemembered() {
        TestData data;
        data.openDatabase();
        TestData::addTemplate("Ａ韵达", "[S01_R_Man]\r\nFieldName=R_Man\r\n");
        // A lowercase y, which must not count as on.
        writeIniStr("config.ini", "option", "SaveBill", "y");
        {
            MainWindow w;
            QVERIFY(!w.saveHistory()->isChecked()); // only "Y" turns it on
            QCOMPARE(w.templateBox()->currentText(), SampleTemplate::Name);
            w.templateBox()->setCurrentIndex(w.templateBox()->findText("Ａ韵达"));
            QCOMPARE(w.doc().templateName(), QStringLiteral("Ａ韵达"));
            QCOMPARE(w.currentTemplate()->items().size(), 1);
            // Closing writes the chosen template and the SaveBill value back to config.ini.
            w.close();
        }
        QCOMPARE(readIniStr("config.ini", "option", "default", ""), QStringLiteral("Ａ韵达"));
        QCOMPARE(readIniStr("config.ini", "option", "SaveBill", ""), QStringLiteral("N"));
        // A fresh window must open the remembered template.
        MainWindow again;
        QCOMPARE(again.templateBox()->currentText(), QStringLiteral("Ａ韵达"));
        QCOMPARE(again.currentTemplate()->templateName, QStringLiteral("Ａ韵达"));
    }

    // A template that cannot be printed as stored (an offset beyond 300 mm, a paper size
    // out of range) is refused whole when chosen: told, not taken, not shown, and not
    // remembered as the one to start with.
    void unprintableTemplateRefusedWhole_data() {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("told");
        QTest::newRow("offset") << "MDLeftNum=400"
                                << "整体位移";
        QTest::newRow("paper") << "MDWidth=0"
                               << "纸";
    }
    void unprintableTemplateRefusedWhole() {
        QFETCH(QString, change);
        QFETCH(QString, told);
        TestData data;
        data.openDatabase();
        ScriptedSeam seam;
        const int id = TestData::addTemplate("ｚ坏模板", "[S01_R_Man]\r\nFieldName=R_Man\r\n");
        // The data row's column change is applied directly to the stored template row.
        Database::instance()->exec(QStringLiteral("update Model set %1 where ID=?").arg(change), {id});
        {
            MainWindow w;
            w.show();
            QVERIFY(QTest::qWaitForWindowExposed(&w));
            QCOMPARE(w.doc().templateName(), SampleTemplate::Name);
            w.templateBox()->setFocus();
            // Stepping down with keys stops at the last entry, which the next check confirms is
            // the broken template.
            while (w.templateBox()->currentIndex() + 1 < w.templateBox()->count())
                QTest::keyClick(w.templateBox(), Qt::Key_Down);
            QCOMPARE(w.templateBox()->currentText(), QStringLiteral("ｚ坏模板"));
            QVERIFY(!seam.messages.isEmpty());
            QVERIFY2(seam.messages.last().text.contains(told), qPrintable(seam.messages.last().text));
            // After the refusal the document holds no template at all.
            QCOMPARE(w.doc().templateName(), QString());
            QVERIFY(!w.currentTemplate());
            w.close();
        }
        // The startup choice stays on the sample, not on the refused template.
        QCOMPARE(readIniStr("config.ini", "option", "default", ""), SampleTemplate::Name);
    }

    void templateChangeKeepsValuesAndReturnsNumber() {
        TestData data;
        data.openDatabase();
        TestData::addCodes({"K1", "K2"});
        TestData::addTemplate("带单号", NumberTemplate);
        writeIniStr("config.ini", "option", "default", "带单号");
        MainWindow w;
        // K1 is drawn when the window opens on the numbered template.
        QCOMPARE(TestData::flagOf("K1"), QStringLiteral("A"));
        w.formPanel()->findChild<FieldEdit*>("S01_R_Man")->setPlainText("王五");
        w.templateBox()->setCurrentIndex(w.templateBox()->findText(SampleTemplate::Name));
        // Switching to the sample returns the drawn code to N, and K2, never drawn, stays N.
        QCOMPARE(TestData::flagOf("K1"), QStringLiteral("N"));
        QCOMPARE(TestData::flagOf("K2"), QStringLiteral("N"));
        // The field is looked up again after the switch, and the typed receiver name must carry
        // over.
        auto* rman = w.formPanel()->findChild<FieldEdit*>("S01_R_Man");
        QCOMPARE(rman->toPlainText(), QStringLiteral("王五"));

        // Every edit of the chooser's text reloads; an unknown name is no template.
        w.templateBox()->setEditText("不存在");
        QCOMPARE(w.doc().templateId(), 0);
        QVERIFY(w.currentTemplate()->items().isEmpty());
    }

    void f2StartsANewWaybill() {
        TestData data;
        data.openDatabase();
        writeIniStr("config.ini", "option", "NewDocType", "OP1");
        MainWindow w;
        w.show();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        w.doc().record().edit();
        w.doc().record().setValue("R_Man", "旧值");
        // With NewDocType OP1, F2 clears the fields and keeps a single record.
        QTest::keyClick(&w, Qt::Key_F2);
        QCOMPARE(w.doc().record().text("R_Man"), QString());
        QCOMPARE(w.doc().record().recordCount(), 1);
    }

    void contextMenuOnPictureOnly() {
        TestData data;
        data.openDatabase();
        MainWindow w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        // A right click on a field's text area does not open the entry menu.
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
        // The first eight entries are checked in order, with separators shown as "-".
        QCOMPARE(items.mid(0, 8), QStringList({"actNewDoc", "-", "actNewEmpty", "actNewSender",
                                               "actNewDfltValue", "actNewDftAdd", "-", "actTaobaoAddr"}));
        QVERIFY(items.contains("actPrintSave"));
    }

    void waybillCentredNeverNegative() {
        TestData data;
        data.openDatabase();
        MainWindow w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        w.resize(1200, 900);
        // QTRY waits for the resize to take effect. With a viewport 1180 wide, the 874-wide form
        // sits at x (1180 - 874) / 2, which is 153.
        QTRY_COMPARE(w.formPanel()->x(), (w.body()->viewport()->width() - 874) / 2);
        w.resize(500, 400);
        // In a window narrower than the form, the position is clamped to 0,0 rather than going
        // negative.
        QTRY_COMPARE(w.formPanel()->pos(), QPoint(0, 0));
    }

    void picksFillTheWaybill() {
        TestData data;
        data.openDatabase();
        // The receiver contact has an empty Tel, so picking it must overwrite the old R_Tel value
        // with empty.
        Database::instance()->exec(
            "insert into Links (Type, Man, Tel, A, Oth05) values ('R', '收件甲', '', '长安街', '')");
        Database::instance()->exec(
            "insert into Links (Type, Man, Mobile, A) values ('S', '寄件乙', '139', '西街')");
        writeIniStr("config.ini", "option", "NewDocType", "OP1");
        MainWindow w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        w.doc().record().setValue("R_Tel", "旧");
        onModal<ContactPicker>([](ContactPicker* picker) { picker->pickChosen(); });
        // Double-clicking the receiver name field opens the picker.
        QTest::mouseDClick(w.formPanel()->findChild<FieldEdit*>("S01_R_Man")->viewport(), Qt::LeftButton);
        QCOMPARE(w.doc().record().text("R_Man"), QStringLiteral("收件甲"));
        QCOMPARE(w.doc().record().text("R_Tel"), QString());

        onModal<ContactPicker>([](ContactPicker* picker) { picker->pickChosen(); });
        // The button beside the sender name field opens the picker for the sender.
        QTest::mouseClick(w.formPanel()->findChild<ClickPanel*>("btn_S01_S_Man"), Qt::LeftButton);
        QCOMPARE(w.doc().record().text("S_Man"), QStringLiteral("寄件乙"));

        onModal<ContactPicker>([](ContactPicker* picker) { picker->pickNothing(); });
        w.action("actSltS")->trigger(); // left without a choice: nothing changes
        QCOMPARE(w.doc().record().text("S_Man"), QStringLiteral("寄件乙"));

        // The pasted line is split into receiver fields, and the sender stays as it was.
        onModal<PasteAddressDialog>([](PasteAddressDialog* window) {
            window->pastedText()->setPlainText("张三，13800000000，北京市 北京市 朝阳区 建国路，100022");
            window->accept();
        });
        w.action("actTaobaoAddr")->trigger();
        QCOMPARE(w.doc().record().text("R_Man"), QStringLiteral("张三"));
        QCOMPARE(w.doc().record().text("R_S"), QStringLiteral("北京市"));
        QCOMPARE(w.doc().record().text("S_Man"), QStringLiteral("寄件乙"));
    }

    void saveReceiverToAddressBook() {
        TestData data;
        data.openDatabase();
        ScriptedSeam seam;
        MainWindow w;
        w.doc().record().edit();
        w.doc().record().setValue("R_Man", "新客户");
        // Without a receiver phone the save is refused with exactly one message.
        w.action("actSaveR")->trigger();
        QCOMPARE(seam.messages.size(), 1);
        QCOMPARE(seam.messages[0].text, QStringLiteral("收件人电话不能为空，未保存"));
        w.doc().record().setValue("R_Mobile", "139");
        w.doc().record().setValue("R_City", "杭州");
        QString shown;
        // The editor opens filled from the waybill with type R, and its changes are stored on
        // save.
        onModal<ContactEditDialog>([&shown](ContactEditDialog* editor) {
            shown = editor->rows().text("Man") + "|" + editor->rows().text("Type");
            editor->rows().setValue("A", "文三路");
            editor->saveAndClose();
        });
        w.action("actSaveR")->trigger();
        QCOMPARE(shown, QStringLiteral("新客户|R"));
        // The city is carried over from R_City into the new address-book entry.
        QCOMPARE(Database::instance()
                     ->scalar("select City from Links where Man=? and Type='R'", {"新客户"})
                     .toString(),
                 QStringLiteral("杭州"));
    }
};

QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
