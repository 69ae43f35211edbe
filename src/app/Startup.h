#pragma once

#include <QStringList>

// What the desktop program and the command line share before their first statement:
// the data directory, the data module DM on "DB.db", and on a first start the sample
// template. Throws AppError with a message for the user.
namespace Startup {
void OpenDataStore(QStringList* args);
void CloseDataStore();
} // namespace Startup
