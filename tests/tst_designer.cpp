/*
 * Drives TemplateDesigner as a user would, against a test database, checking the canvas widgets,
 * the panel boxes, the field list and what saveTemplate writes to Model.MDSET. Dialogs are
 * answered either by ScriptedSeam, which holds the messages, questions, choices, answers and file
 * names, or by whenModal handlers acting on real dialogs. Layout gives four items: two fields, a
 * BillNo field with a DataType and a picture. Some tests go on to compose or render the saved
 * template to see that it prints where it was placed.
 */
#include "Database.h"
#include "DesignCanvas.h"
#include "EntrySurface.h"
#include "EntryView.h"
#include "FieldEdit.h"
#include "ItemImage.h"
#include "ItemSettingsText.h"
#include "MemDataSet.h"
#include "ModalSteps.h"
#include "PdfProbe.h"
#include "ReportComposer.h"
#include "ReportRenderer.h"
#include "ScriptedSeam.h"
#include "Settings.h"
#include "StoredColor.h"
#include "TemplateDesigner.h"
#include "TemplateItem.h"
#include "TestData.h"
#include "UserTyping.h"
#include "WaybillFixture.h"
#include "WaybillTemplate.h"
#include "WidgetSeam.h"

#include <QApplication>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QGraphicsView>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

namespace {
// Right edges are R_Man 40 + 20 = 60 and R_Tel 90 + 60 = 150; the alignment and zoom tests work
// from these numbers.
const QString Layout =
    "[S01_R_Man]\r\nFieldName=R_Man\r\nLeft=40\r\nTop=40\r\nWidth=20\r\nHeight=24\r\n"
    "[S01_R_Tel]\r\nFieldName=R_Tel\r\nLeft=90\r\nTop=80\r\nWidth=60\r\nHeight=24\r\n"
    "[S01_BillNo]\r\nFieldName=BillNo\r\nDataType=2\r\nLeft=200\r\nTop=200\r\nWidth=100\r\nHeight=24\r\n"
    "[S01_Image]\r\nType=I\r\nLeft=300\r\nTop=300\r\nWidth=50\r\nHeight=50\r\n";

// Finds an item's control by its section name on the form panel; null once the item is gone, which
// the delete checks use.
QWidget* item(TemplateDesigner& d, const char* name) {
    return d.canvas()->formPanel()->findChild<QWidget*>(QLatin1String(name));
}

void select(TemplateDesigner& d, const QList<QWidget*>& controls) {
    // Cleared first so the selection is exactly the list; the last control added becomes the
    // current item.
    d.designer()->clearSelection();
    for (QWidget* c : controls)
        d.designer()->addToSelection(c);
}

// Typed into the position boxes for that item alone.
void place(TemplateDesigner& d, QWidget* control, const QRect& bounds) {
    select(d, {control});
    // Each box moves the item at once; selecting it alone first keeps other items from taking the
    // values, as all three did with the width.
    d.itemLeftBox()->setValue(bounds.x());
    d.itemTopBox()->setValue(bounds.y());
    d.itemWidthBox()->setValue(bounds.width());
    d.itemHeightBox()->setValue(bounds.height());
}
} // namespace

