#include "document/shell_open.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

bool ShellOpen(const QString& strCommand, const QString& strParameters)
{
    const QString strTarget = QDir::fromNativeSeparators(strCommand.trimmed());
    if (strTarget.isEmpty())
        return false;
    QFileInfo info(strTarget);
    // A bare name is looked up as the shell would: in the program folders.
    if (!info.exists() && !strTarget.contains(QLatin1Char('/'))) {
        const QString strFound = QStandardPaths::findExecutable(strTarget);
        if (!strFound.isEmpty())
            info.setFile(strFound);
    }
    if (info.isFile() && info.isExecutable())
        return QProcess::startDetached(info.absoluteFilePath(), QProcess::splitCommand(strParameters));
    if (info.exists())
        return QDesktopServices::openUrl(QUrl::fromLocalFile(info.absoluteFilePath()));
    // An address such as https://example.org/ or mailto:.
    const QUrl url(strCommand.trimmed(), QUrl::StrictMode);
    if (url.isValid() && url.scheme().size() > 1)
        return QDesktopServices::openUrl(url);
    return false;
}
