/*
 * Lets the user select, move and resize the widgets on a form by filtering their mouse and key
 * events. The constructor installs the controller as a filter on the form and each child.
 * eventFilter turns presses, moves and releases into designMouseDown, designMouseMove and
 * designMouseUp in form coordinates, and key presses into designKeyDown. The selection is a list
 * of controls, each with eight GrabHandles; dragging and banding are flags set on press and
 * cleared on release. Geometry changes go through place, after m_beforeChange, when set, runs once
 * per drag or resize and once per arrow press.
 */
#include "DesignController.h"
#include "SurfaceUnits.h"

#include "GrabHandle.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QRubberBand>

namespace {
// The inner widget of a scroll-area control (an edit's viewport) speaks for the control.
const char* const DesignTarget = "designTarget";

// Labels and pictures are drawn on their parent, the rest are windows of their own: only
// those can start a band or be picked with Ctrl.
bool isWindowed(const QWidget* w) {
    // Only a QLabel counts as drawn on its parent; every other widget is treated as windowed.
    return !qobject_cast<const QLabel*>(w);
}
} // namespace

DesignController::DesignController(QWidget* form, SelectCallback onSelect)
    : QObject(form), m_form(form), m_onSelect(std::move(onSelect)) {
    // Only the children present at construction get the filter here.
    design(form);
    for (QWidget* w : form->findChildren<QWidget*>())
        design(w);
}

// Entries of handles already deleted read as null, and deleting null does nothing.
DesignController::~DesignController() {
    // Qt drops a destroyed event filter by itself; the handles are ours to free.
    for (const auto& h : std::as_const(m_handles))
        delete h.data();
    delete m_band;
}

void DesignController::design(QWidget* control) {
    // Handles and the band are the controller's own widgets, so they are left unfiltered and their
    // clicks reach them.
    if (qobject_cast<GrabHandle*>(control) || qobject_cast<QRubberBand*>(control))
        return;
    control->installEventFilter(this);
    // The form takes focus from the keyboard too, so arrow keys reach designKeyDown; items take
    // focus only by a click.
    control->setFocusPolicy(control == m_form ? Qt::StrongFocus : Qt::ClickFocus);
    if (auto* area = qobject_cast<QAbstractScrollArea*>(control)) {
        // Without the property, a viewport's events would name the viewport as sender; senderOf
        // maps them back to the scroll area.
        area->viewport()->setProperty(DesignTarget, QVariant::fromValue<QObject*>(control));
        area->viewport()->installEventFilter(this);
    }
}

QWidget* DesignController::senderOf(QObject* watched) const {
    // An object without the property yields null here and falls through to casting the object
    // itself.
    if (QObject* target = watched->property(DesignTarget).value<QObject*>())
        return qobject_cast<QWidget*>(target);
    return qobject_cast<QWidget*>(watched);
}

bool DesignController::isSelected(const QWidget* control) const {
    for (const auto& c : m_selection)
        if (c == control)
            return true;
    return false;
}

// Handles already deleted appear as null entries and are left out.
QList<GrabHandle*> DesignController::handles() const {
    QList<GrabHandle*> handles;
    for (const auto& h : m_handles)
        if (h)
            handles.append(h);
    return handles;
}

void DesignController::addToSelection(QWidget* control) {
    m_selection.append(control);
    // Positions 0 to 7 run round the control: 0, 1 and 2 on the top edge, 2, 3 and 4 on the right,
    // 4, 5 and 6 on the bottom, 6, 7 and 0 on the left, so even positions are corners. Handles
    // start hidden until updateHandles shows them.
    for (int position = 0; position < 8; ++position) {
        auto* handle = new GrabHandle(this, control, position);
        handle->hide();
        m_handles.append(handle);
    }
    // UniqueConnection keeps a single destroyed link even when a control is selected again.
    connect(control, &QObject::destroyed, this, &DesignController::controlDestroyed, Qt::UniqueConnection);
    if (m_onSelect)
        m_onSelect(control);
}

