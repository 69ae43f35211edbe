#pragma once

#include "Seam.h"

#include <QString>

// The three message boxes of every window and command, through the seam: a window shows
// them, the command line writes them, a test answers them.
void showInfo(const QString& text);
void showWarning(const QString& text);
bool askYesNo(const QString& text, Answer defaultAnswer = Answer::Yes);
// "是否保存修改？" before a window with unsaved changes closes.
Seam::Choice askSaveChanges();
