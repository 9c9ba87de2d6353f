#include "support/sane_test_backend.h"

#include "support/test_support.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTimer>
#include <QWidget>

#include <dlfcn.h>

// SANE's test backend never frees its reading thread's buffers. It is kept
// loaded (below) so that this names it and nothing of ours.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libsane-test.so\n";
}

QString PrepareSaneTestBackend()
{
    static QString s_strRoot;
    if (!s_strRoot.isEmpty())
        return s_strRoot;
    s_strRoot = MakeTempDir();
    QDir().mkpath(s_strRoot + "/sane");
    QDir().mkpath(s_strRoot + "/config");
    qputenv("SANE_CONFIG_DIR", QFile::encodeName(s_strRoot + "/sane"));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(s_strRoot + "/config"));
    // Kept loaded past each sane_exit so that leak reports can name it.
    dlopen(VLM_SANE_BACKEND_DIR "/libsane-test.so.1", RTLD_NOW | RTLD_NODELETE);
    return s_strRoot;
}

QWidget* VisibleWindow(const char* pszName)
{
    for (QWidget* pWidget : QApplication::topLevelWidgets()) {
        if (pWidget->objectName() == QLatin1String(pszName) && pWidget->isVisible())
            return pWidget;
    }
    return nullptr;
}

void WhenShown(QTimer& poll, const char* pszName, std::function<void(QWidget*)> play)
{
    poll.disconnect();
    QObject::connect(&poll, &QTimer::timeout, [&poll, pszName, play] {
        if (QWidget* pWindow = VisibleWindow(pszName)) {
            poll.stop();
            play(pWindow);
        }
    });
    poll.setInterval(10);
    poll.start();
}
