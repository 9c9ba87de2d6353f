#pragma once
// What every fuzz target shares: message boxes that stay silent, a scratch
// file for the readers that take a path, and a Qt application for the ones
// that need a platform.
#include "platform/message_box.h"

#include <QByteArray>
#include <QGuiApplication>
#include <QFile>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <unistd.h>

inline void QuietMessageBoxes()
{
    static const bool bDone = [] {
        SetMessageBoxHandler([](const QString&, unsigned) { return IDOK; });
        return true;
    }();
    (void)bDone;
}

// A file of this process's own holding the input; the same path every call.
inline QString WriteScratchFile(const uint8_t* pData, size_t nSize, const char* pszExt)
{
    static const QString strDir = [] {
        const QString strShm = QStringLiteral("/dev/shm");
        return QFile::exists(strShm) ? strShm : QStringLiteral("/tmp");
    }();
    const QString strPath =
        QStringLiteral("%1/vlm_fuzz_%2.%3").arg(strDir).arg(getpid()).arg(QLatin1String(pszExt));
    QFile file(strPath);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(reinterpret_cast<const char*>(pData), qint64(nSize));
    return strPath;
}

// A QGuiApplication on the offscreen platform for the whole run; call from
// LLVMFuzzerInitialize, which passes argc and argv.
inline void StartGuiApplication(int* pArgc, char*** pArgv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Qt's image readers warn about every broken input.
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    static QGuiApplication s_app(*pArgc, *pArgv);
}
