#include "app/gui_message_box.h"
#include "app/vellumine_app.h"
#include "frame/main_frame.h"
#include "resources/icons.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationDisplayName(QStringLiteral("Vellumine"));
    QApplication::setWindowIcon(LoadIconResource(IDI_MAINFRAME));
    // Standard buttons and file dialogs in Japanese, when Qt's translation is installed.
    QTranslator qtTranslator;
    if (qtTranslator.load(QLocale(QLocale::Japanese), QStringLiteral("qtbase"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(&qtTranslator);
    InstallGuiMessageBox();

    CVellumineApp theApp;
    theApp.SetFrameFactory(&CMainFrame::Make);
    theApp.InitInstance(QApplication::arguments().mid(1));
    return theApp.ExitInstance(QApplication::exec());
}
