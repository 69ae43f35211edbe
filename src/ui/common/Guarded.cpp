/*
 * Turns a command's exception into at most one warning. EAbort is silent, AppError shows its own
 * text, bad_alloc a fixed out-of-memory line, and anything else a generic line with what(). run
 * wraps a command and returns false when it threw.
 */
#include "Guarded.h"

#include "AppError.h"
#include "Messages.h"

#include <new>

namespace Guarded {

void report(const std::exception& error) {
    if (dynamic_cast<const EAbort*>(&error))
        return;
    if (const auto* app = dynamic_cast<const AppError*>(&error))
        showWarning(app->text());
    else if (dynamic_cast<const std::bad_alloc*>(&error))
        showWarning(QStringLiteral("内存不足，这一步没有完成。请关闭一些程序后再试。"));
    else
        showWarning(
            QStringLiteral("程序内部错误，这一步没有完成（%1）").arg(QString::fromLocal8Bit(error.what())));
}

bool run(const std::function<void()>& command) {
    try {
        command();
        return true;
    } catch (const std::exception& e) {
        report(e);
    }
    return false;
}

} // namespace Guarded
