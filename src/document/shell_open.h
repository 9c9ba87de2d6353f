#pragma once
// Starting a tool's command as the desktop would: a program runs detached with
// its arguments split as a shell splits quoted words, but never through a
// shell; a document, folder or address opens with the desktop's handler.
#include <QString>

// False when nothing could be started; the caller tells the user.
bool ShellOpen(const QString& strCommand, const QString& strParameters);
