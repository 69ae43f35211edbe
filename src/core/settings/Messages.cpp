/*
 * Forwards each message and question to the seam installed at the moment of the call, with a fixed
 * caption for each kind.
 */
#include "Messages.h"

void showInfo(const QString& text) {
    Seam::current().message(Seam::MsgKind::Info, QStringLiteral("信息"), text);
}

void showWarning(const QString& text) {
    Seam::current().message(Seam::MsgKind::Warning, QStringLiteral("警告"), text);
}

bool askYesNo(const QString& text, Answer defaultAnswer) {
    return Seam::current().ask(QStringLiteral("确认"), text, defaultAnswer);
}

Seam::Choice askSaveChanges() {
    return Seam::current().askYesNoCancel(QStringLiteral("确认"), QStringLiteral("是否保存修改？"));
}
