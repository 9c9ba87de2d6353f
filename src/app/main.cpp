#include "app/gui_message_box.h"
#include "app/vellumine_app.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QMainWindow>
#include <QTranslator>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationDisplayName(QStringLiteral("Vellumine"));
    // Standard buttons and file dialogs in Japanese, when Qt's translation is installed.
    QTranslator qtTranslator;
    if (qtTranslator.load(QLocale(QLocale::Japanese), QStringLiteral("qtbase"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(&qtTranslator);
    InstallGuiMessageBox();

    CVellumineApp theApp;
    theApp.SetFrameFactory([](CVellumineApp&, CVellumineDoc&) {
        auto pWindow = std::make_unique<QMainWindow>();
        pWindow->resize(800, 600);
        return std::unique_ptr<QWidget>(std::move(pWindow));
    });
    theApp.InitInstance(QApplication::arguments().mid(1));
    return theApp.ExitInstance(QApplication::exec());
}
