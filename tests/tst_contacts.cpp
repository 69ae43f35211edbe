/*
 * Tests the contact screens against a fresh database. ContactEditDialog is checked for its
 * validation, duplicate and default-sender rules, ContactListWindow for search, editing and
 * deletion, and ContactPicker for incremental, keyboard and multi-row picking. PostcodeDialog is
 * checked for its stored spacing and PasteAddressDialog for parsing pasted text. Rows are seeded
 * straight into Links with the helpers, and the editors are filled through their row set, except
 * where typing itself is under test. ScriptedSeam records each message and question so a test can
 * compare their text and order; "R" marks receivers and "S" senders throughout.
 */
#include "ContactEditDialog.h"
#include "ContactListWindow.h"
#include "ContactPicker.h"
#include "Database.h"
#include "FieldEdit.h"
#include "PagedRowsModel.h"
#include "PasteAddressDialog.h"
#include "PostcodeDialog.h"
#include "ScriptedSeam.h"
#include "Settings.h"
#include "TestData.h"
#include "UserTyping.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QTableView>
#include <QTest>
#include <QTimer>

namespace {

// Inserts with bound values and returns the new ID by reading max(ID). This holds only because
// nothing else writes Links between the two statements.
qint64 addContact(const QString& type, const QString& man, const QString& mobile = "139",
                  const QString& a = "路", int isDefault = 0) {
    Database::instance()->exec("insert into Links (Type, Man, Mobile, A, IsDefault) values (?, ?, ?, ?, ?)",
                               {type, man, mobile, a, isDefault});
    return Database::instance()->scalar("select max(ID) from Links").toLongLong();
}

// edit() puts the row set into editing first, so this works both on a new row and on a row opened
// with openRow.
void fill(ContactEditDialog& e, const QString& man, const QString& mobile, const QString& tel,
          const QString& a) {
    e.rows().edit();
    e.rows().setValue("Man", man);
    e.rows().setValue("Mobile", mobile);
    e.rows().setValue("Tel", tel);
    e.rows().setValue("A", a);
}

// Same count as in the import tests: Links rows of one Type.
int count(const QString& type) {
    return Database::instance()->scalar("select count(*) from Links where Type=?", {type}).toInt();
}

} // namespace