void DesignController::controlDestroyed(QObject* gone) {
    // Walking backwards keeps the indices valid while entries are removed; entries already null
    // are removed as well.
    for (qsizetype i = m_selection.size() - 1; i >= 0; --i)
        if (m_selection[i] == nullptr || m_selection[i] == gone)
            removeFromSelection(int(i));
}

void DesignController::removeFromSelection(int index) {
    QWidget* control = m_selection.value(index);
    m_selection.removeAt(index);
    // Handles of the removed control, and any whose control is already gone, are deleted; their
    // guarded entries turn null and are swept out next.
    for (GrabHandle* h : handles())
        if (h->control() == control || h->control() == nullptr)
            delete h;
    m_handles.removeAll(nullptr);
}

void DesignController::clearSelection() {
    for (int i = int(m_selection.size()) - 1; i >= 0; --i)
        removeFromSelection(i);
}

void DesignController::updateHandles(bool show) {
    const int count = selectionCount();
    for (GrabHandle* h : handles()) {
        h->place();
        const bool corner = h->position() % 2 == 0;
        // One selected control shows all eight handles; two or more show only the corners. For
        // example, 3 selected controls show 12 of their 24 handles. With several selected, handles
        // get an arrow cursor, since handlePress refuses to resize then.
        h->setVisible(show && (count == 1 || (count >= 2 && corner)));
        if (count > 1)
            h->setCursor(Qt::ArrowCursor);
    }
}

void DesignController::setDragging(bool value) {
    m_dragging = value;
    // The end of a gesture resets m_changed, so the next gesture calls m_beforeChange again.
    if (!value)
        m_changed = false;
    // Handles hide while dragging and reappear when it ends.
    updateHandles(!value);
}

QPoint DesignController::confined(const QWidget* sender, const QPoint& pos) const {
    const QWidget* parent = sender->parentWidget();
    if (!parent || sender == m_form)
        return pos;
    // The parent's rectangle in form coordinates; clamping keeps the drag point inside it.
    // Example: a parent at (100,50) of size 200x80 spans x 100 to 299 and y 50 to 129, so a cursor
    // at (350,40) becomes (299,50).
    const QRect area(parent->mapTo(m_form, QPoint(0, 0)), parent->size());
    return QPoint(std::clamp(pos.x(), area.left(), area.right()),
                  std::clamp(pos.y(), area.top(), area.bottom()));
}

void DesignController::designMouseDown(QWidget* sender, Qt::KeyboardModifiers shift, const QPoint& pos) {
    // A press that arrives during a drag is ignored.
    if (m_dragging)
        return;
    // The form picture is the ground the items stand on: it always fills the canvas, so the
    // mouse never moves it; a press on it starts a band over the items, Ctrl or not.
    if (sender->property("tag").toInt() == 99 && sender->parentWidget()) {
        // Shift on the picture does nothing at all.
        if (shift & Qt::ShiftModifier)
            return;
        clearSelection();
        m_bandStart = pos;
        m_banding = true;
        m_bandParent = sender->parentWidget();
        return;
    }
    const bool wasSelected = isSelected(sender);
    // Shift toggles the pressed control in or out of the selection without starting a drag; the
    // form itself cannot be toggled.
    if (shift & Qt::ShiftModifier) {
        if (sender == m_form)
            return;
        if (!wasSelected) {
            addToSelection(sender);
            // Refreshes the handles as shown and resets m_changed.
            setDragging(false);
        } else {
            removeFromSelection(int(m_selection.indexOf(sender)));
            updateHandles(true);
        }
        return;
    }
    // Ctrl, or any press on the form, clears the selection. A container with direct children
    // starts a band inside itself instead of being selected. Scroll areas and buttons count as
    // single items despite their inner widgets.
    if ((shift & Qt::ControlModifier) || sender == m_form) {
        clearSelection();
        // A label cannot be picked this way; the selection simply stays empty.
        if (!isWindowed(sender))
            return;
        const bool hasChildren = !sender->findChildren<QWidget*>(Qt::FindDirectChildrenOnly).isEmpty() &&
                                 !qobject_cast<QAbstractScrollArea*>(sender) &&
                                 !qobject_cast<QAbstractButton*>(sender);
        if (hasChildren) {
            m_bandStart = pos;
            m_banding = true;
            m_bandParent = sender;
            return;
        }
        if (!wasSelected) {
            addToSelection(sender);
            updateHandles(true);
        }
        return;
    }
    // A plain press on an unselected control makes it the sole selection; a press on a selected
    // one keeps the group, so the whole group drags together.
    if (!wasSelected) {
        clearSelection();
        addToSelection(sender);
    }
    setDragging(true);
    m_lastPos = confined(sender, pos);
    // m_rawLead follows the pressed control's unsnapped position across moves, so snapping rounds
    // from the true position each time instead of piling up rounding.
    m_rawLead = sender->pos();
}

