#pragma once
// The options a user of a Linux program expects, given as the first argument:
// --help, --version and --check [files...]. Any other first argument is a
// file to open, as before.
#include <QStringList>

class QTextStream;

enum class ProgramOption { None, Help, Version, Check };

// arguments: those after the program name.
ProgramOption ParseProgramOption(const QStringList& arguments);

// Runs the option and returns the exit status. --check starts the program
// without a window, with the user's settings, and reports where it finds its
// settings, help page and plug-ins, then opens each file named after it:
// 0 when the help page and the plug-ins are there and every file opened.
// Nothing is written to the settings file.
int RunProgramOption(ProgramOption option, const QStringList& arguments, QTextStream& out);
