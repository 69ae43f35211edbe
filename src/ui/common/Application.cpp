/*
 * Wraps event delivery so an escaping std::exception is logged and reported through Guarded, and
 * the event counts as unhandled.
 */
#include "Application.h"

#include "Guarded.h"

bool Application::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& e) {
        qWarning("命令出错，没有完成：%s", e.what());
        Guarded::report(e);
    }
    return false;
}