int DesignController::snapMm(int px) {
    // Divides by pixels per millimetre, rounds to a whole millimetre and converts back, rounding
    // to a pixel, which gives the nearest grid pixel.
    return qRound(qRound(px / SurfaceUnits::PixelsPerMm) * SurfaceUnits::PixelsPerMm);
}

void DesignController::designMouseMove(QWidget* sender, const QPoint& pos) {
    if (m_dragging) {
        const QPoint cursor = confined(sender, pos);
        const QPoint delta = cursor - m_lastPos;
        // A move that lands on the same clamped point does nothing, so a mere click never calls
        // m_beforeChange.
        if (delta.isNull())
            return;
        if (!m_changed && m_beforeChange) {
            m_changed = true;
            m_beforeChange();
        }
        // With the grid, the pressed control lands on whole millimetres and the others keep
        // their places relative to it.
        m_rawLead += delta;
        // With snapping, the step is the gap between the snapped lead position and the pressed
        // control's current one, so every selected control moves by that same step; without
        // snapping, it is the raw delta.
        const QPoint step =
            m_snapToMm ? QPoint(snapMm(m_rawLead.x()), snapMm(m_rawLead.y())) - sender->pos() : delta;
        // A control under a different parent than the pressed one, or already gone, is dropped
        // from the selection rather than moved; walking backwards keeps the indices right.
        for (int i = selectionCount() - 1; i >= 0; --i) {
            QWidget* c = m_selection[i];
            if (c && c->parentWidget() == sender->parentWidget())
                place(c, c->geometry().translated(step));
            else
                removeFromSelection(i);
        }
        m_lastPos = cursor;
    } else if (m_banding) {
        if (!m_band)
            m_band = new QRubberBand(QRubberBand::Rectangle, m_form);
        // Normalising gives a proper rectangle when the drag goes up or left.
        m_band->setGeometry(QRect(m_bandStart, pos).normalized());
        m_band->show();
        m_band->raise();
    }
}

void DesignController::designMouseUp([[maybe_unused]] QWidget* sender, const QPoint& pos) {
    if (m_dragging)
        setDragging(false);
    if (m_banding) {
        m_bandEnd = pos;
        // With no parent recorded, the band simply ends without selecting.
        if (m_bandParent)
            endBand(m_bandParent);
        else
            m_banding = false;
        m_bandParent = nullptr;
    }
}

