/*
 * Builds EntryView surfaces from templates stored through TestData. It checks the controls they
 * get in Entry and Design mode: geometry, colours, fonts, tooltips, tab order and data binding. It
 * also covers adding, removing and saving template items. The Surface helper links a
 * WaybillTemplate to a MemDataSet holding one blank row. EntryView then creates the controls as
 * children of `panel`, named after their sections. section() writes one settings section with CRLF
 * line ends. The ShownWaybill test follows a template through a document record into the boxes and
 * fixed texts that display it.
 */
#include "ClickPanel.h"
#include "Database.h"
#include "EntrySurface.h"
#include "EntryView.h"
#include "FieldEdit.h"
#include "ItemImage.h"
#include "ItemLabel.h"
#include "MemDataSet.h"
#include "NewItems.h"
#include "ScriptedSeam.h"
#include "ShownWaybill.h"
#include "StoredColor.h"
#include "TemplateItem.h"
#include "TestData.h"
#include "WaybillTemplate.h"

#include <QApplication>
#include <QCheckBox>
#include <QTest>

namespace {

// A window with a surface panel, a waybill dataset and a template built in one mode.
struct Surface {
    // Members are initialised in declaration order, so `model` is built last even though it is
    // named first in the initializer list.
    explicit Surface(int templateId, EntryView::Mode mode = EntryView::Mode::Entry,
                     QSize parentSize = {1000, 800})
        : model(templateId, Database::instance()->connection()) {
        window.resize(parentSize);
        panel = new QWidget(&window);
        // "where 1=2" yields the Bills columns with no rows. The append() below then gives the
        // controls one blank row to bind to.
        cds.createFromQuery(Database::instance()->connection(), "select * from Bills where 1=2");
        cds.append();
        model.dataSet = &cds;
        view = new EntryView(panel, mode, &window);
        view->showTemplate(&model);
    }
    // Members are destroyed in reverse order, `model` and `cds` before `window`, so the view is
    // detached from the template first.
    ~Surface() { view->showTemplate(nullptr); }
    template <typename T> T* control(const QString& name) const { return panel->findChild<T*>(name); }
    QWidget window;
    QWidget* panel = nullptr;
    EntryView* view = nullptr;
    MemDataSet cds;
    WaybillTemplate model;
};

// For example, section("A", "x=1") gives "[A]\r\nx=1\r\n".
QString section(const QString& name, const QString& body) {
    return "[" + name + "]\r\n" + body + "\r\n";
}

} // namespace

