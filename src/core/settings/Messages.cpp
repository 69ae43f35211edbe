#include "Messages.h"

void ShowInfo(const QString& text) {
    Seam::Current().Message(Seam::MsgKind::Info, QStringLiteral("信息"), text);
}

void ShowWarning(const QString& text) {
    Seam::Current().Message(Seam::MsgKind::Warning, QStringLiteral("警告"), text);
}

bool AskYesNo(const QString& text, Answer defaultAnswer) {
    return Seam::Current().Ask(QStringLiteral("确认"), text, defaultAnswer);
}

Seam::Choice AskSaveChanges() {
    return Seam::Current().AskYesNoCancel(QStringLiteral("确认"), QStringLiteral("是否保存修改？"));
}
