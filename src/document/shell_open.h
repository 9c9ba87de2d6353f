#pragma once
// Starting a tool's command as the desktop would: a program runs detached with
// its own arguments split as a shell splits quoted words, but never through a
// shell; a document, folder or address opens with the desktop's handler.
#include <QString>
#include <QStringList>

enum class ShellOpenResult { Started, Failed, NotExecutable };

// arguments follow the command's own, each one argument as it is, never split
// again; a document or address gets none of them. NotExecutable: the command
// is a program or script that lacks its execute permission.
ShellOpenResult ShellOpen(const QString& strCommand, const QStringList& arguments);
