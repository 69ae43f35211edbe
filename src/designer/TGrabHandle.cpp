/*
 * A small blue square placed at one of eight points around a control on the design canvas, showing
 * the resize cursor for that point. Left-button presses, moves and left-button releases are passed
 * to the designer hook with the mouse position converted to canvas coordinates. The handle is a
 * child of the control's parent, so Place works from the control's current geometry and must run
 * again after that geometry changes.
 */
#include "TGrabHandle.h"

#include "TDesignerHook.h"

#include <QMouseEvent>
#include <QPainter>

TGrabHandle::TGrabHandle(TDesignerHook* hook, QWidget* control, int position)
    : QWidget(control->parentWidget()), FHook(hook), FControl(control), FPosition(position)
{
    resize(4, 4);
    // Indexed by position, clockwise from the top-left corner: 0 top-left, 1 top middle, 2
    // top-right, 3 right middle, 4 bottom-right, 5 bottom middle, 6 bottom-left, 7 left middle;
    // position must lie in 0..7, since nothing checks it.
    static const Qt::CursorShape cursors[] = {Qt::SizeFDiagCursor, Qt::SizeVerCursor, Qt::SizeBDiagCursor,
                                              Qt::SizeHorCursor,   Qt::SizeFDiagCursor, Qt::SizeVerCursor,
                                              Qt::SizeBDiagCursor, Qt::SizeHorCursor};
    setCursor(cursors[position]);
}

void TGrabHandle::Place()
{
    if (!FControl)
        return;
    const QRect c = FControl->geometry();
    const int l = c.x(), t = c.y(), w = c.width(), h = c.height();
    // Each 4x4 square is centred on its point. For a control at (10,20) sized 40x30, position 1
    // goes to (28,18), spanning x 28..32 around the top edge's middle at 30, and position 4 goes
    // to (48,48) around the corner (50,50).
    const QPoint places[] = {{l - 2, t - 2},           {l + (w - 4) / 2, t - 2},     {l + w - 2, t - 2},
                             {l + w - 2, t + (h - 4) / 2}, {l + w - 2, t + h - 2},    {l + (w - 4) / 2, t + h - 2},
                             {l - 2, t + h - 2},       {l - 2, t + (h - 4) / 2}};
    move(places[FPosition]);
    // Keeps the handle above the control and its siblings so it still receives the mouse.
    raise();
}

void TGrabHandle::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), Qt::blue);
}

void TGrabHandle::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        FHook->HandlePress(this, InCanvas(event));
}

// Unless mouse tracking is turned on, Qt delivers moves only while a button is held.
void TGrabHandle::mouseMoveEvent(QMouseEvent* event) { FHook->HandleMove(this, InCanvas(event)); }

QPoint TGrabHandle::InCanvas(const QMouseEvent* event) const
{
    // Form must be an ancestor of the handle, because mapTo needs one.
    return mapTo(FHook->Form(), event->position().toPoint());
}

void TGrabHandle::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        FHook->HandleRelease(this);
}
