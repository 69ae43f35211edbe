/*
 * Is an application-modal dialog base with no context-help button, which runs afterShow once,
 * through Guarded, on its first show.
 */
#include "ModalWindow.h"

#include "AppError.h"
#include "Guarded.h"

ModalWindow::ModalWindow(QWidget* parent) : QDialog(parent) {
    setWindowModality(Qt::ApplicationModal);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
}

void ModalWindow::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (m_shown)
        return;
    m_shown = true;
    Guarded::run([this] { afterShow(); });
}
