/*
 * Keeps one process-wide seam pointer, starting at a console seam that lives as long as the
 * program, and current() answers through it.
 */
#include "Seam.h"

#include "TextTrim.h"

#include <QDir>

#include <cstdio>

namespace {
ConsoleSeam g_console;
Seam* g_seam = &g_console;
} // namespace

Seam& Seam::current() {
    return *g_seam;
}

void Seam::install(Seam* seam) {
    // Passing nullptr returns to the console seam, so current() never dereferences null.
    g_seam = seam ? seam : &g_console;
}

void Seam::showDocument(const QString& path) {
    if (!openDocument(path))
        message(MsgKind::Info, QStringLiteral("提示"),
                QStringLiteral("这台电脑上没有可以打开这个文件的程序，请用相应的程序打开：\n%1")
                    .arg(QDir::toNativeSeparators(path)));
}

void ConsoleSeam::message(MsgKind, const QString& caption, const QString& text) {
    std::fprintf(stderr, "%s: %s\n", caption.toUtf8().constData(),
                 withoutControls(text).toUtf8().constData());
}

bool ConsoleSeam::ask(const QString& caption, const QString& text, Answer) {
    message(MsgKind::Info, caption, text);
    // Prints the question and answers false whatever the default, so a command never confirms
    // anything.
    return false;
}

QString ConsoleSeam::openFileName(const QString&, const QString&) {
    // An empty name reads as a cancelled dialog.
    return {};
}

QString ConsoleSeam::saveFileName(const QString&, const QString&, const QString&, const QString&) {
    return {};
}