void DesignController::endBand(QWidget* sender) {
    if (m_band)
        m_band->hide();
    m_banding = false;
    // The band spans from one corner point to the other, the far edges excluded, so a band
    // that only touches a control's edge does not take it.
    const QPoint a = sender == m_form ? m_bandStart : sender->mapFrom(m_form, m_bandStart);
    const QPoint b = sender == m_form ? m_bandEnd : sender->mapFrom(m_form, m_bandEnd);
    // Example: a start of (10,10) and an end of (30,20) give a rectangle at (10,10) of size 20x10,
    // covering x 10 to 29, so a child whose left edge is 30 is not taken. A click without a move
    // gives an empty band that selects nothing.
    const QRect band(QPoint(std::min(a.x(), b.x()), std::min(a.y(), b.y())),
                     QSize(std::abs(a.x() - b.x()), std::abs(a.y() - b.y())));
    clearSelection();
    for (QWidget* child : sender->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        // The form picture (tag 99) and the handles are not items.
        if (qobject_cast<GrabHandle*>(child) || child->property("tag").toInt() == 99 || !child->isVisible())
            continue;
        // Any overlap selects a child; full containment is not needed.
        if (!child->geometry().intersected(band).isEmpty())
            addToSelection(child);
    }
    updateHandles(true);
}

void DesignController::designKeyDown(int key, Qt::KeyboardModifiers shift) {
    // Arrow keys act only with Shift or Ctrl held and something selected, and never on the form
    // alone; a bare modifier press is ignored.
    if (m_selection.isEmpty() || !(shift & (Qt::ShiftModifier | Qt::ControlModifier)) ||
        key == Qt::Key_Shift || key == Qt::Key_Control || (selectionCount() == 1 && selection(0) == m_form))
        return;
    if (key != Qt::Key_Left && key != Qt::Key_Right && key != Qt::Key_Up && key != Qt::Key_Down)
        return;
    // Each accepted arrow press is its own change, so m_beforeChange runs on every one.
    if (m_beforeChange)
        m_beforeChange();
    updateHandles(false);
    for (const auto& c : std::as_const(m_selection)) {
        if (!c)
            continue;
        // Ctrl moves by one pixel; Shift alone resizes from the right or bottom edge.
        if (shift & Qt::ControlModifier) {
            const QPoint step = key == Qt::Key_Left    ? QPoint(-1, 0)
                                : key == Qt::Key_Right ? QPoint(1, 0)
                                : key == Qt::Key_Up    ? QPoint(0, -1)
                                                       : QPoint(0, 1);
            place(c, c->geometry().translated(step));
        } else if (key == Qt::Key_Left && c->width() - 1 >= 2) {
            // Left and Up shrink, but a width or height that would fall below 2 pixels is left as
            // it is.
            place(c, c->geometry().adjusted(0, 0, -1, 0));
        } else if (key == Qt::Key_Up && c->height() - 1 >= 2) {
            place(c, c->geometry().adjusted(0, 0, 0, -1));
        } else if (key == Qt::Key_Right) {
            place(c, c->geometry().adjusted(0, 0, 1, 0));
        } else if (key == Qt::Key_Down) {
            place(c, c->geometry().adjusted(0, 0, 0, 1));
        }
    }
    updateHandles(true);
}

void DesignController::handlePress(GrabHandle*, const QPoint& pos) {
    // Resizing works only on a single selection.
    if (selectionCount() > 1)
        return;
    setDragging(true);
    m_lastPos = pos;
}