class TestContacts : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The rows follow the order of the checks: name first, then a phone (mobile or tel, either is
    // enough), then address. Each failing row gives the message and the objectName of the widget
    // that must get focus. An empty message means the save must pass.
    void validationInOrder_data() {
        QTest::addColumn<QString>("man");
        QTest::addColumn<QString>("mobile");
        QTest::addColumn<QString>("tel");
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("focus");
        QTest::newRow("no name") << ""
                                 << ""
                                 << ""
                                 << ""
                                 << "联系人不能为空"
                                 << "edtMan";
        QTest::newRow("no phone") << "甲"
                                  << ""
                                  << ""
                                  << ""
                                  << "联系电话不能为空"
                                  << "edtMobile";
        QTest::newRow("no address") << "甲"
                                    << ""
                                    << "010"
                                    << ""
                                    << "地址不能为空"
                                    << "addressEdit";
        QTest::newRow("tel only passes") << "甲"
                                         << ""
                                         << "010"
                                         << "路"
                                         << ""
                                         << "";
        QTest::newRow("mobile only passes") << "甲"
                                            << "139"
                                            << ""
                                            << "路"
                                            << ""
                                            << "";
    }
    // A passing save raises no message, stores one row and fills CrtTime. A failing one shows
    // exactly one message under the info caption, moves focus, keeps the typed values and writes
    // nothing.
    void validationInOrder() {
        QFETCH(QString, man);
        QFETCH(QString, mobile);
        QFETCH(QString, tel);
        QFETCH(QString, address);
        QFETCH(QString, message);
        QFETCH(QString, focus);
        TestData data;
        data.openDatabase();
        ScriptedSeam seam;
        ContactEditDialog editor(QStringLiteral("R"));
        editor.openNew("Links");
        fill(editor, man, mobile, tel, address);
        QCOMPARE(editor.saveData(), message.isEmpty());
        if (message.isEmpty()) {
            QVERIFY(seam.messages.isEmpty());
            QCOMPARE(count("R"), 1);
            QVERIFY(!Database::instance()->scalar("select CrtTime from Links").toString().isEmpty());
            return;
        }
        QCOMPARE(seam.messages.size(), 1);
        QCOMPARE(seam.messages[0].caption, QStringLiteral("信息"));
        QCOMPARE(seam.messages[0].text, message);
        QCOMPARE(editor.focusWidget()->objectName(), focus);
        QCOMPARE(editor.rows().text("Man"), man); // typed values stay
        QCOMPARE(count("R"), 0);
    }

    // The seeded sender and the new entry split the same name-plus-address text at different
    // places, and the editor still refuses the new one with a warning. A receiver with the same
    // data is saved, since the rule applies within one Type. Editing a different sender into an
    // exact copy of the seeded one is accepted and stored.
    void duplicateRule() {
        TestData data;
        data.openDatabase();
        ScriptedSeam seam;
        Database::instance()->exec("insert into Links (Type, Man, Comp, A, Tel, Mobile) values ('S', '张三', "
                                   "'', '长安街', '', '139')");
        ContactEditDialog sender(QStringLiteral("S"));
        sender.openNew("Links");
        // The same text split differently over the columns is the same contact.
        fill(sender, "张三长", "139", "", "安街");
        QVERIFY(!sender.saveData());
        QCOMPARE(seam.messages.last().text, QStringLiteral("当前联系人已存在，放弃保存"));
        QCOMPARE(seam.messages.last().caption, QStringLiteral("警告"));
        ContactEditDialog receiver(QStringLiteral("R")); // the same data as a receiver is another contact
        receiver.openNew("Links");
        fill(receiver, "张三", "139", "", "长安街");
        QVERIFY(receiver.saveData());
        const qint64 other = addContact("S", "李四", "138", "西街");
        ContactEditDialog edit(QStringLiteral("S")); // editing into a copy of another contact is accepted
        edit.openRow("Links", other);
        fill(edit, "张三", "139", "", "长安街");
        QVERIFY(edit.saveData());
        QCOMPARE(Database::instance()->scalar("select Man from Links where ID=?", {other}).toString(),
                 QStringLiteral("张三"));
    }

    // Quotes in the name and the address are stored as typed and raise no message; the stored text
    // comes back unchanged.
    void quotesAreData() {
        TestData data;
        data.openDatabase();
        ScriptedSeam seam;
        ContactEditDialog editor(QStringLiteral("S"));
        editor.openNew("Links");
        fill(editor, "O'Neil", "139", "", "1' or '1'='1");
        QVERIFY(editor.saveData());
        QVERIFY(seam.messages.isEmpty());
        QCOMPARE(Database::instance()->scalar("select A from Links where Man=?", {"O'Neil"}).toString(),
                 QStringLiteral("1' or '1'='1"));
    }

    // With one default sender present, both a new sender marked default and an existing one
    // switched to default are refused. Saving the default row itself passes, so exactly one
    // default remains.
    void defaultSenderRules() {
        TestData data;
        data.openDatabase();
        ScriptedSeam seam;
        const qint64 first = addContact("S", "默认一", "1", "a", 1);
        const qint64 second = addContact("S", "二", "2", "b");
        ContactEditDialog add(QStringLiteral("S"));
        add.openNew("Links");
        fill(add, "三", "3", "", "c");
        add.rows().setValue("IsDefault", 1);
        QVERIFY(!add.saveData());
        QCOMPARE(seam.messages.last().text, QStringLiteral("已存在默认寄件人"));
        ContactEditDialog edit(QStringLiteral("S"));
        edit.openRow("Links", second);
        edit.rows().setValue("IsDefault", 1);
        QVERIFY(!edit.saveData());
        ContactEditDialog same(QStringLiteral("S"));
        same.openRow("Links", first);
        same.rows().setValue("Man", "默认一号");
        QVERIFY(same.saveData());
        QCOMPARE(Database::instance()->scalar("select count(*) from Links where IsDefault<>0").toInt(), 1);
    }

    // saveAndAdd stores the row, then leaves a single blank row of the same Type in Insert state,
    // with focus in an empty name box. The default checkbox is shown only for senders.
    void saveAndAdd() {
        TestData data;
        data.openDatabase();
        ContactEditDialog editor(QStringLiteral("S"));
        editor.openNew("Links");
        QVERIFY(!editor.defaultBox()->isHidden());
        fill(editor, "甲", "1", "", "a");
        editor.saveAndAdd();
        QCOMPARE(count("S"), 1);
        QCOMPARE(editor.rows().recordCount(), 1);
        QCOMPARE(editor.rows().getState(), MemDataSet::State::Insert);
        QCOMPARE(editor.rows().text("Type"), QStringLiteral("S"));
        QCOMPARE(editor.rows().text("Man"), QString());
        QCOMPARE(editor.focusWidget(), editor.nameBox());
        QCOMPARE(editor.nameBox()->text(), QString());
        ContactEditDialog receiver(QStringLiteral("R"));
        receiver.openNew("Links");
        QVERIFY(receiver.defaultBox()->isHidden());
    }

    // Return in the multi-line address box moves focus instead of adding a newline. The window
    // must be active for focus to move, hence the wait.
    void enterMovesToTheNextField() {
        TestData data;
        data.openDatabase();
        ContactEditDialog editor(QStringLiteral("R"));
        editor.openNew("Links");
        editor.show();
        QVERIFY(QTest::qWaitForWindowActive(&editor));
        editor.addressBox()->setFocus();
        QTest::keyClicks(editor.addressBox(), "Road 1");
        QTest::keyClick(editor.addressBox(), Qt::Key_Return);
        QCOMPARE(editor.addressBox()->toPlainText(), QStringLiteral("Road 1"));
        QVERIFY(QApplication::focusWidget() != editor.addressBox());
    }

    // Quote, percent and underscore in the search text match as plain characters: "_" finds only
    // "a_b" and not "axb". "o'b" matches regardless of case. The sender with the same name never
    // appears in the receiver list.
    void managerSearchAndStatus() {
        TestData data;
        data.openDatabase();
        addContact("R", "O'Brien");
        addContact("R", "百分之100%");
        addContact("R", "a_b");
        addContact("R", "axb");
        addContact("S", "O'Brien");
        ContactListWindow list("R");
        list.show();
        QCOMPARE(list.rows()->count(), 4);
        QCOMPARE(list.statusText(), QStringLiteral("第 1 笔  共 4 笔"));
        const QList<std::pair<QString, int>> searches{{"'", 1},   {"%", 1}, {"_", 1},
                                                      {"o'b", 1}, {"", 4},  {"x", 1}};
        // The binding named count hides the helper function count inside this loop.
        for (const auto& [text, count] : searches) {
            list.searchBox()->setText(text);
            list.runQuery();
            QVERIFY2(list.rows()->count() == count, qPrintable(text));
        }
    }

    // The editor is modal, so the zero-delay timer queued here only fires once the double click
    // has opened it. The callback reads the shown name, changes it, then saves and closes. The
    // single click first makes row 1 current. Once the double click returns, the list already
    // shows the new name without the test asking for a requery.
    void managerDoubleClickEdits() {
        TestData data;
        data.openDatabase();
        addContact("S", "甲");
        const qint64 second = addContact("S", "乙");
        ContactListWindow list(QStringLiteral("S"));
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        QString editing;
        QTimer::singleShot(0, [&editing] {
            auto* editor = qobject_cast<ContactEditDialog*>(QApplication::activeModalWidget());
            QVERIFY(editor);
            editing = editor->nameBox()->text();
            editor->rows().setValue("Man", "乙改");
            editor->saveAndClose();
        });
        const QRect cell = list.grid()->visualRect(list.rows()->index(1, 1));
        QTest::mouseClick(list.grid()->viewport(), Qt::LeftButton, {}, cell.center());
        QTest::mouseDClick(list.grid()->viewport(), Qt::LeftButton, {}, cell.center());
        QCOMPARE(editing, QStringLiteral("乙"));
        QCOMPARE(Database::instance()->scalar("select Man from Links where ID=?", {second}).toString(),
                 QStringLiteral("乙改"));
        QCOMPARE(list.rows()->value(1, "Man").toString(), QStringLiteral("乙改")); // requeried
    }

    // Answers are used in order: no keeps the row, yes deletes it. The third call, on an empty
    // list, asks nothing, so two questions stay recorded.
    void managerDeleteAsks() {
        TestData data;
        data.openDatabase();
        ScriptedSeam seam;
        addContact("S", "甲");
        ContactListWindow list(QStringLiteral("S"));
        list.show();
        seam.answers = {false, true};
        list.deleteRows();
        QCOMPARE(count("S"), 1);
        list.deleteRows();
        QCOMPARE(count("S"), 0);
        QCOMPARE(seam.questions, QStringList({"确认|确定删除当前记录吗？", "确认|确定删除当前记录吗？"}));
        list.deleteRows(); // an empty list asks nothing
        QCOMPARE(seam.questions.size(), 2);
    }

    // Each insert narrows the rows at once, without Enter. Latin letters match regardless of case,
    // and the status count of 4 shows the sender row is left out.
    void pickerSearchesAsYouType() {
        TestData data;
        data.openDatabase();
        for (const char* name : {"王伟", "王芳", "李伟", "Wang"})
            addContact("R", QString::fromUtf8(name));
        addContact("S", "王发件");
        ContactPicker picker("R");
        picker.setQueryDef(ContactListWindow::linkQuery("R", QString()));
        QCOMPARE(picker.statusText(), QStringLiteral("第1条 共4条"));
        picker.searchBox()->insert("王");
        QCOMPARE(picker.rows()->count(), 2);
        picker.searchBox()->insert("伟");
        QCOMPARE(picker.rows()->count(), 1);
        QCOMPARE(picker.rows()->value(0, "Man").toString(), QStringLiteral("王伟"));
        picker.searchBox()->setText("WANG");
        QCOMPARE(picker.rows()->count(), 1);
        picker.searchBox()->clear();
        QCOMPARE(picker.rows()->count(), 4);
    }

    // The keyboard alone: type, Enter picks the only match; Down moves to the next row and
    // Enter picks it; Enter on a row of the list picks that row.
    void pickerByKeyboard() {
        TestData data;
        data.openDatabase();
        for (const char* name : {"王伟", "王芳", "李伟"})
            addContact("R", QString::fromUtf8(name));
        // Each case builds a fresh picker that starts on the first row. It returns the picked
        // name, or an empty string when nothing was picked.
        auto pick = [](const std::function<void(ContactPicker&)>& keys) {
            ContactPicker picker("R");
            picker.setQueryDef(ContactListWindow::linkQuery("R", QString()));
            picker.show();
            keys(picker);
            return picker.picked() ? picker.picks().text("Man") : QString();
        };
        QCOMPARE(pick([](ContactPicker& p) {
                     // insert() rather than keyClicks, because an input method commits a whole
                     // string at once.
                     p.searchBox()->insert(QStringLiteral("芳")); // as an input method commits it
                     QTest::keyClick(p.searchBox(), Qt::Key_Return);
                 }),
                 QStringLiteral("王芳"));
        QCOMPARE(pick([](ContactPicker& p) {
                     p.searchBox()->insert(QStringLiteral("王"));
                     // With two matches, the first Down reaches the second row. Key_Enter from the
                     // keypad picks like Return does.
                     QTest::keyClick(p.searchBox(), Qt::Key_Down);
                     QTest::keyClick(p.searchBox(), Qt::Key_Down); // stays on the last
                     QTest::keyClick(p.searchBox(), Qt::Key_Enter);
                 }),
                 QStringLiteral("王芳"));
        QCOMPARE(pick([](ContactPicker& p) {
                     p.grid()->setFocus();
                     p.grid()->selectRow(2);
                     QTest::keyClick(p.grid(), Qt::Key_Return);
                 }),
                 QStringLiteral("李伟"));
    }

    // Column 0, the tick column, is shown in multi-select mode. Rows 3 and 1 are ticked, and a
    // double click toggles row 0 instead of picking it. pickChosen returns the ticked rows in list
    // order with the slt field. Ticking nothing still counts as a pick with zero rows, while an
    // empty list gives no pick at all.
    void multiSelectPick() {
        TestData data;
        data.openDatabase();
        for (const char* name : {"一", "二", "三", "四"})
            addContact("R", QString::fromUtf8(name));
        ContactPicker picker("R");
        picker.setMultiSelect(true);
        picker.setQueryDef(ContactListWindow::linkQuery("R", QString()));
        QVERIFY(!picker.grid()->isColumnHidden(0));
        picker.rows()->setTicked(3, true);
        picker.rows()->setTicked(1, true);
        picker.grid()->doubleClicked(picker.rows()->index(0, 1)); // toggles the first row
        picker.pickChosen();
        QVERIFY(picker.picked());
        QStringList names;
        for (picker.picks().first(); !picker.picks().eof(); picker.picks().next())
            names << picker.picks().text("Man");
        QCOMPARE(names, QStringList({"一", "二", "四"}));
        QVERIFY(picker.picks().hasField("slt"));

        ContactPicker none("R");
        none.setMultiSelect(true);
        none.setQueryDef(ContactListWindow::linkQuery("R", QString()));
        none.pickChosen();
        QVERIFY(none.picked());
        QCOMPARE(none.picks().recordCount(), 0);

        Database::instance()->exec("delete from Links");
        ContactPicker empty("R");
        empty.setQueryDef(ContactListWindow::linkQuery("R", QString()));
        empty.pickChosen();
        QVERIFY(!empty.picked());
    }

    // The given code loses its space, and the dialog opens with spacing 3. Confirming with spacing
    // 1 puts one space between digits and stores 1 under option/spacenum in config.ini, which the
    // next dialog reads back. Rejecting leaves the answer empty.
    void postcodeDialogRemembersSpacing() {
        TestData data;
        PostcodeDialog first("10 0022");
        QCOMPARE(first.codeBox()->text(), QStringLiteral("100022"));
        QCOMPARE(first.spacingBox()->value(), 3);
        first.spacingBox()->setValue(1);
        first.confirm();
        QCOMPARE(first.answer(), QStringLiteral("1 0 0 0 2 2"));
        PostcodeDialog second("A1");
        QCOMPARE(second.spacingBox()->value(), 1);
        second.reject();
        QCOMPARE(second.answer(), QString());
        QCOMPARE(readIniStr("config.ini", "option", "spacenum", ""), QStringLiteral("1"));
    }

    // The user pastes (Ctrl+V) and types into the paste box; the boxes follow every change
    // and the window names what it could not find.
    void pasteWindowParsesAsYouType() {
        // The dialog starts with one blank contact row. The pasted lines are read by their labels:
        // the mobile loses its country code and spaces, the province and city get their suffixes,
        // and A keeps only the street part. Retyping a line without a phone leaves Mobile empty
        // and names it in the missing label. Typing the phone in its box and clicking the first
        // button accepts the dialog with the phone in the row.
        TestData data;
        data.openDatabase();
        PasteAddressDialog window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCOMPARE(window.contact().recordCount(), 1);
        auto* missing = window.findChild<QLabel*>("missingLabel");
        QVERIFY(missing->text().isEmpty());
        QGuiApplication::clipboard()->setText(
            QStringLiteral("收货人：张三\n手机号码：+86 138 0013 8000\n详细地址：浙江杭州西湖区文三路1号"));
        QTest::keyClick(window.pastedText(), Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(window.findChild<QLineEdit*>("edtMan")->text(), QStringLiteral("张三"));
        QCOMPARE(window.findChild<QLineEdit*>("edtMobile")->text(), QStringLiteral("13800138000"));
        QCOMPARE(window.findChild<QLineEdit*>("edtS")->text(), QStringLiteral("浙江省"));
        QCOMPARE(window.findChild<QLineEdit*>("edtX")->text(), QStringLiteral("杭州市"));
        QCOMPARE(window.findChild<QLineEdit*>("edtZ")->text(), QStringLiteral("西湖区"));
        QCOMPARE(window.contact().text("A"), QStringLiteral("文三路1号"));
        QVERIFY(missing->text().isEmpty());

        window.pastedText()->selectAll();
        QTest::keyClick(window.pastedText(), Qt::Key_Delete);
        type(window.pastedText(), QStringLiteral("李四 江苏省南京市鼓楼区中山路1号"));
        QCOMPARE(window.contact().text("Man"), QStringLiteral("李四"));
        QCOMPARE(window.contact().text("Mobile"), QString());
        QCOMPARE(missing->text(), QStringLiteral("未能识别：手机号码，请在下面的框中填写。"));
        // The user fills the phone in its box and confirms: the row carries it.
        auto* mobile = window.findChild<QLineEdit*>("edtMobile");
        mobile->setFocus();
        QTest::keyClicks(mobile, "13900139000");
        // The first button of the button box is taken as the confirming one.
        QTest::mouseClick(window.findChild<QDialogButtonBox*>()->buttons().constFirst(), Qt::LeftButton);
        QCOMPARE(window.result(), int(QDialog::Accepted));
        QCOMPARE(window.contact().text("Mobile"), QStringLiteral("13900139000"));
        QCOMPARE(window.contact().text("S"), QStringLiteral("江苏省"));
    }

    // The marketplace's comma form keeps its fields, the phone without its country prefix.
    void pasteWindowReadsTheCommaForm() {
        // Full-width commas separate name, mobile, phone, region with street, and postcode. The
        // 86- prefix is dropped, and only the street stays in A.
        TestData data;
        data.openDatabase();
        PasteAddressDialog window;
        type(window.pastedText(),
             QStringLiteral("张三，86-13800138000，010-12345678，北京市 北京市 朝阳区 建国路，100022"));
        QCOMPARE(window.contact().text("Mobile"), QStringLiteral("13800138000"));
        QCOMPARE(window.contact().text("Tel"), QStringLiteral("010-12345678"));
        QCOMPARE(window.contact().text("A"), QStringLiteral("建国路"));
        QCOMPARE(window.contact().text("PostCode"), QStringLiteral("100022"));
    }
};

// Same test entry point as the other files; the moc include serves the Q_OBJECT class in this
// file.
QTEST_MAIN(TestContacts)
#include "tst_contacts.moc"
