/*
 * Compares paths by asking the file system first and their text second, and picks the settings
 * directory from the environment.
 */
#include "platform/file_paths.h"

#include <QDir>
#include <QFileInfo>

#include <filesystem>
#include <system_error>

Qt::CaseSensitivity PathCaseSensitivity()
{
#if defined(Q_OS_WIN) || defined(Q_OS_DARWIN)
    return Qt::CaseInsensitive;
#else
    return Qt::CaseSensitive;
#endif
}

bool IsSameFile(const QString& strA, const QString& strB)
{
    if (strA.isEmpty() || strB.isEmpty())
        return false;
    const QFileInfo infoA(strA);
    const QFileInfo infoB(strB);
    if (infoA.exists() && infoB.exists()) {
        // With an error code the comparison does not throw on a file system error, but falls
        // through to the text below.
        std::error_code error;
        const bool bSame =
            std::filesystem::equivalent(infoA.filesystemAbsoluteFilePath(), infoB.filesystemAbsoluteFilePath(), error);
        if (!error)
            return bSame;
    }
    // Cleaning is purely textual: /a/c/../b equals /a/b, and links are not followed.
    return QDir::cleanPath(infoA.absoluteFilePath()).compare(QDir::cleanPath(infoB.absoluteFilePath()),
                                                             PathCaseSensitivity()) == 0;
}

QString UserConfigHome()
{
    const QString strConfig = qEnvironmentVariable("XDG_CONFIG_HOME");
    // A relative value would depend on the working directory.
    if (strConfig.isEmpty() || QDir::isRelativePath(strConfig))
        return QDir::homePath() + QStringLiteral("/.config");
    return strConfig;
}
