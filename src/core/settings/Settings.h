#pragma once

#include "IniDoc.h"

#include <QString>
#include <QVariant>

// The settings files of the data directory (config.ini, users.ini, ...), read and written
// whole or key by key. Settings of the program are declared in Options.h.

// A missing file or key gives def; never fails.
QString readIniStr(const QString& fileName, const QString& section, const QString& key, const QString& def);
// Creates the file, section or key when missing. Throws AppError ("设置没有保存…", with
// "Unable to write to %s" after it) when the file cannot be written.
void writeIniStr(const QString& fileName, const QString& section, const QString& key, const QString& value);
// A whole settings file of the data directory, for many keys at once; missing gives empty.
IniDoc readIniFile(const QString& fileName);
// Replaces the file at once (never half-written). Throws AppError as WriteIniStr. A file
// that is there but cannot be read, or that is read-only, is never replaced: what it holds
// is the user's.
void writeIniFile(const QString& fileName, const IniDoc& doc);
// Throws AppError ("无法读取 …") when the settings file is there but cannot be read: the
// program must not run on defaults in place of what it says (another database, the print
// service's allow list and token).
void requireReadable(const QString& fileName);
