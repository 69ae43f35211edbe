#include "TFrmRoot.h"

#include "AppError.h"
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
    Guard([this] { AfterShow(); });
}

void TFrmRoot::Guard(const std::function<void()>& command)
{
    try {
        command();
    } catch (const EAbort&) {
    } catch (const AppError& e) {
        ShowWarning(e.text());
    }
}
