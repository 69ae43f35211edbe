/*
 * Drives a DesignCanvas and its DesignController with real mouse and key events, then checks
 * selection, moving, rubber-band selection, grab handles and keyboard resizing. The Canvas helper
 * loads the four-item Layout into a shown window. It records in `selected` the object name of each
 * control the controller reports through its callback. It also works out which widget a press
 * should be sent to. Every test opens a TestData database before building Canvas, because the
 * template is stored there. The expected positions all follow from the Left/Top/Width/Height
 * values in Layout.
 */
#include "Database.h"
#include "DesignCanvas.h"
#include "DesignController.h"
#include "FieldEdit.h"
#include "GrabHandle.h"
#include "ItemLabel.h"
#include "TestData.h"

#include <QCheckBox>
#include <QTest>

namespace {

// Two entry fields share the row at y=100, with a tick box (Type=C) below them and a label
// (Type=L) to the side. The asserted rects are computed from these numbers, so changing one means
// changing the expectations.
const QString Layout =
    "[S01_R_Man]\r\nFieldName=R_Man\r\nLeft=100\r\nTop=100\r\nWidth=80\r\nHeight=24\r\n"
    "[S01_R_Tel]\r\nFieldName=R_Tel\r\nLeft=300\r\nTop=100\r\nWidth=10\r\nHeight=24\r\n"
    "[S01_CK01]\r\nType=C\r\nFieldName=CK01\r\nLeft=100\r\nTop=200\r\nWidth=13\r\nHeight=13\r\n"
    "[S01_Label]\r\nType=L\r\nText=文本\r\nLeft=400\r\nTop=300\r\nWidth=60\r\nHeight=20\r\n";

// A canvas with the designer attached, shown so that real events reach it.
struct Canvas {
    // The template is loaded before the controller is attached, so the controller sees the loaded
    // items. Waiting for exposure is needed because QTest mouse and key events only reach a shown
    // window.
    Canvas() {
        window.resize(900, 700);
        canvas = new DesignCanvas(&window);
        canvas->loadTemplate(TestData::addTemplate("t", Layout));
        // The callback only appends names; tests clear `selected` to prove that an action reported
        // nothing.
        hook = new DesignController(canvas, [this](QWidget* w) { selected << w->objectName(); });
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
    }
    // Items are found by object name, which is the section name, e.g. "S01_R_Man".
    QWidget* item(const char* name) const {
        return canvas->formPanel()->findChild<QWidget*>(QLatin1String(name));
    }
    // Where a press on the control lands (an edit's events go to its viewport).
    static QWidget* target(QWidget* w) {
        if (auto* e = qobject_cast<FieldEdit*>(w))
            return e->viewport();
        return w;
    }
    // Press and release land on the same point, (3,3) inside the control by default, so the
    // controller sees a click with no drag.
    void press(QWidget* w, Qt::KeyboardModifiers mods = {}, QPoint at = {3, 3}) {
        QTest::mousePress(target(w), Qt::LeftButton, mods, at);
        QTest::mouseRelease(target(w), Qt::LeftButton, mods, at);
    }
    // The order is the controller's own; the tests expect it to follow the order of selecting,
    // e.g. S01_R_Man before S01_CK01.
    QStringList selection() const {
        QStringList names;
        for (int i = 0; i < hook->selectionCount(); ++i)
            names << hook->selection(i)->objectName();
        return names;
    }
    // Returns nullptr when no handle has that position. The tests place 0 at the top-left corner,
    // 3 in the middle of the right edge, 4 at the bottom-right corner and 7 in the middle of the
    // left edge.
    GrabHandle* handle(int position) const {
        for (GrabHandle* h : hook->handles())
            if (h->position() == position)
                return h;
        return nullptr;
    }

    QWidget window;
    DesignCanvas* canvas = nullptr;
    DesignController* hook = nullptr;
    QStringList selected;
};

} // namespace

