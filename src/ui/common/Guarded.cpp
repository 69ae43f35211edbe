#include "Guarded.h"

#include "AppError.h"
#include "Messages.h"

#include <new>

namespace Guarded {

void Report(const std::exception& error) {
    if (dynamic_cast<const EAbort*>(&error))
        return;
    if (const auto* app = dynamic_cast<const AppError*>(&error))
        ShowWarning(app->text());
    else if (dynamic_cast<const std::bad_alloc*>(&error))
        ShowWarning(QStringLiteral("内存不足，这一步没有完成。请关闭一些程序后再试。"));
    else
        ShowWarning(
            QStringLiteral("程序内部错误，这一步没有完成（%1）").arg(QString::fromLocal8Bit(error.what())));
}

bool Run(const std::function<void()>& command) {
    try {
        command();
        return true;
    } catch (const std::exception& e) {
        Report(e);
    }
    return false;
}

} // namespace Guarded
