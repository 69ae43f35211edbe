/*
 * A 4 x 4 blue square beside a selected control that passes its left presses and releases, and the
 * moves it receives, to the DesignController, with points mapped into the canvas form's pixels;
 * place() puts it back beside the control after the control's bounds change.
 */
#include "GrabHandle.h"

#include "DesignController.h"

#include <QMouseEvent>
#include <QPainter>

// Parented to the control's parent, so the control's geometry and the square's share one
// coordinate system; position indexes both tables and must be 0 to 7.
GrabHandle::GrabHandle(DesignController* hook, QWidget* control, int position)
    : QWidget(control->parentWidget()), m_controller(hook), m_control(control), m_position(position) {
    resize(4, 4);
    static const Qt::CursorShape cursors[] = {Qt::SizeFDiagCursor, Qt::SizeVerCursor,   Qt::SizeBDiagCursor,
                                              Qt::SizeHorCursor,   Qt::SizeFDiagCursor, Qt::SizeVerCursor,
                                              Qt::SizeBDiagCursor, Qt::SizeHorCursor};
    setCursor(cursors[position]);
}

void GrabHandle::place() {
    if (!m_control)
        return;
    const QRect c = m_control->geometry();
    const int l = c.x(), t = c.y(), w = c.width(), h = c.height();
    // Each square is centred on its corner or edge midpoint: a control at (10, 20) sized 40 x 30
    // gets its top handle at (28, 18), covering 28 to 31 around x = 30.
    const QPoint places[] = {{l - 2, t - 2},         {l + (w - 4) / 2, t - 2},
                             {l + w - 2, t - 2},     {l + w - 2, t + (h - 4) / 2},
                             {l + w - 2, t + h - 2}, {l + (w - 4) / 2, t + h - 2},
                             {l - 2, t + h - 2},     {l - 2, t + (h - 4) / 2}};
    move(places[m_position]);
    raise();
}

void GrabHandle::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), Qt::blue);
}

void GrabHandle::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton)
        m_controller->handlePress(this, inCanvas(event));
}

void GrabHandle::mouseMoveEvent(QMouseEvent* event) {
    m_controller->handleMove(this, inCanvas(event));
}

QPoint GrabHandle::inCanvas(const QMouseEvent* event) const {
    return mapTo(m_controller->form(), event->position().toPoint());
}

void GrabHandle::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton)
        m_controller->handleRelease(this);
}