class TestDesignSurface : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // A plain press selects the control and reports it, and Shift adds to the selection. A drag on
    // an already-selected control moves every selected control by the same delta without a report.
    void pressSelectsAndMoves() {
        TestData data;
        data.openDatabase();
        Canvas c;
        QWidget* man = c.item("S01_R_Man");
        QWidget* tick = c.item("S01_CK01");
        c.press(man);
        QCOMPARE(c.selection(), QStringList({"S01_R_Man"}));
        QCOMPARE(c.selected, QStringList({"S01_R_Man"}));
        c.press(tick, Qt::ShiftModifier);
        QCOMPARE(c.selection(), QStringList({"S01_R_Man", "S01_CK01"}));
        c.selected.clear();
        // A press on a control of the selection keeps it and moves all of it.
        QTest::mousePress(c.target(man), Qt::LeftButton, {}, {5, 5});
        QTest::mouseMove(c.target(man), {15, 25});
        QTest::mouseRelease(c.target(man), Qt::LeftButton, {}, {15, 25});
        QVERIFY(c.selected.isEmpty());
        QCOMPARE(man->pos(), QPoint(110, 120));
        QCOMPARE(tick->pos(), QPoint(110, 220));
        c.press(man, Qt::ShiftModifier); // Shift toggles it out, no callback
        QCOMPARE(c.selection(), QStringList({"S01_CK01"}));
        QVERIFY(c.selected.isEmpty());
        c.press(c.canvas, Qt::ShiftModifier); // Shift on the canvas: nothing
        QCOMPARE(c.selection(), QStringList({"S01_CK01"}));
    }

    // Control toggles a field in and out of the selection. A Control-press on a label clears the
    // selection and adds nothing.
    void ctrlPress() {
        TestData data;
        data.openDatabase();
        Canvas c;
        QWidget* man = c.item("S01_R_Man");
        c.press(man, Qt::ControlModifier);
        QCOMPARE(c.selection(), QStringList({"S01_R_Man"}));
        c.press(man, Qt::ControlModifier); // again: nothing left selected
        QCOMPARE(c.selection(), QStringList());
        // Reselects S01_R_Man, so that the following press on the label is seen to empty the
        // selection.
        c.press(man);
        c.press(c.item("S01_Label"), Qt::ControlModifier); // a label: only clears
        QCOMPARE(c.selection(), QStringList());
    }

    // The band spans y 90..130, which covers the row at 100..124, and the band's x range decides
    // which controls are picked. A control is picked when the band overlaps it by at least one
    // pixel, not only when it is fully enclosed.
    void bands_data() {
        QTest::addColumn<QPoint>("from");
        QTest::addColumn<QPoint>("to");
        QTest::addColumn<QStringList>("expected");
        // x 90..320 overlaps S01_R_Man (100..180) and S01_R_Tel (300..310).
        QTest::newRow("down right") << QPoint(90, 90) << QPoint(320, 130)
                                    << QStringList({"S01_R_Man", "S01_R_Tel"});
        // Same rectangle dragged the other way, so the result must not depend on the drag
        // direction.
        QTest::newRow("up left") << QPoint(320, 130) << QPoint(90, 90)
                                 << QStringList({"S01_R_Man", "S01_R_Tel"});
        // Stopping at x=100, exactly the Left of S01_R_Man, overlaps nothing.
        QTest::newRow("touching the edge only") << QPoint(90, 90) << QPoint(100, 130) << QStringList();
        // At x=101 the band overlaps S01_R_Man by one pixel and selects it, even though the field
        // reaches to 180.
        QTest::newRow("one pixel in") << QPoint(90, 90) << QPoint(101, 130) << QStringList({"S01_R_Man"});
    }
    void bands() {
        QFETCH(QPoint, from);
        QFETCH(QPoint, to);
        QFETCH(QStringList, expected);
        TestData data;
        data.openDatabase();
        Canvas c;
        QWidget* panel = c.canvas->formPanel();
        // The Control modifier on the empty form panel starts a rubber band rather than a press on
        // a control.
        QTest::mousePress(panel, Qt::LeftButton, Qt::ControlModifier, from);
        QTest::mouseMove(panel, to);
        QTest::mouseRelease(panel, Qt::LeftButton, Qt::ControlModifier, to);
        QCOMPARE(c.selection(), expected);
    }

    // One selected control gets eight visible 4x4 handles. With two selected, only corner handles
    // show, all with an arrow cursor, and a handle drag resizes nothing.
    void handles() {
        TestData data;
        data.openDatabase();
        Canvas c;
        QWidget* man = c.item("S01_R_Man");
        c.press(man);
        QCOMPARE(c.hook->handles().size(), 8);
        for (GrabHandle* h : c.hook->handles())
            QVERIFY(h->isVisible());
        // Handles are centred on their points: the corner 100,100 gives 98,98. The right-edge
        // handle sits at x 180-2=178 and y 100+24/2-2=110.
        QCOMPARE(c.handle(0)->geometry(), QRect(98, 98, 4, 4));
        QCOMPARE(c.handle(3)->geometry(), QRect(178, 110, 4, 4));
        // Shift adds S01_R_Tel, which gives a multi-selection.
        c.press(c.item("S01_R_Tel"), Qt::ShiftModifier);
        int visible = 0;
        for (GrabHandle* h : c.hook->handles()) {
            visible += h->isVisible();
            QCOMPARE(h->cursor().shape(), Qt::ArrowCursor);
        }
        QCOMPARE(visible, 8); // the four corners of each
        GrabHandle* right = c.handle(3);
        // A 30-pixel drag on the right-edge handle, which would widen a single selection.
        QTest::mousePress(right, Qt::LeftButton, {}, {1, 1});
        QTest::mouseMove(right, {31, 1});
        QTest::mouseRelease(right, Qt::LeftButton, {}, {31, 1});
        QCOMPARE(man->size(), QSize(80, 24)); // no resizing with several selected
    }

    // Calls handlePress/handleMove/handleRelease directly with canvas coordinates, so each move is
    // an exact offset from the press point.
    void handleSteps() {
        TestData data;
        data.openDatabase();
        Canvas c;
        QWidget* tel = c.item("S01_R_Tel"); // 10 pixels wide at 300
        c.press(tel);
        // Handle 7 drags the left edge: moving it right by d shifts x by d and shrinks the width
        // by d.
        GrabHandle* left = c.handle(7);
        const QPoint start = left->mapTo(c.canvas, QPoint(2, 2));
        c.hook->handlePress(left, start);
        // A 9-pixel jump would leave a width of 1, and the whole move is not applied, not even
        // partly.
        c.hook->handleMove(left, start + QPoint(9, 0)); // one jump of 9: refused whole
        QCOMPARE(tel->geometry(), QRect(300, 100, 10, 24));
        // Offsets 2, 4, 6 and 8 bring the width from 10 down to 2 at x 308. The offsets 10 and 12
        // would give widths of 0 and -2 and change nothing.
        for (int x = 2; x <= 12; x += 2)
            c.hook->handleMove(left, start + QPoint(x, 0));
        QCOMPARE(tel->width(), 2);
        QCOMPARE(tel->x(), 308);
        c.hook->handleRelease(left);

        QWidget* man = c.item("S01_R_Man");
        c.press(man);
        GrabHandle* corner = c.handle(4);
        const QPoint p = corner->mapTo(c.canvas, QPoint(2, 2));
        c.hook->handlePress(corner, p);
        // Handle 4 is the bottom-right corner, so a move grows width and height directly.
        c.hook->handleMove(corner, p + QPoint(1, 0)); // 1 pixel: nothing
        QCOMPARE(man->size(), QSize(80, 24));
        c.hook->handleMove(corner, p + QPoint(1, 3)); // 1 and 3: both applied
        QCOMPARE(man->size(), QSize(81, 27));
        c.hook->handleRelease(corner);
    }

    // With the selected control focused, Shift+arrow resizes by one pixel, Control+arrow moves by
    // one pixel, and Control+Shift+arrow moves.
    void keys() {
        TestData data;
        data.openDatabase();
        Canvas c;
        QWidget* tel = c.item("S01_R_Tel");
        c.press(tel);
        // Starts S01_R_Tel at width 2, the smallest width the handle test above reaches.
        tel->resize(2, 24);
        // Shift+Left at width 2 leaves the width at 2.
        QTest::keyClick(c.target(tel), Qt::Key_Left, Qt::ShiftModifier);
        QCOMPARE(tel->width(), 2);
        QTest::keyClick(c.target(tel), Qt::Key_Right, Qt::ShiftModifier);
        QCOMPARE(tel->width(), 3);
        // Control+Shift+Right moves x from 300 to 301 and keeps the width at 3.
        QTest::keyClick(c.target(tel), Qt::Key_Right, Qt::ShiftModifier | Qt::ControlModifier);
        QCOMPARE(tel->geometry(), QRect(301, 100, 3, 24));
        // Control+Down moves y to 101, then Shift+Down grows the height from 24 to 25.
        QTest::keyClick(c.target(tel), Qt::Key_Down, Qt::ControlModifier);
        QTest::keyClick(c.target(tel), Qt::Key_Down, Qt::ShiftModifier);
        QCOMPARE(tel->geometry(), QRect(301, 101, 3, 25));
        QTest::keyClick(c.target(tel), Qt::Key_Right); // no modifier: nothing
        QCOMPARE(tel->geometry(), QRect(301, 101, 3, 25));
    }
};

QTEST_MAIN(TestDesignSurface)
#include "tst_designsurface.moc"
