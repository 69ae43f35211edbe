/*
 * Makes each table window application-modal without a help button, and runs its AfterShow hook
 * once, on the first show, inside Guarded::Run.
 */
#include "TFrmRoot.h"

#include "AppError.h"
#include "Guarded.h"
#include "ZemUnit.h"

TFrmRoot::TFrmRoot(QWidget* parent) : QDialog(parent)
{
    setWindowModality(Qt::ApplicationModal);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
}

void TFrmRoot::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (m_shown)
        return;
    m_shown = true;
    Guarded::Run([this] { AfterShow(); });
}
