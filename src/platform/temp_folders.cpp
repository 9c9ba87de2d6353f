/*
 * Names temporary folders after the process that makes them, and later uses that id to remove the
 * ones whose process has ended. A folder goes only after passing the name pattern, the type and
 * owner check and the process probe. Where the platform is not Unix, the sweep does nothing and
 * returns 0.
 */
#include "platform/temp_folders.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRegularExpression>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <climits>
#include <csignal>
#include <sys/stat.h>
#include <unistd.h>
#endif

QString PrivateTempTemplate(const QString& strParent)
{
    return strParent + QStringLiteral("/vellmn-%1-XXXXXX").arg(QCoreApplication::applicationPid());
}

int RemoveStaleTempFolders(const QString& strParent)
{
    int nRemoved = 0;
#ifdef Q_OS_UNIX
    static const QRegularExpression ours(QStringLiteral("^vellmn-([1-9][0-9]{0,9})-[A-Za-z0-9]{6}$"));
    const QStringList names = QDir(strParent).entryList({QStringLiteral("vellmn-*")},
                                                        QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot);
    for (const QString& strName : names) {
        const QRegularExpressionMatch match = ours.match(strName);
        const qint64 nPid = match.hasMatch() ? match.captured(1).toLongLong() : 0;
        // Ten digits can exceed an int: 9999999999 would be cut to some other id by the cast
        // below. An id of 0 would make kill address the caller's own process group.
        if (nPid <= 0 || nPid > INT_MAX || nPid == QCoreApplication::applicationPid())
            continue;
        const QString strPath = strParent + QLatin1Char('/') + strName;
        // Not through a link, and only this user's own.
        struct stat st {};
        if (lstat(QFile::encodeName(strPath).constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != geteuid())
            continue;
        // EPERM too means the process lives.
        if (kill(pid_t(nPid), 0) == 0 || errno != ESRCH)
            continue;
        // A folder that could only be emptied in part is not counted.
        nRemoved += QDir(strPath).removeRecursively() ? 1 : 0;
    }
#else
    Q_UNUSED(strParent);
#endif
    return nRemoved;
}
