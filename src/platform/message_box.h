#pragma once
// Message boxes from anywhere in the program, the core included. The core only
// calls VlmMessageBox; the program installs a handler that shows a real box
// (on the user-interface thread), tests install one that records.
#include <QString>

#include <functional>

enum : unsigned {
    MB_OK = 0x0,
    MB_OKCANCEL = 0x1,
    MB_YESNOCANCEL = 0x3,
    MB_YESNO = 0x4,
    MB_TYPEMASK = 0xF,
    MB_ICONHAND = 0x10,
    MB_ICONQUESTION = 0x20,
    MB_ICONEXCLAMATION = 0x30,
    MB_ICONINFORMATION = 0x40,
    MB_ICONMASK = 0xF0,
};

enum : int { IDOK = 1, IDCANCEL = 2, IDYES = 6, IDNO = 7 };

// Answers IDOK, IDCANCEL, IDYES or IDNO. May be called from any thread.
using MessageBoxHandler = std::function<int(const QString& strText, unsigned nType)>;

int VlmMessageBox(const QString& strText, unsigned nType = MB_OK | MB_ICONEXCLAMATION);
int VlmMessageBox(unsigned nStringId, unsigned nType = MB_OK | MB_ICONEXCLAMATION);

// Returns the previous handler. An empty handler restores the default, which
// writes the text to the standard error stream and answers as a dismissed box would.
MessageBoxHandler SetMessageBoxHandler(MessageBoxHandler handler);

// The default handler: the text goes to the standard error stream.
int ConsoleMessageBox(const QString& strText, unsigned nType);

// How many boxes this thread has shown: lets a caller tell whether a step
// below it already told the user why it failed.
unsigned VlmMessageCount();

// The memory message ("ﾒﾓﾘが不足しています。").
void ReportOutOfMemory();
