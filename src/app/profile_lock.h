#pragma once
// Takes turns with other processes writing an INI file: an advisory lock
// (flock) on the folder that holds it, from construction to destruction. The
// file itself is replaced by a rename at every write, so its own inode could
// not carry the lock; the folder's can, and leaves no lock file behind. The
// kernel drops the lock when the process ends, however it ends.
#include <QString>

class CProfileLock {
public:
    // Creates the folder when needed. One that cannot be made or opened is not
    // locked: the write that follows then goes alone, or fails by itself.
    explicit CProfileLock(const QString& strIniPath);
    ~CProfileLock();
    CProfileLock(const CProfileLock&) = delete;
    CProfileLock& operator=(const CProfileLock&) = delete;

private:
    int m_fd = -1;
};
