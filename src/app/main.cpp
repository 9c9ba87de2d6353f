#include "app/gui_message_box.h"

#include <QApplication>
#include <QMainWindow>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationDisplayName(QStringLiteral("Vellumine"));
    InstallGuiMessageBox();
    QMainWindow window;
    window.resize(800, 600);
    window.show();
    return app.exec();
}
