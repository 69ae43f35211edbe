/*
 * A raised, centred label with a pointing-hand cursor that emits clicked when the left button is
 * released inside its own rectangle.
 */
#include "ClickPanel.h"

#include <QMouseEvent>

ClickPanel::ClickPanel(const QString& caption, QWidget* parent) : QLabel(caption, parent) {
    setAlignment(Qt::AlignCenter);
    setFrameStyle(QFrame::Panel | QFrame::Raised);
    setCursor(Qt::PointingHandCursor);
    setAutoFillBackground(true);
}

void ClickPanel::mouseReleaseEvent(QMouseEvent* event) {
    QLabel::mouseReleaseEvent(event);
    // A release outside the panel emits nothing, so the user can cancel by dragging away before
    // letting go.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        Q_EMIT clicked();
}