class TestDesigner : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void nameValidation() {
        TestData data;
        data.openDatabase();
        ScriptedSeam seam;
        const int id = TestData::addTemplate("顺丰", Layout);
        TemplateDesigner d;
        // The names a new template may not take.
        d.templateNames() = {"顺丰", "圆通"};
        // -1 opens a new, unsaved template.
        d.openTemplate(-1);
        // Only blanks count as an empty name.
        d.templateNameBox()->setText("  ");
        QVERIFY(!d.validateName());
        QCOMPARE(seam.messages.last().text, QStringLiteral("模板名称不能为空"));
        // Choosing a background also checks the name first and gives the same message.
        d.chooseBackground("/nowhere.jpg");
        QCOMPARE(seam.messages.last().text, QStringLiteral("模板名称不能为空"));
        d.templateNameBox()->setText("顺丰");
        QVERIFY(!d.validateName());
        QCOMPARE(seam.messages.last().text, QStringLiteral("模板名称重复，请重新命名"));
        d.templateNameBox()->setText("顺丰 "); // as typed: a trailing blank passes
        QVERIFY(d.validateName());
        d.openTemplate(id);
        d.templateNameBox()->setText("圆通"); // an existing template may take any name
        QVERIFY(d.validateName());
    }

    // What scanners and phones give goes in as a form picture: JPEG bytes as they are,
    // other pictures converted to JPEG (transparency as paper), chosen in the real dialog.
    void backgroundPictures() {
        TestData data;
        data.openDatabase();
        TemplateDesigner d;
        d.openTemplate(TestData::addTemplate("图片", Layout));
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        auto* button = d.findChild<QPushButton*>("pictureButton");
        QVERIFY(button);
        QCOMPARE(d.canvas()->formPicture()->frameShape(), QFrame::Box); // the paper's edge, no picture yet

        // A transparent 400 x 300 picture with a red block at x 0-99, y 100-199; the checks below
        // sample one point outside and one inside it.
        QImage scan(400, 300, QImage::Format_ARGB32);
        scan.fill(Qt::transparent);
        for (int y = 100; y < 200; ++y)
            for (int x = 0; x < 100; ++x)
                scan.setPixelColor(x, y, Qt::red);
        QVERIFY(scan.save(data.path("scan.png")));
        QVERIFY(scan.save(data.path("scan.tif")));
        QVERIFY(scan.convertToFormat(QImage::Format_RGB32).save(data.path("scan.bmp")));
        QVERIFY(scan.convertToFormat(QImage::Format_RGB32).save(data.path("scan.jpg"), "JPEG", 80));
        // PNG bytes under a .jpg name, so it must still be converted.
        QFile::copy(data.path("scan.png"), data.path("named-wrong.jpg"));
        // Text under a picture name, for the refusal at the end.
        data.writeFile("notes.jpg", "not a picture");

        // The dialog opens in the working directory, here the one with the pictures.
        const QString workingDir = QDir::currentPath();
        QDir::setCurrent(data.dir());
        // With WidgetSeam installed the real file dialog is shown; it is removed before the
        // directory is put back.
        WidgetSeam widgets;
        Seam::install(&widgets);
        // Types the file name into the dialog's own name box and presses Open.
        whenModal<QFileDialog>([](QFileDialog* dialog) {
            auto* name = dialog->findChild<QLineEdit*>("fileNameEdit");
            QVERIFY(name);
            QTest::keyClicks(name, "scan.png");
            auto* buttons = dialog->findChild<QDialogButtonBox*>();
            QVERIFY(buttons);
            QTest::mouseClick(buttons->button(QDialogButtonBox::Open), Qt::LeftButton);
        });
        // The message box after loading is closed with Return.
        whenModal<QMessageBox>([](QMessageBox* box) { QTest::keyClick(box, Qt::Key_Return); });
        QTest::mouseClick(button, Qt::LeftButton);
        Seam::install(nullptr);
        QDir::setCurrent(workingDir);
        const QByteArray fromPng = d.canvas()->model()->pictureData;
        // The stored bytes start with the JPEG start-of-image marker.
        QVERIFY(fromPng.startsWith("\xFF\xD8\xFF"));
        const QImage shown = QImage::fromData(fromPng);
        QCOMPARE(shown.size(), QSize(400, 300));
        // A transparent pixel became white paper.
        QVERIFY(shown.pixelColor(300, 50).lightness() > 240); // transparent: white paper
        QVERIFY(shown.pixelColor(50, 150).red() > 200 && shown.pixelColor(50, 150).green() < 60);
        // Once a picture is shown the paper's edge frame goes.
        QCOMPARE(d.canvas()->formPicture()->frameShape(), QFrame::NoFrame);

        // From here ScriptedSeam gives the file name in place of the dialog.
        ScriptedSeam seam;
        struct Case {
            const char* file;
            bool sameBytes;
        };
        for (const Case& c : {Case{"scan.jpg", true}, Case{"scan.tif", false}, Case{"scan.bmp", false},
                              Case{"named-wrong.jpg", false}}) {
            seam.fileNames = {data.path(c.file)};
            QTest::mouseClick(button, Qt::LeftButton);
            QCOMPARE(seam.messages.last().text, QStringLiteral("已载入"));
            const QByteArray stored = d.canvas()->model()->pictureData;
            QVERIFY2(stored.startsWith("\xFF\xD8\xFF"), c.file);
            // Only the real JPEG keeps its bytes as they are; every other file is re-encoded.
            QCOMPARE(stored == data.readFile(c.file), c.sameBytes);
            QCOMPARE(QImage::fromData(stored).size(), QSize(400, 300));
        }
        // A refused file must leave the picture loaded before.
        const QByteArray before = d.canvas()->model()->pictureData;
        seam.fileNames = {data.path("notes.jpg")};
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(seam.messages.last().text,
                 QStringLiteral("notes.jpg 不是可识别的图片（支持 JPEG、PNG、TIFF、BMP），未载入"));
        QCOMPARE(d.canvas()->model()->pictureData, before);
    }

    // 退出 (and Escape) with unsaved changes asks; 取消 stays, 否 drops the changes, 是 saves.
    // Sender and receiver fields are shown in their group's colour, not the one they
    // store: saved unchanged they keep their own, and a colour chosen for one is saved.
    void groupColouredFieldsKeepTheirColour() {
        TestData data;
        data.openDatabase();
        // Both items store the same colour number, so any change after saving shows up.
        const int id = TestData::addTemplate(
            "组色", "[S01_S_Man]\r\nFieldName=S_Man\r\nLeft=40\r\nTop=40\r\nWidth=80\r\nHeight=24\r\n"
                    "Color=-16777211\r\n"
                    "[S01_R_Man]\r\nFieldName=R_Man\r\nLeft=40\r\nTop=80\r\nWidth=80\r\nHeight=24\r\n"
                    "Color=-16777211\r\n");
        TemplateDesigner d;
        d.openTemplate(id);
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        // Selects the receiver's name item so the colour applies to it alone.
        QTest::mouseClick(item(d, "S01_R_Man"), Qt::LeftButton, {}, QPoint(5, 5));
        QLabel* background = nullptr;
        // The 背景 label opens the colour dialog when clicked.
        for (QLabel* label : d.findChildren<QLabel*>())
            if (label->text() == QStringLiteral("背景"))
                background = label;
        QVERIFY(background);
        const QColor chosen(0x12, 0x34, 0x56);
        whenModal<QColorDialog>([chosen](QColorDialog* dialog) {
            dialog->setCurrentColor(chosen);
            dialog->accept();
        });
        QTest::mouseClick(background, Qt::LeftButton);
        d.saveTemplate();
        QHash<QString, int> colours;
        for (const ItemSettings& s : ItemSettingsText::parse(
                 Database::instance()->scalar("select MDSET from Model where ID=?", {id}).toString()))
            colours.insert(s.section, s.color.value_or(0));
        // Shown in the group colour but saved with its own stored value.
        QCOMPARE(colours.value("S01_S_Man"), -16777211);
        // The chosen colour is saved in the stored number form.
        QCOMPARE(colours.value("S01_R_Man"), StoredColor::fromQColor(chosen));
    }

    void exitAsksAboutUnsavedChanges() {
        TestData data;
        data.openDatabase();
        ScriptedSeam seam;
        const int id = TestData::addTemplate("退出", Layout);
        // Finds the 退出 button by its caption; null if none.
        auto exitButton = [](TemplateDesigner& d) {
            for (QPushButton* b : d.findChildren<QPushButton*>())
                if (b->text() == QStringLiteral("退出"))
                    return b;
            return static_cast<QPushButton*>(nullptr);
        };
        {
            TemplateDesigner d; // nothing changed: closes without a word
            d.openTemplate(id);
            d.show();
            QTest::mouseClick(exitButton(d), Qt::LeftButton);
            QVERIFY(!d.isVisible());
            QVERIFY(seam.questions.isEmpty());
        }
        // Cancel keeps the window open and nothing saved; No closes and drops the edit; Yes closes
        // and saves it. Yes comes last, since after it the stored description is 改过 and the rows
        // before it expect it empty.
        const struct {
            Seam::Choice choice;
            bool open;
            QString stored;
        } cases[] = {{Seam::Choice::Cancel, true, ""},
                     {Seam::Choice::No, false, ""},
                     {Seam::Choice::Yes, false, "改过"}};
        for (const auto& c : cases) {
            TemplateDesigner d;
            d.openTemplate(id);
            d.show();
            d.descBox()->setFocus();
            // Typing into the description is the unsaved change.
            type(d.descBox(), QStringLiteral("改过"));
            // Cleared so only this round's question is compared.
            seam.questions.clear();
            seam.choices = {c.choice};
            // Escape takes the same path as 退出.
            QTest::keyClick(&d, Qt::Key_Escape);
            QCOMPARE(seam.questions, QStringList{"确认|是否保存修改？"});
            QCOMPARE(d.isVisible(), c.open);
            // Read back from the database to see what, if anything, was saved.
            QCOMPARE(WaybillTemplate(id, Database::instance()->connection()).templateDesc, c.stored);
        }
    }

    // The field list as a user works it: 添加选定项目 adds the row the list shows as current
    // from the start, and double-clicks on one spot keep adding the field under the pointer.
    void fieldListUnderThePointer() {
        TestData data;
        data.openDatabase();
        ScriptedSeam seam;
        TemplateDesigner d;
        d.openTemplate(TestData::addTemplate("列表", Layout));
        // Tall enough to show the list, still short enough for it to scroll.
        d.resize(1200, 500);
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        QPushButton* add = nullptr;
        for (QPushButton* b : d.findChildren<QPushButton*>())
            if (b->text() == QStringLiteral("添加选定项目"))
                add = b;
        QVERIFY(add);
        const int before = int(d.canvas()->model()->items().size());
        // Nothing has been clicked in the list; the button adds its current row.
        QTest::mouseClick(add, Qt::LeftButton);
        QCOMPARE(int(d.canvas()->model()->items().size()), before + 1);

        QScrollBar* bar = d.fieldList()->verticalScrollBar();
        QVERIFY(bar->maximum() > 0);
        // Half-way down, so the row under the pointer depends on the scroll position.
        bar->setValue(bar->maximum() / 2);
        const QPoint spot(20, d.fieldList()->viewport()->height() / 2);
        const QString field = d.fieldList()
                                  ->model()
                                  ->data(d.fieldList()->indexAt(spot))
                                  .toString(); // the caption under the pointer
        // Each round is one double-click and adds one item: before + 1 + 2 gives the three at the
        // end.
        for (int round = 0; round < 2; ++round) {
            const int scrolled = bar->value();
            // A double-click: the first press and release, then the second press.
            QTest::mouseClick(d.fieldList()->viewport(), Qt::LeftButton, {}, spot);
            QTest::mouseDClick(d.fieldList()->viewport(), Qt::LeftButton, {}, spot);
            // Adding must not scroll the list, or the next double-click would land on another row.
            QCOMPARE(bar->value(), scrolled);
            QCOMPARE(d.fieldList()->model()->data(d.fieldList()->indexAt(spot)).toString(), field);
        }
        QCOMPARE(int(d.canvas()->model()->items().size()), before + 3);
    }

    void itemsAndPanel() {
        TestData data;
        data.openDatabase();
        ScriptedSeam seam;
        TemplateDesigner d;
        d.openTemplate(TestData::addTemplate("t", Layout));
        QWidget* man = item(d, "S01_R_Man");
        QWidget* tel = item(d, "S01_R_Tel");
        QWidget* image = item(d, "S01_Image");
        QWidget* number = item(d, "S01_BillNo");
        select(d, {number});
        QCOMPARE(d.dateTypeBox()->currentText(), QStringLiteral("编码")); // a number item shows its type
        select(d, {man});
        // A plain field shows the first type.
        QCOMPARE(d.dateTypeBox()->currentIndex(), 0);
        // The width stored in Layout.
        QCOMPARE(d.itemWidthBox()->value(), 20);

        // With several selected, a box value goes to every one of them.
        select(d, {man, tel, image});
        d.itemWidthBox()->setValue(300);
        QCOMPARE(man->width(), 300);
        QCOMPARE(tel->width(), 300);
        QCOMPARE(image->width(), 300);   // pictures take the position boxes too
        place(d, man, {80, 40, 20, 24}); // right edge at 100
        place(d, tel, {90, 80, 60, 24}); // right edge at 150
        select(d, {man, tel});
        // To the rightmost edge, tel's 150: man's x becomes 150 - 20 = 130, tel stays at 90.
        d.alignSelection("right");
        QCOMPARE(man->x() + man->width(), 150);
        QCOMPARE(tel->x() + tel->width(), 150);
        // 左对齐 by its button: the position boxes follow the current item.
        QToolButton* alignLeft = nullptr;
        for (QToolButton* b : d.findChildren<QToolButton*>())
            if (b->toolTip() == QStringLiteral("左对齐"))
                alignLeft = b;
        QVERIFY(alignLeft);
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        // man is added last, so it is current and the left box shows its 130.
        select(d, {tel, man});
        QCOMPARE(d.currentItem(), man);
        QCOMPARE(d.itemLeftBox()->value(), 130);
        QTest::mouseClick(alignLeft, Qt::LeftButton);
        QCOMPARE(man->x(), 90); // to the leftmost edge, tel's
        QCOMPARE(tel->x(), 90);
        QCOMPARE(d.itemLeftBox()->value(), 90);

        // Adding a field twice gives two items; the row stays marked.
        d.kindBox()->setCurrentIndex(2); // 收件人
        d.fieldList()->selectRow(0);
        d.addSelectedFields();
        d.addSelectedFields();
        // Each add takes the next free section number after S01.
        QVERIFY(item(d, "S02_R_Man") && item(d, "S03_R_Man"));
        QCOMPARE(d.fieldRows().valueAt(15, d.fieldRows().fieldIndex("show")).toBool(), true);
        // 删除项目 takes every selected item, and one undo brings them all back.
        select(d, {man, tel});
        // tel, added last, is current.
        QCOMPARE(d.currentItem(), tel);
        const int before = int(d.canvas()->model()->items().size());
        QPushButton* del = nullptr;
        for (QPushButton* b : d.findChildren<QPushButton*>())
            if (b->text() == QStringLiteral("删除项目(Del)"))
                del = b;
        QVERIFY(del);
        QTest::mouseClick(del, Qt::LeftButton);
        QCOMPARE(int(d.canvas()->model()->items().size()), before - 2);
        QVERIFY(!item(d, "S01_R_Tel") && !item(d, "S01_R_Man"));
        // Deleting the current item leaves none current.
        QVERIFY(!d.currentItem());
        QCOMPARE(d.fieldRows().valueAt(22, d.fieldRows().fieldIndex("show")).toBool(),
                 false); // R_Tel row unmarked
        // One undo step covers both items.
        d.undo();
        QCOMPARE(int(d.canvas()->model()->items().size()), before);
        QVERIFY(item(d, "S01_R_Tel") && item(d, "S01_R_Man"));
    }

    // Font, alignment and text changed in the panel reach the saved template; the items
    // left alone keep their sections as stored.
    void panelEditsAreSaved() {
        TestData data;
        data.openDatabase();
        ScriptedSeam seam;
        // A label with its own text, to be changed in the panel.
        const QString label =
            "[S01_Label]\r\nType=L\r\nText=到付\r\nLeft=10\r\nTop=300\r\nWidth=80\r\nHeight=24\r\n";
        const int id = TestData::addTemplate("t", Layout + label);
        TemplateDesigner d;
        d.openTemplate(id);
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        // A click inside the item makes it current.
        QTest::mouseClick(item(d, "S01_R_Tel"), Qt::LeftButton, {}, QPoint(3, 3));
        QCOMPARE(d.currentItem(), item(d, "S01_R_Tel"));
        // The font size box's text: Ctrl+A then typing replaces the value.
        auto* size = d.itemFontSizeBox()->findChild<QLineEdit*>();
        QTest::mouseClick(size, Qt::LeftButton);
        QTest::keyClick(size, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(size, "20");
        QTest::mouseClick(d.boldButton(), Qt::LeftButton);
        QTest::mouseClick(d.alignRightButton(), Qt::LeftButton);
        // Making the label current means the next alignment applies to it, not to R_Tel.
        QTest::mouseClick(item(d, "S01_Label"), Qt::LeftButton, {}, QPoint(3, 3));
        QTest::mouseClick(d.alignCenterButton(), Qt::LeftButton);
        QVERIFY(qobject_cast<QLabel*>(item(d, "S01_Label"))->alignment() & Qt::AlignHCenter); // at once
        auto* text = d.textBox();
        QTest::mouseClick(text, Qt::LeftButton);
        QTest::keyClick(text, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(text, "COD");
        // The label shows the new text while it is typed.
        QCOMPARE(qobject_cast<QLabel*>(item(d, "S01_Label"))->text(), QStringLiteral("COD"));
        d.saveTemplate();

        const QString stored =
            Database::instance()->scalar("select MDSET from Model where ID=?", {id}).toString();
        QHash<QString, ItemSettings> saved;
        for (const ItemSettings& s : ItemSettingsText::parse(stored))
            saved.insert(s.section, s);
        QCOMPARE(saved["S01_R_Tel"].fontSize, 20);
        QVERIFY(saved["S01_R_Tel"].bold);
        QCOMPARE(saved["S01_R_Tel"].alignment, QStringLiteral("R"));
        QCOMPARE(saved["S01_Label"].text, QStringLiteral("COD"));
        QCOMPARE(saved["S01_Label"].alignment, QStringLiteral("C"));
        // Each untouched item's saved section, written out again, must equal the same section
        // parsed from Layout and written out, so any changed key shows up.
        for (const char* untouched : {"S01_R_Man", "S01_BillNo", "S01_Image"}) {
            const QList<ItemSettings> before = ItemSettingsText::parse(Layout);
            const auto was = std::find_if(before.begin(), before.end(), [untouched](const ItemSettings& s) {
                return s.section == untouched;
            });
            QCOMPARE(ItemSettingsText::write({saved[untouched]}), ItemSettingsText::write({*was}));
        }
    }

    // An address item says where its block's region prints: by default in the 省/市/区
    // boxes when the template has the 省 box, else in the address; chosen otherwise, only
    // that item's section gains the key, and the printed page follows.
    void addressRegionIsASettingOfTheAddress() {
        TestData data;
        data.openDatabase();
        ScriptedSeam seam;
        // R_S is the receiver's 省 box; the sender has none. Sections are separated by blank lines,
        // which saving must keep.
        const QString layout =
            "[S01_R_S]\r\nFieldName=R_S\r\nLeft=10\r\nTop=10\r\nWidth=80\r\nHeight=24\r\n\r\n"
            "[S01_R_A]\r\nFieldName=R_A\r\nLeft=10\r\nTop=50\r\nWidth=300\r\nHeight=24\r\n\r\n"
            "[S01_S_A]\r\nFieldName=S_A\r\nLeft=10\r\nTop=90\r\nWidth=300\r\nHeight=24\r\n\r\n";
        const int id = TestData::addTemplate("t", layout);
        {
            TemplateDesigner d;
            d.openTemplate(id);
            d.show();
            QVERIFY(QTest::qWaitForWindowExposed(&d));
            QTest::mouseClick(item(d, "S01_R_S"), Qt::LeftButton, {}, QPoint(3, 3));
            QVERIFY(!d.regionBox()->isVisible()); // no address
            QTest::mouseClick(item(d, "S01_S_A"), Qt::LeftButton, {}, QPoint(3, 3));
            QVERIFY(d.regionBox()->isVisible());
            QCOMPARE(d.regionBox()->currentData().toBool(), false); // the sender has no 省 box
            QTest::mouseClick(item(d, "S01_R_A"), Qt::LeftButton, {}, QPoint(3, 3));
            // The receiver's address defaults to the 省 box choice, since R_S exists.
            QCOMPARE(d.regionBox()->currentData().toBool(), true);
            d.regionBox()->setFocus();
            // Down moves to the other choice: print the region in the address.
            QTest::keyClick(d.regionBox(), Qt::Key_Down);
            QCOMPARE(d.regionBox()->currentData().toBool(), false);
            d.saveTemplate();
        }
        const QString stored =
            Database::instance()->scalar("select MDSET from Model where ID=?", {id}).toString();
        // Only R_A's section gains the key; all else is stored character for character.
        QCOMPARE(stored, QString(layout).replace("Height=24\r\n\r\n[S01_S_A]",
                                                 "Height=24\r\nAddressRegion=Address\r\n\r\n[S01_S_A]"));
        WaybillTemplate model(id, Database::instance()->connection());
        // A record with just the address and the 省 box.
        MemDataSet records;
        records.addField("R_A");
        records.addField("R_S");
        records.open();
        records.append();
        records.setValue("R_A", "浙江省杭州市文三路1号");
        records.setValue("R_S", "浙江省");
        records.post();
        const ReportPage page = ReportComposer::composeRecords(model, &records);
        const ReportObject* address = page.find("memo_S01_R_A");
        QVERIFY(address);
        // With the region printed in the address, the address prints as stored, region included.
        QCOMPARE(page.textOf(*address, 0), QStringLiteral("浙江省杭州市文三路1号"));
    }

    // The carrier (快递公司) is chosen from the marketplaces' names or typed, and kept in a
    // section of its own that leaves the items' sections as they were.
    void carrierIsKeptWithTheTemplate() {
        TestData data;
        data.openDatabase();
        ScriptedSeam seam;
        const QString layout =
            "[S01_R_Man]\r\nFieldName=R_Man\r\nLeft=10\r\nTop=10\r\nWidth=80\r\nHeight=24\r\n\r\n";
        const int id = TestData::addTemplate("t", layout);
        // Two rounds on one template: a typed carrier, then an emptied box clearing it.
        for (const QString& typed : {QStringLiteral("圆通速递"), QString()}) {
            TemplateDesigner d;
            d.openTemplate(id);
            d.show();
            QVERIFY(QTest::qWaitForWindowExposed(&d));
            // The carrier box's text is emptied before each round so only the typed name remains.
            QLineEdit* box = d.carrierBox()->lineEdit();
            box->setFocus();
            box->selectAll();
            QTest::keyClick(box, Qt::Key_Delete);
            if (!typed.isEmpty())
                type(box, typed);
            d.saveTemplate();
            // The carrier is read back through WaybillTemplate, apart from the items.
            QCOMPARE(WaybillTemplate::carrierOf(Database::instance()->connection(), id), typed);
            const QString stored =
                Database::instance()->scalar("select MDSET from Model where ID=?", {id}).toString();
            // The items' text still starts as stored, and parses to the one item only.
            QVERIFY2(stored.startsWith(layout), qPrintable(stored));
            QCOMPARE(ItemSettingsText::parse(stored).size(), 1);
        }
    }

    void undoRedo() {
        TestData data;
        data.openDatabase();
        TemplateDesigner d;
        d.openTemplate(TestData::addTemplate("t", Layout));
        select(d, {item(d, "S01_R_Man")});
        d.itemLeftBox()->setValue(123);
        QCOMPARE(item(d, "S01_R_Man")->x(), 123);
        // A new label takes the free section S01_Label.
        d.addText(); // a label
        QVERIFY(item(d, "S01_Label"));
        d.undo();
        QVERIFY(!item(d, "S01_Label"));
        // The second undo takes back the move, to Layout's 40.
        d.undo();
        QCOMPARE(item(d, "S01_R_Man")->x(), 40);
        d.redo();
        QCOMPARE(item(d, "S01_R_Man")->x(), 123);
        // Redo brought back the move, not the label: Layout's four items.
        QCOMPARE(d.canvas()->model()->items().size(), 4);
    }

    // Typed into a position box, a change is one step of the design: Ctrl+Z in any box
    // undoes the design's last step (not the box's own text), Ctrl+Y brings it back.
    void undoKeysInAPanelBox() {
        TestData data;
        data.openDatabase();
        TemplateDesigner d;
        d.openTemplate(TestData::addTemplate("t", Layout));
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        select(d, {item(d, "S01_R_Man")});
        auto* left = d.itemLeftBox()->findChild<QLineEdit*>();
        auto* width = d.itemWidthBox()->findChild<QLineEdit*>();
        // Clicks into the box, waits for it to take focus, then replaces its whole text.
        auto type = [](QLineEdit* box, const char* text) {
            QTest::mouseClick(box, Qt::LeftButton);
            QTRY_VERIFY(box->hasFocus());
            QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(box, text);
        };
        // The window must be active for the clicks to give the boxes focus.
        d.activateWindow();
        type(left, "77");
        type(width, "300");
        QCOMPARE(item(d, "S01_R_Man")->x(), 77);
        QCOMPARE(item(d, "S01_R_Man")->width(), 300);
        QTest::mouseClick(left, Qt::LeftButton);
        QTest::keyClick(left, Qt::Key_Z, Qt::ControlModifier); // the width's step, typed elsewhere
        QCOMPARE(item(d, "S01_R_Man")->width(), 20);
        QCOMPARE(item(d, "S01_R_Man")->x(), 77);
        // Sent to whichever widget has focus, since the keys must act from any box.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(item(d, "S01_R_Man")->x(), 40);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Y, Qt::ControlModifier);
        QCOMPARE(item(d, "S01_R_Man")->x(), 77);
    }

    void zoomKeepsSurfacePixels() {
        TestData data;
        data.openDatabase();
        TemplateDesigner d;
        d.openTemplate(TestData::addTemplate("t", Layout));
        d.resize(1200, 800);
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        // Every form pixel is now two screen pixels.
        d.setZoom(2.0);
        auto* view = d.findChild<QGraphicsView*>();
        QWidget* tel = item(d, "S01_R_Tel"); // at (90, 80) on the canvas
        // A scene point inside tel, which spans 90-150 by 80-104.
        const QPoint press = view->mapFromScene(QPointF(95, 85));
        QTest::mousePress(view->viewport(), Qt::LeftButton, {}, press);
        QTest::mouseMove(view->viewport(), press + QPoint(20, 40));
        QTest::mouseRelease(view->viewport(), Qt::LeftButton, {}, press + QPoint(20, 40));
        QCOMPARE(d.currentItem(), tel);
        QCOMPARE(tel->pos(), QPoint(100, 100)); // 20 x 40 screen pixels at 200% are 10 x 20 on the form
        // The canvas's own record of the item moved with the widget.
        QCOMPARE(d.canvas()->view()->itemOf(tel)->geometry.topLeft(), QPoint(100, 100));
        // The position boxes follow the drag.
        QCOMPARE(QPoint(d.itemLeftBox()->value(), d.itemTopBox()->value()), QPoint(100, 100));
    }

    void toolbarsRemembered() {
        TestData data;
        data.openDatabase();
        {
            TemplateDesigner d;
            QVERIFY(d.fontToolBox()->isChecked());
            d.fontToolBox()->setChecked(false);
        }
        // The unchecked font tool is stored as N.
        QCOMPARE(readIniStr("config.ini", "option", "ShowFontTool", ""), QStringLiteral("N"));
        TemplateDesigner again;
        // A new designer reads the setting back and hides the panel.
        QVERIFY(!again.fontToolBox()->isChecked());
        QVERIFY(again.toolPanel()->isHidden());
    }

    void designedTemplatePrintsWherePlaced() {
        TestData data;
        data.openDatabase();
        ScriptedSeam seam;
        QTemporaryDir out;
        int newId = 0;
        {
            TemplateDesigner d;
            // A new template, added to and saved as a user would.
            d.openTemplate(-1);
            d.templateNameBox()->setText("新模板");
            d.kindBox()->setCurrentIndex(2);
            d.fieldList()->selectRow(0); // 收件人
            d.addSelectedFields();
            QWidget* field = item(d, "S01_R_Man");
            place(d, field, {150, 120, 200, 30});
            d.saveTemplate();
            QCOMPARE(seam.messages.last().text, QStringLiteral("保存成功"));
            // The new template's id, looked up by the name given.
            newId = Database::instance()->scalar("select ID from Model where MDName=?", {"新模板"}).toInt();
        }
        QVERIFY(newId > 0);
        WaybillFixture w;
        w.load(newId, "新模板");
        w.doc.newEmpty();
        w.doc.record().setValue("R_Man", "PLACED");
        const QString pdf = out.filePath("new.pdf");
        QVERIFY(ReportRenderer::writePdf(w.compose(), pdf));
        const PdfWord word = PdfProbe::find(PdfProbe::words(pdf), "PLACED");
        QCOMPARE(word.page, 0);
        // The word's left edge lands within 1 of 150 * 0.75 + 1.5 = 114.
        QVERIFY(qAbs(word.box.left() - (150 * 0.75 + 1.5)) < 1.0);
        // Its top lies between 120 * 0.75 = 90 and 98.
        QVERIFY(word.box.top() >= 120 * 0.75 && word.box.top() < 120 * 0.75 + 8);
    }

    void deleteTemplate() {
        TestData data;
        data.openDatabase();
        ScriptedSeam seam;
        const int id = TestData::addTemplate("要删的", Layout);
        TemplateDesigner d;
        d.openTemplate(id);
        // The true answer confirms the delete question.
        seam.answers = {true};
        d.deleteTemplate();
        QCOMPARE(seam.questions.last(),
                 QStringLiteral("确认|确定要删除当前模板吗？（提醒：删除后将不能恢复）"));
        QCOMPARE(seam.messages.last().text, QStringLiteral("删除成功"));
        // The template's row is gone from Model.
        QCOMPARE(Database::instance()->scalar("select count(*) from Model where ID=?", {id}).toInt(), 0);
    }
};

QTEST_MAIN(TestDesigner)
#include "tst_designer.moc"
