#pragma once

#include <QString>
#include <functional>

struct DbSettings;

// Choosing the database the program works on (数据库设置).
namespace DbSetup {
// Connects to the shared database of those settings and says what it found: the server,
// and whether the program's tables are there, the database is empty, or it belongs to
// something else. AppError when no connection can be made.
QString probe(const DbSettings& settings);
// The settings become config.ini's and the data module opens on them; when that fails,
// the previous settings stay and the previous database is opened again (AppError with
// the reason). The caller has let go of everything that held the old connection;
// `reopen` opens the data module again on the current settings.
void switchTo(const DbSettings& settings, const std::function<void()>& reopen);
} // namespace DbSetup
