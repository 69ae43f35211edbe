#pragma once

#include "IniDoc.h"
#include "Seam.h"

#include <QString>
#include <QVariant>

// Shared helpers of every window: settings files in the data directory and the three
// message boxes.

// A missing file or key gives def; never fails.
QString ReadIniStr(const QString& fileName, const QString& section, const QString& key, const QString& def);
// Creates the file, section or key when missing. Throws AppError ("设置没有保存…", with
// "Unable to write to %s" after it) when the file cannot be written.
void WriteIniStr(const QString& fileName, const QString& section, const QString& key, const QString& value);
// A whole settings file of the data directory, for many keys at once; missing gives empty.
IniDoc ReadIniFile(const QString& fileName);
// Replaces the file at once (never half-written). Throws AppError as WriteIniStr.
void WriteIniFile(const QString& fileName, const IniDoc& doc);

void ShowInfo(const QString& text);
void ShowWarning(const QString& text);
bool AskYesNo(const QString& text, Answer defaultAnswer = Answer::Yes);

template <typename T>
T IIF(bool condition, const T& whenTrue, const T& whenFalse)
{
    return condition ? whenTrue : whenFalse;
}
