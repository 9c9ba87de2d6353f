#pragma once
// The command line as a user of a Linux program expects it: --help (-h),
// --version (-V) and --check anywhere before "--", which ends the options;
// every other argument is a file to open. --batch takes every argument after
// it for itself. Qt's own options (-platform, -style
// and the like) are left to Qt.
#include <QList>
#include <QStringList>

class QTextStream;

enum class ProgramOption { None, Help, Version, Check, Batch, Invalid };

struct CommandLine {
    ProgramOption option = ProgramOption::None;
    QStringList files;       // the files named, in order; for Batch, its arguments
    QList<int> qtArguments;  // the indexes of Qt's options and their values
    QString strInvalid;      // the unknown option, for Invalid
};

// arguments: those after the program name.
CommandLine ParseCommandLine(const QStringList& arguments);

// Runs the option and returns the exit status. --check starts the program
// without a window, with the user's settings, and reports where it finds its
// settings, help page and plug-ins, then opens each file named:
// 0 when the help page and the plug-ins are there and every file opened.
// Nothing is written to the settings file. An unknown option prints the
// usage on err and gives 2.
int RunProgramOption(const CommandLine& commandLine, QTextStream& out, QTextStream& err);
