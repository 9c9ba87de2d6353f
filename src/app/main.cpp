#include "app/gui_message_box.h"
#include "app/program_options.h"
#include "app/vellumine_app.h"
#include "frame/main_frame.h"
#include "platform/session_signals.h"
#include "resources/icons.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTextStream>
#include <QTranslator>


int main(int argc, char* argv[])
{
    // The options show no window, so they need no display.
    if (argc > 1 && ParseProgramOption({QString::fromLocal8Bit(argv[1])}) != ProgramOption::None)
        qputenv("QT_QPA_PLATFORM", "offscreen");

    QApplication app(argc, argv);
    QApplication::setApplicationDisplayName(QStringLiteral("Vellumine"));
    QApplication::setApplicationVersion(QStringLiteral(VLM_VERSION));
    // Ties the windows to the installed launcher and its icon.
    QApplication::setDesktopFileName(QStringLiteral(VLM_APP_ID));
    QApplication::setWindowIcon(LoadIconResource(IDI_MAINFRAME));

    const QStringList arguments = QApplication::arguments().mid(1);
    if (const ProgramOption option = ParseProgramOption(arguments); option != ProgramOption::None) {
        QTextStream out(stdout);
        return RunProgramOption(option, arguments, out);
    }

    // Standard buttons and file dialogs in Japanese, when Qt's translation is installed.
    QTranslator qtTranslator;
    if (qtTranslator.load(QLocale(QLocale::Japanese), QStringLiteral("qtbase"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(&qtTranslator);
    InstallGuiMessageBox();

    CVellumineApp theApp;
    theApp.SetFrameFactory(&CMainFrame::Make);
    const CSessionSignals sessionEnd([&theApp](int nSignal) { theApp.EndSession(nSignal); });
    theApp.InitInstance(arguments);
    // A session that ended during start-up has no loop to run.
    return theApp.ExitInstance(theApp.IsSessionEnded() ? 0 : QApplication::exec());
}
