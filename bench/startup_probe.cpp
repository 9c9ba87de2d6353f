// vellmn-startup-probe FILE: starts the program as vellmn does, with FILE on
// its command line and settings of its own, and prints the monotonic clock
// (nanoseconds) at the main window's first paint ("paint N") and at the
// compressed view's first paint of the file's result ("result N"), then quits.
// vellmn-startup-probe --decode FILE: only decodes the file with the library
// ("result N"), as the least any viewer does.
#include "app/gui_message_box.h"
#include "app/profile_section.h"
#include "app/ui_language.h"
#include "app/vellumine_app.h"
#include "codec/jpeg_codec.h"
#include "document/vellumine_doc.h"
#include "frame/main_frame.h"
#include "frame/quad_splitter.h"
#include "image/dib.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QEvent>
#include <QFile>
#include <QTemporaryDir>

#include <chrono>
#include <cstdio>

namespace {

void printNow(const char* pszWhat)
{
    const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(
        std::chrono::steady_clock::now().time_since_epoch());
    std::printf("%s %lld\n", pszWhat, static_cast<long long>(ns.count()));
    std::fflush(stdout);
}

// Notes the first paint of any widget of the main window, and the first
// paint of the compressed view once the result is there.
class CPaintWatch : public QObject {
public:
    explicit CPaintWatch(CVellumineApp& app) : m_app(app) {}

protected:
    bool eventFilter(QObject* pWatched, QEvent* pEvent) override
    {
        auto* pWidget = qobject_cast<QWidget*>(pWatched);
        QWidget* pMain = m_app.GetMainWnd();
        if (pEvent->type() != QEvent::Paint || !pWidget || !pMain || pWidget->window() != pMain)
            return false;
        if (!m_bPainted) {
            m_bPainted = true;
            printNow("paint");
        }
        auto* pFrame = qobject_cast<CMainFrame*>(pMain);
        auto* pView = pFrame ? qobject_cast<QAbstractScrollArea*>(pFrame->GetSplitter()->GetMainView(1)) : nullptr;
        if (pView && pWidget == pView->viewport() && m_app.GetDocument()->GetOutputImage()) {
            printNow("result");
            QCoreApplication::exit(0);
        }
        return false;
    }

private:
    CVellumineApp& m_app;
    bool m_bPainted = false;
};

}  // namespace

int main(int argc, char* argv[])
{
    if (argc == 3 && QByteArray(argv[1]) == "--decode") {
        CDib dib;
        CJpegCodec codec;
        codec.SetImage(&dib);
        if (!codec.LoadFile(QString::fromLocal8Bit(argv[2])))
            return 1;
        printNow("result");
        return 0;
    }
    if (argc != 2)
        return 2;
    QApplication app(argc, argv);
    InstallUiLanguage(app, EUiLanguage::Japanese);
    InstallGuiMessageBox();
    QTemporaryDir dir;
    QFile ini(dir.filePath(QStringLiteral("vellmn.ini")));
    if (!dir.isValid() || !ini.open(QIODevice::WriteOnly) || ini.write("[Window]\nPosition=0,0\nSize=1600,1000\n") < 0)
        return 1;
    ini.close();
    SetIniPathOverride(ini.fileName());

    CVellumineApp theApp;
    theApp.SetFrameFactory(&CMainFrame::Make);
    CPaintWatch watch(theApp);
    app.installEventFilter(&watch);
    theApp.InitInstance({QString::fromLocal8Bit(argv[1])});
    return theApp.ExitInstance(QApplication::exec());
}
