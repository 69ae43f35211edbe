#pragma once

#include <QStringList>

// What the desktop program and the command line share before their first statement:
// the data directory, the data module on "DB.db", on a first start the sample
// template, and the waybill numbers of programs that ended without giving them back.
// Throws AppError with a message for the user.
namespace Startup {
enum class Access { ReadWrite, ReadOnlyAllowed };
// With ReadWrite a store that cannot be written is refused with the reason; with
// ReadOnlyAllowed it is opened for reading (commands that only read still work).
// Takes "--data-dir DIR" and "--database URL" out of args.
void openDataStore(QStringList* args, Access access = Access::ReadWrite);
// The desktop program's start: as OpenDataStore, but a shared database that wants a
// password asks for it (kept for this run only), and one that cannot be reached offers
// this computer's own database for this run. False: the user gave up (told why).
bool openDesktopStore(const QStringList& args);
// What the opening found that the user must check (prints a killed program may not have
// sent whole, journals that could not be read); empty when nothing. Told once: taking it
// clears it.
QString takeNotice();
// The arguments without the global options (to tell the command).
QStringList withoutGlobalOptions(QStringList args);
void closeDataStore();
// The data module opened again on the same data directory (another database was chosen).
void reopenDataStore();
// The program speaks Chinese whatever the machine's locale: the platform's own dialogs
// (files, colours, printing) by their translation, sizes and dates by the locale.
void installChineseUi();
// Before the application object exists: the system locale Qt's dialogs use becomes Chinese.
void prepareChineseLocale();
// A warning as a command prints it: the program's own as they are; those of Qt and its
// drivers (English) after a Chinese word, in parentheses, without control characters.
QString consoleText(const QString& message);
// Commands print every warning so.
void installConsoleMessages();
} // namespace Startup
