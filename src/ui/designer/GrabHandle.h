#pragma once

#include <QPointer>
#include <QWidget>

class DesignController;

// One 4 x 4 square beside a selected control; dragging it resizes the control.
// Positions: 0 top-left, 1 top, 2 top-right, 3 right, 4 bottom-right, 5 bottom,
// 6 bottom-left, 7 left.
class GrabHandle : public QWidget {
    Q_OBJECT
public:
    GrabHandle(DesignController* hook, QWidget* control, int position);

    QWidget* control() const { return m_control; }
    int position() const { return m_position; }
    // Placed by the control's bounds and raised.
    void place();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    // The event's point in the canvas form's own pixels.
    QPoint inCanvas(const QMouseEvent* event) const;

    DesignController* m_controller;
    QPointer<QWidget> m_control;
    int m_position;
};
