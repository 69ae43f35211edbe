#include "DesignController.h"

#include "GrabHandle.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QLabel>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QRubberBand>

namespace {
// The inner widget of a scroll-area control (an edit's viewport) speaks for the control.
const char* const DesignTarget = "designTarget";

// Labels and pictures are drawn on their parent, the rest are windows of their own: only
// those can start a band or be picked with Ctrl.
bool IsWindowed(const QWidget* w) { return !qobject_cast<const QLabel*>(w); }
} // namespace

DesignController::DesignController(QWidget* form, SelectCallback onSelect)
    : QObject(form), FForm(form), FOnSelect(std::move(onSelect))
{
    Design(form);
    for (QWidget* w : form->findChildren<QWidget*>())
        Design(w);
}

DesignController::~DesignController()
{
    // Qt drops a destroyed event filter by itself; the handles are ours to free.
    for (const auto& h : std::as_const(FHandles))
        delete h.data();
    delete FBand;
}

void DesignController::Design(QWidget* control)
{
    if (qobject_cast<GrabHandle*>(control) || qobject_cast<QRubberBand*>(control))
        return;
    control->installEventFilter(this);
    control->setFocusPolicy(control == FForm ? Qt::StrongFocus : Qt::ClickFocus);
    if (auto* area = qobject_cast<QAbstractScrollArea*>(control)) {
        area->viewport()->setProperty(DesignTarget, QVariant::fromValue<QObject*>(control));
        area->viewport()->installEventFilter(this);
    }
}

QWidget* DesignController::SenderOf(QObject* watched) const
{
    if (QObject* target = watched->property(DesignTarget).value<QObject*>())
        return qobject_cast<QWidget*>(target);
    return qobject_cast<QWidget*>(watched);
}

bool DesignController::IsSelected(const QWidget* control) const
{
    for (const auto& c : FSelection)
        if (c == control)
            return true;
    return false;
}

QList<GrabHandle*> DesignController::Handles() const
{
    QList<GrabHandle*> handles;
    for (const auto& h : FHandles)
        if (h)
            handles.append(h);
    return handles;
}

void DesignController::AddToSelection(QWidget* control)
{
    FSelection.append(control);
    for (int position = 0; position < 8; ++position) {
        auto* handle = new GrabHandle(this, control, position);
        handle->hide();
        FHandles.append(handle);
    }
    connect(control, &QObject::destroyed, this, &DesignController::ControlDestroyed, Qt::UniqueConnection);
    if (FOnSelect)
        FOnSelect(control);
}

void DesignController::ControlDestroyed(QObject* gone)
{
    for (qsizetype i = FSelection.size() - 1; i >= 0; --i)
        if (FSelection[i] == nullptr || FSelection[i] == gone)
            RemoveFromSelection(int(i));
}

void DesignController::RemoveFromSelection(int index)
{
    QWidget* control = FSelection.value(index);
    FSelection.removeAt(index);
    for (GrabHandle* h : Handles())
        if (h->Control() == control || h->Control() == nullptr)
            delete h;
    FHandles.removeAll(nullptr);
}

void DesignController::ClearSelection()
{
    for (int i = int(FSelection.size()) - 1; i >= 0; --i)
        RemoveFromSelection(i);
}

void DesignController::UpdateHandles(bool show)
{
    const int count = SelectionCount();
    for (GrabHandle* h : Handles()) {
        h->Place();
        const bool corner = h->Position() % 2 == 0;
        h->setVisible(show && (count == 1 || (count >= 2 && corner)));
        if (count > 1)
            h->setCursor(Qt::ArrowCursor);
    }
}

void DesignController::SetDragging(bool value)
{
    FDragging = value;
    if (!value)
        FChanged = false;
    UpdateHandles(!value);
}

QPoint DesignController::Confined(const QWidget* sender, const QPoint& pos) const
{
    const QWidget* parent = sender->parentWidget();
    if (!parent || sender == FForm)
        return pos;
    const QRect area(parent->mapTo(FForm, QPoint(0, 0)), parent->size());
    return QPoint(std::clamp(pos.x(), area.left(), area.right()), std::clamp(pos.y(), area.top(), area.bottom()));
}

