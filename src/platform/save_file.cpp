/*
 * Puts a QSaveFile behind the CFile interface. Open attaches it as the device, and Commit or Close
 * detaches it again, so a file can be committed once per Open.
 */
#include "platform/save_file.h"

#include <QSaveFile>

CSaveFile::CSaveFile() = default;

CSaveFile::~CSaveFile()
{
    Close();
}

bool CSaveFile::Open(const QString& strPath, unsigned nOpenFlags, CFileException* pError)
{
    Close();
    // Runs after Close, so even a refused mode has already discarded an earlier uncommitted file.
    if ((nOpenFlags & 3) != modeWrite) {
        if (pError)
            *pError = CFileException(CFileException::invalidFile, strPath);
        return false;
    }
    auto pFile = std::make_unique<QSaveFile>(strPath);
    // Unbuffered: a write error surfaces at the Write that caused it.
    if (!pFile->open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        if (pError)
            *pError = ErrorOf(*pFile, strPath);
        return false;
    }
    AttachDevice(std::move(pFile), strPath);
    return true;
}

bool CSaveFile::Commit(CFileException* pError)
{
    // Detaching first leaves this object closed on either outcome, and pDevice destroys the file
    // on return. It is null when nothing is open, as on a second Commit.
    std::unique_ptr<QFileDevice> pDevice = DetachDevice();
    auto* pFile = static_cast<QSaveFile*>(pDevice.get());
    if (!pFile) {
        if (pError)
            *pError = CFileException(CFileException::invalidFile, m_strFileName);
        return false;
    }
    if (pFile->commit())
        return true;
    if (pError)
        *pError = ErrorOf(*pFile, m_strFileName);
    return false;
}

void CSaveFile::Close()
{
    // Never QSaveFile::close, which aborts the program: its destructor
    // removes the temporary file instead.
    DetachDevice().reset();
}
