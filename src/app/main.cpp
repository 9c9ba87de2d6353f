#include "app/gui_message_box.h"
#include "app/program_options.h"
#include "app/ui_language.h"
#include "app/vellumine_app.h"
#include "frame/main_frame.h"
#include "platform/session_signals.h"
#include "resources/icons.h"

#include <QApplication>
#include <QTextStream>

#include <vector>

int main(int argc, char* argv[])
{
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    const CommandLine commandLine = ParseCommandLine(arguments);
    // The options show no window, so they need no display.
    if (commandLine.option != ProgramOption::None)
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Qt sees its own options only, so it takes no file name for one.
    std::vector<char*> qtArgv{argv[0]};
    for (const int i : commandLine.qtArguments)
        qtArgv.push_back(argv[i + 1]);
    int nQtArgc = int(qtArgv.size());
    qtArgv.push_back(nullptr);

    QApplication app(nQtArgc, qtArgv.data());
    QApplication::setApplicationDisplayName(QStringLiteral("Vellumine"));
    QApplication::setApplicationVersion(QStringLiteral(VLM_VERSION));
    // Ties the windows to the installed launcher and its icon.
    QApplication::setDesktopFileName(QStringLiteral(VLM_APP_ID));
    QApplication::setWindowIcon(LoadIconResource(IDI_MAINFRAME));

    // Before the options: --help speaks the windows' language.
    InstallUiLanguage(app, ChooseUiLanguage());
    if (commandLine.option != ProgramOption::None) {
        QTextStream out(stdout);
        QTextStream err(stderr);
        return RunProgramOption(commandLine, out, err);
    }

    InstallGuiMessageBox();

    CVellumineApp theApp;
    theApp.SetFrameFactory(&CMainFrame::Make);
    const CSessionSignals sessionEnd([&theApp](int nSignal) { theApp.EndSession(nSignal); });
    theApp.InitInstance(commandLine.files);
    // A session that ended during start-up has no loop to run.
    return theApp.ExitInstance(theApp.IsSessionEnded() ? 0 : QApplication::exec());
}
