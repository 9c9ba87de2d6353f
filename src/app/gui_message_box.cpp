/*
 * Shows a message box described by type bits and returns the pressed button as an ID. The
 * installed handler runs the box on the application's thread; a call from another thread waits
 * there for the answer.
 */
#include "app/gui_message_box.h"

#include "platform/message_box.h"

#include <QApplication>
#include <QMessageBox>
#include <QThread>

static int showBox(const QString& strText, unsigned nType)
{
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    // Icon and button set are separate fields of nType; a value without a case keeps the default,
    // no icon or a lone OK.
    switch (nType & MB_ICONMASK) {
    case MB_ICONHAND: icon = QMessageBox::Critical; break;
    case MB_ICONQUESTION: icon = QMessageBox::Question; break;
    case MB_ICONEXCLAMATION: icon = QMessageBox::Warning; break;
    case MB_ICONINFORMATION: icon = QMessageBox::Information; break;
    }
    QMessageBox::StandardButtons buttons = QMessageBox::Ok;
    switch (nType & MB_TYPEMASK) {
    case MB_OKCANCEL: buttons = QMessageBox::Ok | QMessageBox::Cancel; break;
    case MB_YESNOCANCEL: buttons = QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel; break;
    case MB_YESNO: buttons = QMessageBox::Yes | QMessageBox::No; break;
    }
    QMessageBox box(icon, QApplication::applicationDisplayName(), strText, buttons, QApplication::activeWindow());
    switch (box.exec()) {
    case QMessageBox::Ok: return IDOK;
    case QMessageBox::Yes: return IDYES;
    case QMessageBox::No: return IDNO;
    default: return IDCANCEL;
    }
}

void InstallGuiMessageBox()
{
    SetMessageBoxHandler([](const QString& strText, unsigned nType) {
        auto* pApp = qobject_cast<QApplication*>(QCoreApplication::instance());
        // Without a QApplication no widget can be shown, so the console version answers.
        if (!pApp)
            return ConsoleMessageBox(strText, nType);
        if (QThread::currentThread() == pApp->thread())
            return showBox(strText, nType);
        int nAnswer = IDCANCEL;
        // The caller blocks until the box closes, which keeps the captured references alive. On
        // the application's own thread this would deadlock, hence the direct call above.
        QMetaObject::invokeMethod(pApp, [&] { nAnswer = showBox(strText, nType); }, Qt::BlockingQueuedConnection);
        return nAnswer;
    });
}
