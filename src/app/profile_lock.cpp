/*
 * Locks the folder of an INI file by opening it and waiting in flock until other holders are done;
 * closing the descriptor unlocks it.
 */
#include "app/profile_lock.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

CProfileLock::CProfileLock(const QString& strIniPath)
{
    const QString strFolder = QFileInfo(strIniPath).absolutePath();
    if (!QDir().mkpath(strFolder))
        return;
    m_fd = ::open(QFile::encodeName(strFolder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (m_fd < 0)
        return;
    // A signal can interrupt the wait, which then starts again; any other error gives up unlocked.
    while (::flock(m_fd, LOCK_EX) != 0) {
        if (errno != EINTR) {
            ::close(m_fd);
            m_fd = -1;
            return;
        }
    }
}

CProfileLock::~CProfileLock()
{
    if (m_fd >= 0)
        ::close(m_fd);
}