void DesignController::DesignMouseDown(QWidget* sender, Qt::KeyboardModifiers shift, const QPoint& pos)
{
    if (FDragging)
        return;
    // The form picture is the ground the items stand on: it always fills the canvas, so the
    // mouse never moves it; a press on it starts a band over the items, Ctrl or not.
    if (sender->property("tag").toInt() == 99 && sender->parentWidget()) {
        if (shift & Qt::ShiftModifier)
            return;
        ClearSelection();
        FBandStart = pos;
        FBanding = true;
        FBandParent = sender->parentWidget();
        return;
    }
    const bool wasSelected = IsSelected(sender);
    if (shift & Qt::ShiftModifier) {
        if (sender == FForm)
            return;
        if (!wasSelected) {
            AddToSelection(sender);
            SetDragging(false);
        } else {
            RemoveFromSelection(int(FSelection.indexOf(sender)));
            UpdateHandles(true);
        }
        return;
    }
    if ((shift & Qt::ControlModifier) || sender == FForm) {
        ClearSelection();
        if (!IsWindowed(sender))
            return;
        const bool hasChildren = !sender->findChildren<QWidget*>(Qt::FindDirectChildrenOnly).isEmpty() &&
                                 !qobject_cast<QAbstractScrollArea*>(sender) && !qobject_cast<QAbstractButton*>(sender);
        if (hasChildren) {
            FBandStart = pos;
            FBanding = true;
            FBandParent = sender;
            return;
        }
        if (!wasSelected) {
            AddToSelection(sender);
            UpdateHandles(true);
        }
        return;
    }
    if (!wasSelected) {
        ClearSelection();
        AddToSelection(sender);
    }
    SetDragging(true);
    FLastPos = Confined(sender, pos);
    FRawLead = sender->pos();
}

int DesignController::SnapMm(int px) { return qRound(qRound(px / 3.8) * 3.8); }

void DesignController::DesignMouseMove(QWidget* sender, const QPoint& pos)
{
    if (FDragging) {
        const QPoint cursor = Confined(sender, pos);
        const QPoint delta = cursor - FLastPos;
        if (delta.isNull())
            return;
        if (!FChanged && OnBeforeChange) {
            FChanged = true;
            OnBeforeChange();
        }
        // With the grid, the pressed control lands on whole millimetres and the others keep
        // their places relative to it.
        FRawLead += delta;
        const QPoint step = SnapToMm ? QPoint(SnapMm(FRawLead.x()), SnapMm(FRawLead.y())) - sender->pos() : delta;
        for (int i = SelectionCount() - 1; i >= 0; --i) {
            QWidget* c = FSelection[i];
            if (c && c->parentWidget() == sender->parentWidget())
                c->move(c->pos() + step);
            else
                RemoveFromSelection(i);
        }
        FLastPos = cursor;
    } else if (FBanding) {
        if (!FBand)
            FBand = new QRubberBand(QRubberBand::Rectangle, FForm);
        FBand->setGeometry(QRect(FBandStart, pos).normalized());
        FBand->show();
        FBand->raise();
    }
}

void DesignController::DesignMouseUp([[maybe_unused]] QWidget* sender, const QPoint& pos)
{
    if (FDragging)
        SetDragging(false);
    if (FBanding) {
        FBandEnd = pos;
        if (FBandParent)
            EndBand(FBandParent);
        else
            FBanding = false;
        FBandParent = nullptr;
    }
}

void DesignController::EndBand(QWidget* sender)
{
    if (FBand)
        FBand->hide();
    FBanding = false;
    // The band spans from one corner point to the other, the far edges excluded, so a band
    // that only touches a control's edge does not take it.
    const QPoint a = sender == FForm ? FBandStart : sender->mapFrom(FForm, FBandStart);
    const QPoint b = sender == FForm ? FBandEnd : sender->mapFrom(FForm, FBandEnd);
    const QRect band(QPoint(std::min(a.x(), b.x()), std::min(a.y(), b.y())), QSize(std::abs(a.x() - b.x()), std::abs(a.y() - b.y())));
    ClearSelection();
    for (QWidget* child : sender->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        // The form picture (tag 99) and the handles are not items.
        if (qobject_cast<GrabHandle*>(child) || child->property("tag").toInt() == 99 || !child->isVisible())
            continue;
        if (!child->geometry().intersected(band).isEmpty())
            AddToSelection(child);
    }
    UpdateHandles(true);
}

