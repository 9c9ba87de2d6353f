/*
 * Reads, writes and seeks through one owned Qt device and turns its errors into CFileException.
 * Open makes a QFile, while AttachDevice takes a device made elsewhere; both close the held one
 * first and keep the new one until Close or DetachDevice. Read, Write, Seek and GetLength raise
 * invalidFile without a device, whereas Flush and Close then do nothing. Open reports a failed
 * opening by its return value, not by throwing.
 */
#include "platform/file.h"

#include <QFile>

CFileException::CFileException(Cause cause, const QString& strFileName, const QString& strOsText)
    : m_cause(cause), m_strFileName(strFileName), m_strOsText(strOsText)
{
    // fileNotFound with "a.bmp" and no system text gives "file error 2: a.bmp".
    m_what = "file error " + std::to_string(int(cause));
    if (!strFileName.isEmpty())
        m_what += ": " + strFileName.toStdString();
    if (!strOsText.isEmpty())
        m_what += " (" + strOsText.toStdString() + ")";
}

static CFileException::Cause causeOf(QFileDevice::FileError error)
{
    switch (error) {
    case QFileDevice::NoError: return CFileException::none;
    case QFileDevice::ReadError:
    case QFileDevice::FatalError: return CFileException::hardIO;
    case QFileDevice::WriteError: return CFileException::diskFull;
    case QFileDevice::OpenError: return CFileException::fileNotFound;
    case QFileDevice::PermissionsError: return CFileException::accessDenied;
    case QFileDevice::PositionError: return CFileException::badSeek;
    case QFileDevice::ResizeError: return CFileException::diskFull;
    default: return CFileException::genericException;
    }
}

CFile::CFile() = default;
CFile::~CFile() = default;

bool CFile::Open(const QString& strPath, unsigned nOpenFlags, CFileException* pError)
{
    Close();
    auto file = std::make_unique<QFile>(strPath);
    QIODevice::OpenMode mode;
    // The two low bits choose the access: 0x1001 & 3 is 1, so modeCreate | modeWrite opens
    // write-only.
    switch (nOpenFlags & 3) {
    case modeRead: mode = QIODevice::ReadOnly; break;
    case modeWrite: mode = QIODevice::WriteOnly; break;
    default: mode = QIODevice::ReadWrite; break;
    }
    // ReadWrite contains the WriteOnly bit, so either writing mode without modeCreate fails on an
    // absent file instead of creating it.
    if (nOpenFlags & modeCreate)
        mode |= QIODevice::Truncate;
    else if (mode & QIODevice::WriteOnly)
        mode |= QIODevice::ExistingOnly;
    if (!file->open(mode | QIODevice::Unbuffered)) {
        if (pError)
            *pError = CFileException(causeOf(file->error()), strPath, file->errorString());
        return false;
    }
    m_strFileName = strPath;
    m_pDevice = std::move(file);
    return true;
}

void CFile::AttachDevice(std::unique_ptr<QFileDevice> pDevice, const QString& strPath)
{
    Close();
    m_strFileName = strPath;
    m_pDevice = std::move(pDevice);
}

std::unique_ptr<QFileDevice> CFile::DetachDevice()
{
    return std::move(m_pDevice);
}

CFileException CFile::ErrorOf(const QFileDevice& device, const QString& strPath)
{
    return CFileException(causeOf(device.error()), strPath, device.errorString());
}

void CFile::ThrowError(CFileException::Cause cause) const
{
    throw CFileException(cause, m_strFileName, m_pDevice ? m_pDevice->errorString() : QString());
}

unsigned CFile::Read(void* pBuf, unsigned nCount)
{
    if (!m_pDevice)
        ThrowError(CFileException::invalidFile);
    // A count below nCount, or 0 at the end, is a normal result; only a negative one raises.
    const qint64 n = m_pDevice->read(static_cast<char*>(pBuf), nCount);
    if (n < 0)
        ThrowError(CFileException::hardIO);
    return unsigned(n);
}

void CFile::Write(const void* pBuf, unsigned nCount)
{
    if (!m_pDevice)
        ThrowError(CFileException::invalidFile);
    // A short write is a failure even when the device names no error; diskFull then replaces none.
    if (m_pDevice->write(static_cast<const char*>(pBuf), nCount) != qint64(nCount))
        ThrowError(causeOf(m_pDevice->error()) == CFileException::none ? CFileException::diskFull
                                                                        : causeOf(m_pDevice->error()));
}

void CFile::Flush()
{
    if (m_pDevice && !m_pDevice->flush())
        ThrowError(causeOf(m_pDevice->error()));
}

void CFile::Close()
{
    if (!m_pDevice)
        return;
    m_pDevice->close();
    // Error and text are copied before reset destroys the device. The throw comes last, so the
    // object is already closed and a second Close returns at once.
    const auto error = m_pDevice->error();
    const QString strOsText = m_pDevice->errorString();
    m_pDevice.reset();
    if (error != QFileDevice::NoError)
        throw CFileException(causeOf(error), m_strFileName, strOsText);
}

uint64_t CFile::Seek(int64_t lOff, SeekPosition nFrom)
{
    if (!m_pDevice)
        ThrowError(CFileException::invalidFile);
    int64_t base = 0;
    if (nFrom == current)
        base = m_pDevice->pos();
    else if (nFrom == end)
        base = m_pDevice->size();
    // In a 100-byte file, Seek(-10, end) gives 90, while Seek(-101, end) gives -1 and raises
    // badSeek without moving the device.
    const int64_t pos = base + lOff;
    if (pos < 0 || !m_pDevice->seek(pos))
        ThrowError(CFileException::badSeek);
    return uint64_t(pos);
}

uint64_t CFile::GetLength() const
{
    if (!m_pDevice)
        ThrowError(CFileException::invalidFile);
    return uint64_t(m_pDevice->size());
}