void DesignController::handleMove(GrabHandle* handle, const QPoint& p) {
    QWidget* c = handle->control();
    if (!m_dragging || !c)
        return;
    // dx and dy are last minus current. Example: on handle 3, the right edge, the mouse going from
    // x 100 to 105 gives dx -5, and the width grows by 5.
    const int dx = m_lastPos.x() - p.x();
    const int dy = m_lastPos.y() - p.y();
    // Jitter under 2 pixels on both axes is ignored. m_lastPos advances only on an axis whose edge
    // moved, so small moves add up until they count.
    if (std::abs(dx) < 2 && std::abs(dy) < 2)
        return;
    if (!m_changed && m_beforeChange) {
        m_changed = true;
        m_beforeChange();
    }
    QRect r = c->geometry();
    const int pos = handle->position();
    // Left-side handles move the left edge and keep the right edge in place; the check keeps the
    // width at 2 pixels or more.
    if ((pos == 0 || pos == 6 || pos == 7) && r.width() + dx >= 2) {
        r.setLeft(r.left() - dx);
        m_lastPos.setX(p.x());
    }
    if ((pos == 2 || pos == 3 || pos == 4) && r.width() - dx >= 2) {
        r.setWidth(r.width() - dx);
        m_lastPos.setX(p.x());
    }
    if ((pos == 0 || pos == 1 || pos == 2) && r.height() + dy >= 2) {
        r.setTop(r.top() - dy);
        m_lastPos.setY(p.y());
    }
    if ((pos == 4 || pos == 5 || pos == 6) && r.height() - dy >= 2) {
        r.setHeight(r.height() - dy);
        m_lastPos.setY(p.y());
    }
    if (m_snapToMm) {
        // Only the edges the handle moves land on the grid.
        if (pos == 0 || pos == 6 || pos == 7)
            r.setLeft(snapMm(r.left()));
        // The right edge is snapped by its exclusive coordinate, right + 1, so the width ends on a
        // grid line; the bottom edge is handled the same way.
        if (pos == 2 || pos == 3 || pos == 4)
            r.setRight(snapMm(r.right() + 1) - 1);
        if (pos == 0 || pos == 1 || pos == 2)
            r.setTop(snapMm(r.top()));
        if (pos == 4 || pos == 5 || pos == 6)
            r.setBottom(snapMm(r.bottom() + 1) - 1);
        // A snap that squeezes the rectangle below 2 pixels drops this move.
        if (r.width() < 2 || r.height() < 2)
            return;
    }
    place(c, r);
}

void DesignController::place(QWidget* control, const QRect& bounds) {
    // When m_place is set, it receives the new geometry instead of the widget.
    if (m_place)
        m_place(control, bounds);
    else
        control->setGeometry(bounds);
}

void DesignController::handleRelease(GrabHandle*) {
    setDragging(false);
}

bool DesignController::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    const bool mouse = type == QEvent::MouseButtonPress || type == QEvent::MouseButtonRelease ||
                       type == QEvent::MouseMove || type == QEvent::MouseButtonDblClick ||
                       type == QEvent::Wheel;
    const bool key =
        type == QEvent::KeyPress || type == QEvent::KeyRelease || type == QEvent::ShortcutOverride;
    // Every other event passes on untouched.
    if (!mouse && !key)
        return false;
    QWidget* sender = senderOf(watched);
    // Events of handles and the band go on to them.
    if (!sender || qobject_cast<GrabHandle*>(sender) || qobject_cast<QRubberBand*>(sender))
        return false;
    // Positions in the canvas's own pixels, whatever the zoom of the view showing it.
    auto at = [this, watched](const QMouseEvent* m) {
        auto* w = static_cast<QWidget*>(watched);
        return w == m_form ? m->position().toPoint() : w->mapTo(m_form, m->position().toPoint());
    };
    if (type == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(event);
        // KeyRelease and ShortcutOverride are also caught; only KeyPress acts, but the return
        // below still swallows the others for items.
        designKeyDown(k->key(), k->modifiers());
    } else if (type == QEvent::MouseMove) {
        designMouseMove(sender, at(static_cast<QMouseEvent*>(event)));
    } else if (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonRelease) {
        auto* m = static_cast<QMouseEvent*>(event);
        // Only the left button drives design; other buttons, double clicks and wheel events are
        // swallowed for items without any action.
        if (m->button() == Qt::LeftButton) {
            if (type == QEvent::MouseButtonPress)
                designMouseDown(sender, m->modifiers(), at(m));
            else
                designMouseUp(sender, at(m));
        }
    }
    // Items never receive their own mouse or key events while designed; the form's own events
    // still reach it.
    return sender != m_form;
}