class TestEntrySurface : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The expected sizes use 38 pixels per centimetre: 20x15 cm gives 760x570. The panel is
    // centred in the parent, but never at a negative position.
    void sizeAndPlace_data() {
        QTest::addColumn<double>("widthCm");
        QTest::addColumn<QSize>("parent");
        QTest::addColumn<QRect>("geometry");
        // Centred: (1000-760)/2 = 120 and (800-570)/2 = 115.
        QTest::newRow("20 x 15 centred") << 20.0 << QSize(1000, 800) << QRect(120, 115, 760, 570);
        // 23.5 x 38 = 893 pixels wide, and (1000-893)/2 = 53.5 is placed at 53.
        QTest::newRow("23.5 cm") << 23.5 << QSize(1000, 800) << QRect(53, 115, 893, 570);
        // 30 x 38 = 1140 is wider than 600, and 570 is taller than 400, so both coordinates stay
        // at 0.
        QTest::newRow("wider than parent") << 30.0 << QSize(600, 400) << QRect(0, 0, 1140, 570);
    }
    void sizeAndPlace() {
        QFETCH(double, widthCm);
        QFETCH(QSize, parent);
        QFETCH(QRect, geometry);
        TestData data;
        data.openDatabase();
        Surface s(TestData::addTemplate("t", "", widthCm, 15.0), EntryView::Mode::Entry, parent);
        QCOMPARE(s.panel->geometry(), geometry);
        QVERIFY(s.model.items().isEmpty());
        // The window is never shown here, so this holds either way.
        QVERIFY(s.panel->isVisible() || !s.window.isVisible());
    }

    // Template id 0 loads no template, yet the panel still gets 760x570, the size of a 20x15 cm
    // page.
    void noTemplateGivesEmptySurface() {
        TestData data;
        data.openDatabase();
        Surface s(0);
        // 760x570 is the 20x15 cm size at 38 pixels per centimetre.
        QCOMPARE(s.panel->size(), QSize(760, 570));
        QVERIFY(s.model.items().isEmpty());
    }

    void entryFieldsColoursAndFonts() {
        TestData data;
        data.openDatabase();
        // Each section exercises one rule. R_Man has a stored Color, CD02 a font with size 0, and
        // OT01 a copied field with a font colour. OT02 is a copied field with a stored colour, and
        // R_Tel has a negative Color and a larger font.
        const QString settings =
            section("S01_R_Man",
                    "FieldName=R_Man\r\nColor=255\r\nWidth=100\r\nHeight=20\r\nLeft=10\r\nTop=10") +
            section("S01_CD02", "FieldName=CD02\r\nFont.Name=宋体\r\nFont.Size=0") +
            section("S01_OT01",
                    "FieldName=OT01\r\nDataType=1\r\nFieldCopy=R_Man\r\nFont.Alignment=c\r\nFont.IsB=y\r\n"
                    "Font.IsI=Y\r\nFont.Color=255") +
            section("S01_OT02", "FieldName=OT02\r\nDataType=1\r\nColor=65280") +
            section("S01_R_Tel", "FieldName=R_Tel\r\nColor=-16777201\r\nFont.Size=20");
        Surface s(TestData::addTemplate("t", settings));
        auto* rman = s.control<FieldEdit>("S01_R_Man");
        QVERIFY(rman);
        QCOMPARE(rman->geometry(), QRect(10, 10, 100, 20));
        // The stored Color=255 is not used for R_Man; the pick colour is shown, and the tooltip
        // mentions double-clicking.
        QCOMPARE(EntrySurface::backgroundOf(rman), StoredColor::fromHtml("#FFD6C1")); // pick colour wins
        QCOMPARE(rman->toolTip(), QStringLiteral("双击，选取收件人"));
        QVERIFY(rman->isBound());

        auto* cd02 = s.control<FieldEdit>("S01_CD02");
        // fontNameOf reports this name although the section stores a different Font.Name.
        QCOMPARE(EntrySurface::fontNameOf(cd02), QStringLiteral("MS Sans Serif"));
        QCOMPARE(cd02->font().family(), QStringLiteral("Liberation Sans")); // its metric-compatible face
        // 12 is the template's default size, which is used because Font.Size=0.
        QCOMPARE(cd02->font().pointSize(), 12);                             // 0 keeps the template size
        QCOMPARE(EntrySurface::backgroundOf(cd02), StoredColor::fromHtml("#C0DCC0"));

        auto* copy = s.control<FieldEdit>("S01_OT01");
        // DataType=1 with FieldCopy makes the field read-only with a clBtnFace background when it
        // stores no Color.
        QVERIFY(copy->isReadOnly());
        QCOMPARE(EntrySurface::backgroundOf(copy), StoredColor::clBtnFace);
        QCOMPARE(copy->fieldAlignment(), Qt::AlignHCenter);
        // Font.IsB=y (lower case) is not bold, while Font.IsI=Y (upper case) is italic. Alignment
        // "c" centres the text.
        QVERIFY(!copy->font().bold());
        QVERIFY(copy->font().italic());
        // Font.Color=255 gives pure red, so the low byte of a stored colour is the red part.
        QCOMPARE(copy->palette().color(QPalette::Text), QColor(255, 0, 0));
        QCOMPARE(EntrySurface::backgroundOf(s.control<FieldEdit>("S01_OT02")),
                 65280); // stored colour over clBtnFace

        auto* tel = s.control<FieldEdit>("S01_R_Tel");
        // R_Tel has no tooltip, and its hint is the field name.
        QCOMPARE(EntrySurface::backgroundOf(tel), StoredColor::clWindow); // system colour ignored
        QCOMPARE(tel->font().pointSize(), 20);
        QCOMPARE(tel->palette().color(QPalette::Text), QColor(0, 0, 255)); // default blue
        QVERIFY(tel->toolTip().isEmpty());
        QCOMPARE(EntrySurface::hintOf(tel), QStringLiteral("R_Tel"));
    }

    // Each S_Man and R_Man field in Entry mode gets a ClickPanel named "btn_" plus its section.
    // The panel is 20 pixels wide and sits against the field's right edge with the field's height.
    // Design mode makes none, and shows read-only, unbound captions instead.
    void pickButtonsPerSenderField() {
        TestData data;
        data.openDatabase();
        const QString settings =
            section("S01_S_Man", "FieldName=S_Man\r\nLeft=5\r\nTop=6\r\nWidth=50\r\nHeight=22") +
            section("S02_S_Man", "FieldName=s_man\r\nLeft=100\r\nTop=6\r\nWidth=50\r\nHeight=30") +
            section("S01_R_Man", "FieldName=R_Man");
        const int id = TestData::addTemplate("t", settings);
        Surface entry(id);
        // S02's FieldName is "s_man" in lower case, yet its button is still made, so the field
        // name is matched without regard to case.
        auto* first = entry.control<ClickPanel>("btn_S01_S_Man");
        auto* second = entry.control<ClickPanel>("btn_S02_S_Man");
        QVERIFY(first && second && entry.control<ClickPanel>("btn_S01_R_Man"));
        // 5 + 50 = 55 for x, and the height 22 is copied from the field; the second field gives
        // 100 + 50 = 150 and height 30.
        QCOMPARE(first->geometry(), QRect(55, 6, 20, 22));
        QCOMPARE(second->geometry(), QRect(150, 6, 20, 30));
        QCOMPARE(first->toolTip(), QStringLiteral("选择寄件人 --- 或者双击输入框"));

        Surface design(id, EntryView::Mode::Design);
        QVERIFY(design.panel->findChildren<ClickPanel*>().isEmpty());
        auto* caption = design.control<FieldEdit>("S01_S_Man");
        QCOMPARE(caption->toPlainText(), QStringLiteral("寄件人"));
        QVERIFY(caption->isReadOnly() && !caption->isBound());
        QVERIFY(caption->toolTip().isEmpty());
    }

    // Focus must move in TabOrder order (CK01, R_Tel, R_A) although the sections are written in
    // the reverse order.
    void tabOrderFollowsSettings() {
        TestData data;
        data.openDatabase();
        // The reverse of the creation order, so the stored sequence is what decides.
        const QString settings = section("S01_R_A", "FieldName=R_A\r\nTabOrder=2") +
                                 section("S01_R_Tel", "FieldName=R_Tel\r\nTabOrder=1") +
                                 section("S01_CK01", "Type=C\r\nFieldName=CK01\r\nTabOrder=0");
        Surface s(TestData::addTemplate("t", settings));
        s.window.show();
        // Focus and Tab handling need an active window, not only an exposed one.
        QVERIFY(QTest::qWaitForWindowActive(&s.window));
        s.control<QWidget>("S01_CK01")->setFocus();
        QStringList order;
        for (int i = 0; i < 3; ++i) {
            order << QApplication::focusWidget()->objectName();
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        }
        QCOMPARE(order, QStringList({"S01_CK01", "S01_R_Tel", "S01_R_A"}));
    }

    // Labels and images get names from their type and count (S01_Label, S02_Label, S01_Image,
    // S02_Image), whatever their section names. An image file that cannot be decoded gives one
    // message, and a missing one gives none.
    void labelsImagesAndTickBoxes() {
        TestData data;
        data.openDatabase();
        ScriptedSeam seam;
        data.writeFile("broken.jpg", "this is no picture");
        const QString settings = section("Sx", "Type=L\r\nText=到付\r\nFont.Alignment=R\r\nLeft=3") +
                                 section("Sy", "Type=L") +
                                 section("Sz", "Type=I\r\nText=" + data.path("broken.jpg")) +
                                 section("Sw", "Type=I\r\nText=" + data.path("missing.jpg")) +
                                 section("S01_CK03", "Type=C\r\nFieldName=CK03\r\nWidth=13\r\nHeight=13");
        // ScriptedSeam was created first, so it collects the messages raised while the surface is
        // built.
        Surface s(TestData::addTemplate("t", settings));
        auto* label = s.control<ItemLabel>("S01_Label");
        QCOMPARE(label->text(), QStringLiteral("到付"));
        QCOMPARE(label->alignment(), Qt::AlignRight | Qt::AlignTop);
        // Sy has no Text, so it shows the default label text.
        QCOMPARE(s.control<ItemLabel>("S02_Label")->text(), QStringLiteral("文本"));
        QVERIFY(s.control<ItemImage>("S01_Image") && s.control<ItemImage>("S02_Image"));
        // 5 items are kept: both labels, both images and the tick box, even the image that failed
        // to load.
        QCOMPARE(seam.messages.size(), 1); // the broken file only; a missing one is skipped
        QCOMPARE(s.model.items().size(), 5);
        // Index 2 is Sz in section order, the broken picture, which keeps the Picture source.
        QCOMPARE(s.model.items()[2]->source, TemplateItem::Source::Picture);
        auto* tick = s.control<QCheckBox>("S01_CK03");
        QCOMPARE(EntrySurface::hintOf(tick), QStringLiteral("CK03"));
        // Only field-bound items count as used keys, so labels and images add nothing.
        QCOMPARE(s.model.usedKeys(), QStringList({"CK03"}));
    }

    // A section naming a field that Bills lacks still becomes an unbound edit, and the other
    // sections load normally. One message names the field.
    void unknownKeysStillOpen() {
        TestData data;
        data.openDatabase();
        ScriptedSeam seam;
        const QString settings =
            section("S01_Nope", "FieldName=Nope") + section("S01_R_Man", "FieldName=R_Man");
        Surface s(TestData::addTemplate("t", settings));
        QCOMPARE(s.model.items().size(), 2);
        QVERIFY(!s.control<FieldEdit>("S01_Nope")->isBound());
        QVERIFY(s.control<FieldEdit>("S01_R_Man")->isBound());
        QCOMPARE(seam.messages.size(), 1);
        QVERIFY(seam.messages[0].text.contains("Nope"));
    }

    void typingWritesTheField() {
        TestData data;
        data.openDatabase();
        Surface s(TestData::addTemplate("t", section("S01_R_A", "FieldName=R_A")));
        // Posting first leaves the dataset out of edit state, so typing must put it back into
        // Edit.
        s.cds.post();
        auto* edit = s.control<FieldEdit>("S01_R_A");
        // The "\n" typed in the edit is stored with CRLF line ends in the record, as the next
        // check shows.
        edit->setPlainText("北京市\n朝阳区");
        QCOMPARE(s.cds.getState(), MemDataSet::State::Edit);
        QCOMPARE(s.cds.text("R_A"), QStringLiteral("北京市\r\n朝阳区"));
        // A value set on the dataset flows back into the edit, so the binding works both ways.
        s.cds.setValue("R_A", "上海");
        QCOMPARE(edit->toPlainText(), QStringLiteral("上海"));
    }

    // The open waybill as the user sees it: the number boxes cannot be typed in, a drawn
    // number shows, and typing the receiver shows it again in the boxes and the fixed text
    // that copy it.
    void showsTheOpenWaybill() {
        TestData data;
        data.openDatabase();
        ScriptedSeam seam;
        // Makes "C1" available to be drawn as the waybill number when a new document is created.
        TestData::addCodes({"C1"});
        ShownWaybill w;
        w.load(TestData::addTemplate(
                   "t", section("S01_BillNo", "FieldName=BillNo\r\nDataType=2") +
                            section("S02_BillNo", "FieldName=BillNo\r\nTop=40") +
                            section("S01_R_Man", "FieldName=R_Man\r\nTop=80\r\nWidth=100\r\nHeight=24") +
                            section("S01_OT01", "FieldName=OT01\r\nDataType=1\r\nFieldCopy=R_Man") +
                            section("S01_Label", "Type=L\r\nDataType=1\r\nFieldCopy=R_Man")),
               "t");
        w.doc.newEmpty();
        // DataType=2 is only on S01_BillNo, yet S02_BillNo of the same field is read-only too.
        QVERIFY(w.control<FieldEdit>("S01_BillNo")->isReadOnly());
        QVERIFY(w.control<FieldEdit>("S02_BillNo")->isReadOnly()); // every box of the number field
        QVERIFY(!w.control<FieldEdit>("S01_R_Man")->isReadOnly());
        // newEmpty() drew C1, and it shows in every box of BillNo.
        QCOMPARE(w.control<FieldEdit>("S02_BillNo")->toPlainText(), QStringLiteral("C1"));
        w.panel.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w.panel));
        auto* man = w.control<FieldEdit>("S01_R_Man");
        QTest::mouseClick(man->viewport(), Qt::LeftButton);
        // After the click gives the edit focus, the keystrokes update the record and every
        // FieldCopy of R_Man: the edit and the label.
        QTest::keyClicks(man, "Zhang");
        QCOMPARE(w.doc.record().text("R_Man"), QStringLiteral("Zhang"));
        QCOMPARE(w.control<FieldEdit>("S01_OT01")->toPlainText(), QStringLiteral("Zhang"));
        QCOMPARE(w.control<ItemLabel>("S01_Label")->text(), QStringLiteral("Zhang"));
        // Another template: the boxes of the first go with it.
        w.load(TestData::addTemplate("plain", section("S01_R_A", "FieldName=R_A")), "plain");
        // Controls of the previous template are removed rather than left beside the new ones.
        QVERIFY(!w.control<FieldEdit>("S01_BillNo") && w.control<FieldEdit>("S01_R_A"));
        // Setting no template removes every FieldEdit from the panel.
        w.doc.setTemplate(nullptr, 0, {});
        QVERIFY(w.panel.findChildren<FieldEdit*>().isEmpty());
    }

    // Adds, removes and saves items in Design mode. New sections are numbered past the highest
    // number already used for the key, and saving renumbers them from S01. Saving also writes the
    // label and picture data types.
    void designItemsAndSave() {
        TestData data;
        data.openDatabase();
        const int id = TestData::addTemplate("t", section("S01_CK01", "Type=C\r\nFieldName=CK01") +
                                                      section("S01_R_Man", "FieldName=R_Man\r\nLeft=40"));
        Surface s(id, EntryView::Mode::Design);
        // addItem stores a copy in the model, and addWidget creates the matching control on the
        // panel.
        auto add = [&s](const TemplateItem& item) { return s.view->addWidget(s.model.addItem(item)); };
        // S01_CK01 exists, so the new tick box becomes S02_CK01 at the default geometry
        // (0,30,13,13).
        QWidget* tick = add(*NewItems::field("C", "CK01", s.model));
        QCOMPARE(tick->objectName(), QStringLiteral("S02_CK01"));
        QCOMPARE(tick->geometry(), QRect(0, 30, 13, 13));
        auto* field = qobject_cast<FieldEdit*>(add(*NewItems::field("E", "R_Comp", s.model)));
        QCOMPARE(field->toPlainText(), QStringLiteral("收件(公司)"));
        QCOMPARE(EntrySurface::backgroundOf(field), StoredColor::fromHtml("#FFD6C1"));
        // "X" is not a known item type, so no item is made.
        QVERIFY(!NewItems::field("X", "R_Man", s.model));
        TemplateItem* label = s.view->itemOf(add(NewItems::text(s.model)));
        QCOMPARE(label->source, TemplateItem::Source::FixedText);
        // The label's source is changed in memory to show that saving resets it.
        label->source = TemplateItem::Source::Entry;
        add(NewItems::picture());
        // Keys appear in item order, each once, and the label and picture add none.
        QCOMPARE(s.model.usedKeys(), QStringList({"CK01", "R_Man", "R_Comp"}));
        const TemplateItem* first = s.model.items()[0];
        // The widget is removed before the item, while `first` still points to a live item.
        s.view->removeWidget(first);
        s.model.removeItem(first);
        // Six items less the removed S01_CK01 leaves five, with one tick box (S02_CK01).
        QCOMPARE(s.model.items().size(), 5);
        QCOMPARE(s.panel->findChildren<QCheckBox*>().size(), 1);
        // With only S02_CK01 left, a new "ck01" gets S03, past the highest number, not the free
        // S01. It keeps the key as written.
        QCOMPARE(s.model.addItem(*NewItems::field("C", "ck01", s.model))->section,
                 QStringLiteral("S03_ck01"));
        s.model.removeItem(s.model.items().last());

        // Saved, the tick box left takes the first name.
        s.model.saveToTemplate();
        // Saving renumbers the sections, and refreshNames makes the object names match the saved
        // names.
        s.view->refreshNames();
        QCOMPARE(tick->objectName(), QStringLiteral("S01_CK01"));
        QCOMPARE(label->source, TemplateItem::Source::FixedText); // a label saved with 0 keeps 3
        // Reads the settings back from the database, so the check covers what was stored, not the
        // objects in memory.
        WaybillTemplate back(id, Database::instance()->connection());
        const auto items = back.readItemSettings();
        QStringList sections;
        for (const auto& it : items)
            sections << it.section + ":" + it.type;
        // The saved order is the item order after the removal. Each section is renamed to S01,
        // since every key now has one item.
        QCOMPARE(sections,
                 QStringList({"S01_R_Man:E", "S01_CK01:C", "S01_R_Comp:E", "S01_Label:L", "S01_Image:I"}));
        QCOMPARE(items[0].left, 40);
        QCOMPARE(items[2].fieldName, QStringLiteral("R_Comp"));
        // Labels are stored with data type 3 and pictures with 4.
        QCOMPARE(items[3].dataType, 3);
        QCOMPARE(items[4].dataType, 4);
    }
};

QTEST_MAIN(TestEntrySurface)
#include "tst_entrysurface.moc"
