#include "Seam.h"

#include "TextTrim.h"

#include <QDir>

#include <cstdio>

namespace {
ConsoleSeam g_console;
Seam* g_seam = &g_console;
} // namespace

Seam& Seam::Current() {
    return *g_seam;
}

void Seam::Install(Seam* seam) {
    g_seam = seam ? seam : &g_console;
}

void Seam::ShowDocument(const QString& path) {
    if (!OpenDocument(path))
        Message(MsgKind::Info, QStringLiteral("提示"),
                QStringLiteral("这台电脑上没有可以打开这个文件的程序，请用相应的程序打开：\n%1")
                    .arg(QDir::toNativeSeparators(path)));
}

void ConsoleSeam::Message(MsgKind, const QString& caption, const QString& text) {
    std::fprintf(stderr, "%s: %s\n", caption.toUtf8().constData(),
                 WithoutControls(text).toUtf8().constData());
}

bool ConsoleSeam::Ask(const QString& caption, const QString& text, Answer) {
    Message(MsgKind::Info, caption, text);
    return false;
}

QString ConsoleSeam::OpenFileName(const QString&, const QString&) {
    return {};
}

QString ConsoleSeam::SaveFileName(const QString&, const QString&, const QString&, const QString&) {
    return {};
}
