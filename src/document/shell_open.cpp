#include "document/shell_open.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

namespace {

// The file strName names; a bare name is looked up as the shell would, in the
// program folders. Does not exist when nothing is found.
QFileInfo findTarget(const QString& strName)
{
    const QString strPath = QDir::fromNativeSeparators(strName);
    QFileInfo info(strPath);
    if (!info.exists() && !strPath.contains(QLatin1Char('/'))) {
        const QString strFound = QStandardPaths::findExecutable(strPath);
        if (!strFound.isEmpty())
            info.setFile(strFound);
    }
    return info;
}

// A binary or a script, told by its first bytes: without its execute bit it is
// a program that cannot run, not a document for the desktop to open.
bool looksLikeProgram(const QFileInfo& info)
{
    QFile file(info.absoluteFilePath());
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray head = file.read(4);
    return head.startsWith("#!") || head == "\x7f" "ELF";
}

}  // namespace

ShellOpenResult ShellOpen(const QString& strCommand, const QStringList& arguments)
{
    const QString strTrimmed = strCommand.trimmed();
    // A path as browsing or a drop stores it, spaces and all, is taken whole;
    // anything else is a program followed by its own arguments.
    QStringList words{strTrimmed};
    QFileInfo info = findTarget(strTrimmed);
    if (!info.exists()) {
        words = QProcess::splitCommand(strTrimmed);
        if (words.isEmpty())
            return ShellOpenResult::Failed;
        info = findTarget(words.first());
    }
    if (info.isFile() && info.isExecutable())
        return QProcess::startDetached(info.absoluteFilePath(), words.mid(1) + arguments) ? ShellOpenResult::Started
                                                                                           : ShellOpenResult::Failed;
    if (info.isFile() && looksLikeProgram(info))
        return ShellOpenResult::NotExecutable;
    if (info.exists())
        return QDesktopServices::openUrl(QUrl::fromLocalFile(info.absoluteFilePath())) ? ShellOpenResult::Started
                                                                                       : ShellOpenResult::Failed;
    // An address such as https://example.org/ or mailto:.
    const QUrl url(strTrimmed, QUrl::StrictMode);
    if (url.isValid() && url.scheme().size() > 1)
        return QDesktopServices::openUrl(url) ? ShellOpenResult::Started : ShellOpenResult::Failed;
    return ShellOpenResult::Failed;
}
