/*
 * Measures one mouse-move step while dragging 50 selected items in the template designer.
 * settings200 builds the settings text of a 200-item template and designerDrag stores it as a
 * Model row. It opens the template in a shown designer and selects items by synthetic clicks on
 * the view's viewport. It then presses the mouse and times 40 move steps, each followed by an
 * event pass. A result of -1 means the selection or the move did not take place.
 */
#include "Bench.h"
#include "BenchStore.h"
#include "Database.h"
#include "DesignCanvas.h"
#include "DesignController.h"
#include "EntryView.h"
#include "Schema.h"
#include "TemplateDesigner.h"
#include "TemplateItem.h"
#include "WaybillTemplate.h"

#include <QApplication>
#include <QGraphicsView>
#include <QMouseEvent>

namespace {

// 200 items spread over a 23 x 13 cm form: 100 entry fields, 60 fixed texts, 40 tick boxes.
QString settings200() {
    const QStringList keys = Schema::billsFieldKeys();
    QString text;
    for (int i = 0; i < 200; ++i) {
        // Ten items per row, 85 px apart, with rows 23 px apart. Item 37 sits at left 10 + 7 * 85
        // = 605, top 10 + 3 * 23 = 79.
        const int left = 10 + (i % 10) * 85;
        const int top = 10 + (i / 10) * 23;
        // i % 10 of 4 or 9 makes 2 tick boxes per ten (40 in all). The values 1, 3 and 7 make 3
        // labels per ten (60), and the other five make entry fields (100).
        if (i % 5 == 4) {
            // Tick boxes cycle through CK01 to CK20. The three-digit index keeps every section
            // name unique.
            text +=
                QStringLiteral(
                    "[S%1_CK]\r\nType=C\r\nFieldName=CK%2\r\nLeft=%3\r\nTop=%4\r\nWidth=13\r\nHeight=13\r\n")
                    .arg(i, 3, 10, QLatin1Char('0'))
                    .arg(i % 20 + 1, 2, 10, QLatin1Char('0'))
                    .arg(left)
                    .arg(top);
        } else if (i % 10 == 1 || i % 10 == 3 || i % 10 == 7) {
            text +=
                QStringLiteral(
                    "[S%1_Label]\r\nType=L\r\nText=文字%1\r\nLeft=%2\r\nTop=%3\r\nWidth=70\r\nHeight=20\r\n")
                    .arg(i, 3, 10, QLatin1Char('0'))
                    .arg(left)
                    .arg(top);
        } else {
            // Entry fields take the bill field keys in turn and wrap with i % keys.size(), so one
            // key can appear on several items.
            text +=
                QStringLiteral("[S%1_%2]\r\nFieldName=%2\r\nLeft=%3\r\nTop=%4\r\nWidth=80\r\nHeight=20\r\n")
                    .arg(i, 3, 10, QLatin1Char('0'))
                    .arg(keys[i % keys.size()])
                    .arg(left)
                    .arg(top);
        }
    }
    return text;
}

void send(QWidget* target, QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons held,
          Qt::KeyboardModifiers mods = {}) {
    // The global position is derived from the target, so local and global coordinates agree.
    // sendEvent delivers the event at once, before this returns.
    QMouseEvent event(type, at, target->mapToGlobal(at), button, held, mods);
    QApplication::sendEvent(target, &event);
}

// The designer on a 200-item template with 50 items chosen by Shift+clicks; one step of
// the mouse while dragging them (the move handled and the canvas painted); ms.
double designerDrag() {
    BenchStore store;
    Database::instance()->exec("insert into Model (MDName, MDWidth, MDHeight, MDLeftNum, MDTopNum, FontSize, "
                               "MDSET) values ('二百项', 23, 13, 0, 0, 10, ?)",
                               {settings200()});
    const int id = Database::instance()->scalar("select ID from Model where MDName='二百项'").toInt();
    TemplateDesigner designer;
    designer.openTemplate(id);
    designer.resize(1280, 900);
    designer.show();
    QApplication::processEvents();
    auto* view = designer.findChild<QGraphicsView*>();
    QWidget* viewport = view->viewport();
    QList<QWidget*> chosen;
    // Takes the first 50 in the order the canvas view lists them, not by position.
    for (QWidget* w : designer.canvas()->view()->widgets())
        if (chosen.size() < 50)
            chosen << w;
    // Each widget's geometry is treated as scene coordinates and mapped into the viewport, so
    // every click lands on the item's centre.
    auto pointOf = [&](QWidget* w) { return view->mapFromScene(QPointF(w->geometry().center())); };
    for (qsizetype i = 0; i < chosen.size(); ++i) {
        const QPoint at = pointOf(chosen[i]);
        // The first click is plain and starts a fresh selection. The other 49 hold Shift to add to
        // it.
        const Qt::KeyboardModifiers mods = i == 0 ? Qt::NoModifier : Qt::ShiftModifier;
        send(viewport, QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton, mods);
        send(viewport, QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton, mods);
    }
    QApplication::processEvents();
    const QPoint start = pointOf(chosen.first());
    // The last chosen item's position is kept, to check afterwards that the drag really moved the
    // selection.
    const QPoint before = chosen.last()->pos();
    // Pressing with no modifier on an item already selected starts a drag of the whole selection.
    send(viewport, QEvent::MouseButtonPress, start, Qt::LeftButton, Qt::LeftButton);
    std::vector<double> steps;
    for (int step = 1; step <= 40; ++step)
        steps.push_back(Bench::timeMs([&] {
            // Step n moves 3n px right and 2n px down from the press point. Step 40 reaches (120,
            // 80), where the release happens.
            send(viewport, QEvent::MouseMove, start + QPoint(step * 3, step * 2), Qt::NoButton,
                 Qt::LeftButton);
            QApplication::processEvents();
        }));
    send(viewport, QEvent::MouseButtonRelease, start + QPoint(120, 80), Qt::LeftButton, Qt::NoButton);
    if (designer.designer()->selectionCount() != 50 || chosen.last()->pos() == before)
        return -1; // no drag of the 50: the figure would measure something else
    return Bench::median(steps);
}

const bool registered = Bench::add("designer_drag_200_items", "ms", designerDrag);

} // namespace
