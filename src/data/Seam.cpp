/*
 * Keeps the process-wide Seam reached through Current(); until Install replaces it, a console
 * version prints messages to stderr, answers every question with false and returns empty file
 * names.
 */
#include "Seam.h"

#include <cstdio>

namespace {
ConsoleSeam g_console;
Seam* g_seam = &g_console;
} // namespace

Seam& Seam::Current() { return *g_seam; }

// Null falls back to the console seam.
void Seam::Install(Seam* seam) { g_seam = seam ? seam : &g_console; }

void ConsoleSeam::Message(MsgKind, const QString& caption, const QString& text)
{
    std::fprintf(stderr, "%s: %s\n", caption.toUtf8().constData(), text.toUtf8().constData());
}

bool ConsoleSeam::Ask(const QString& caption, const QString& text, Answer)
{
    Message(MsgKind::Info, caption, text);
    return false;
}

QString ConsoleSeam::OpenFileName(const QString&, const QString&) { return {}; }

QString ConsoleSeam::SaveFileName(const QString&, const QString&, const QString&, const QString&) { return {}; }