void DesignController::DesignKeyDown(int key, Qt::KeyboardModifiers shift)
{
    if (FSelection.isEmpty() || !(shift & (Qt::ShiftModifier | Qt::ControlModifier)) || key == Qt::Key_Shift ||
        key == Qt::Key_Control || (SelectionCount() == 1 && Selection(0) == FForm))
        return;
    if (key != Qt::Key_Left && key != Qt::Key_Right && key != Qt::Key_Up && key != Qt::Key_Down)
        return;
    if (OnBeforeChange)
        OnBeforeChange();
    UpdateHandles(false);
    for (const auto& c : std::as_const(FSelection)) {
        if (!c)
            continue;
        if (shift & Qt::ControlModifier) {
            const QPoint step = key == Qt::Key_Left ? QPoint(-1, 0) : key == Qt::Key_Right ? QPoint(1, 0)
                              : key == Qt::Key_Up   ? QPoint(0, -1) : QPoint(0, 1);
            c->move(c->pos() + step);
        } else if (key == Qt::Key_Left && c->width() - 1 >= 2) {
            c->resize(c->width() - 1, c->height());
        } else if (key == Qt::Key_Up && c->height() - 1 >= 2) {
            c->resize(c->width(), c->height() - 1);
        } else if (key == Qt::Key_Right) {
            c->resize(c->width() + 1, c->height());
        } else if (key == Qt::Key_Down) {
            c->resize(c->width(), c->height() + 1);
        }
    }
    UpdateHandles(true);
}

void DesignController::HandlePress(GrabHandle*, const QPoint& pos)
{
    if (SelectionCount() > 1)
        return;
    SetDragging(true);
    FLastPos = pos;
}

void DesignController::HandleMove(GrabHandle* handle, const QPoint& p)
{
    QWidget* c = handle->Control();
    if (!FDragging || !c)
        return;
    const int dx = FLastPos.x() - p.x();
    const int dy = FLastPos.y() - p.y();
    if (std::abs(dx) < 2 && std::abs(dy) < 2)
        return;
    if (!FChanged && OnBeforeChange) {
        FChanged = true;
        OnBeforeChange();
    }
    QRect r = c->geometry();
    const int pos = handle->Position();
    if ((pos == 0 || pos == 6 || pos == 7) && r.width() + dx >= 2) {
        r.setLeft(r.left() - dx);
        FLastPos.setX(p.x());
    }
    if ((pos == 2 || pos == 3 || pos == 4) && r.width() - dx >= 2) {
        r.setWidth(r.width() - dx);
        FLastPos.setX(p.x());
    }
    if ((pos == 0 || pos == 1 || pos == 2) && r.height() + dy >= 2) {
        r.setTop(r.top() - dy);
        FLastPos.setY(p.y());
    }
    if ((pos == 4 || pos == 5 || pos == 6) && r.height() - dy >= 2) {
        r.setHeight(r.height() - dy);
        FLastPos.setY(p.y());
    }
    if (SnapToMm) {
        // Only the edges the handle moves land on the grid.
        if (pos == 0 || pos == 6 || pos == 7)
            r.setLeft(SnapMm(r.left()));
        if (pos == 2 || pos == 3 || pos == 4)
            r.setRight(SnapMm(r.right() + 1) - 1);
        if (pos == 0 || pos == 1 || pos == 2)
            r.setTop(SnapMm(r.top()));
        if (pos == 4 || pos == 5 || pos == 6)
            r.setBottom(SnapMm(r.bottom() + 1) - 1);
        if (r.width() < 2 || r.height() < 2)
            return;
    }
    c->setGeometry(r);
}

void DesignController::HandleRelease(GrabHandle*) { SetDragging(false); }

bool DesignController::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    const bool mouse = type == QEvent::MouseButtonPress || type == QEvent::MouseButtonRelease ||
                       type == QEvent::MouseMove || type == QEvent::MouseButtonDblClick || type == QEvent::Wheel;
    const bool key = type == QEvent::KeyPress || type == QEvent::KeyRelease || type == QEvent::ShortcutOverride;
    if (!mouse && !key)
        return false;
    QWidget* sender = SenderOf(watched);
    if (!sender || qobject_cast<GrabHandle*>(sender) || qobject_cast<QRubberBand*>(sender))
        return false;
    // Positions in the canvas's own pixels, whatever the zoom of the view showing it.
    auto at = [this, watched](const QMouseEvent* m) {
        auto* w = static_cast<QWidget*>(watched);
        return w == FForm ? m->position().toPoint() : w->mapTo(FForm, m->position().toPoint());
    };
    if (type == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(event);
        DesignKeyDown(k->key(), k->modifiers());
    } else if (type == QEvent::MouseMove) {
        DesignMouseMove(sender, at(static_cast<QMouseEvent*>(event)));
    } else if (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonRelease) {
        auto* m = static_cast<QMouseEvent*>(event);
        if (m->button() == Qt::LeftButton) {
            if (type == QEvent::MouseButtonPress)
                DesignMouseDown(sender, m->modifiers(), at(m));
            else
                DesignMouseUp(sender, at(m));
        }
    }
    return sender != FForm;
}
