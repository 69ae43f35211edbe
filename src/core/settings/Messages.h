#pragma once

#include "Seam.h"

#include <QString>

// The three message boxes of every window and command, through the seam: a window shows
// them, the command line writes them, a test answers them.
void ShowInfo(const QString& text);
void ShowWarning(const QString& text);
bool AskYesNo(const QString& text, Answer defaultAnswer = Answer::Yes);
// "是否保存修改？" before a window with unsaved changes closes.
Seam::Choice AskSaveChanges();
