#pragma once
// Files as the codec and the document see them: Read returns what it got, Write
// and the rest raise CFileException on failure.
#include <QString>

#include <cstdint>
#include <exception>
#include <memory>
#include <string>

class QFileDevice;

class CFileException : public std::exception {
public:
    enum Cause {
        none,
        genericException,
        fileNotFound,
        badPath,
        tooManyOpenFiles,
        accessDenied,
        invalidFile,
        removeCurrentDir,
        directoryFull,
        badSeek,
        hardIO,
        sharingViolation,
        lockViolation,
        diskFull,
        endOfFile,
    };

    explicit CFileException(Cause cause = genericException, const QString& strFileName = {},
                            const QString& strOsText = {});
    const char* what() const noexcept override { return m_what.c_str(); }

    Cause m_cause;
    QString m_strFileName;
    QString m_strOsText;  // what the system said, when it said anything

private:
    std::string m_what;
};

class CFile {
public:
    enum OpenFlags : unsigned {
        modeRead = 0x0000,
        modeWrite = 0x0001,
        modeReadWrite = 0x0002,
        modeCreate = 0x1000,
    };
    enum SeekPosition { begin = 0, current = 1, end = 2 };

    CFile();
    virtual ~CFile();
    CFile(const CFile&) = delete;
    CFile& operator=(const CFile&) = delete;

    // False (with the reason in *pError when given) if the file cannot be opened.
    virtual bool Open(const QString& strPath, unsigned nOpenFlags, CFileException* pError = nullptr);
    virtual unsigned Read(void* pBuf, unsigned nCount);
    virtual void Write(const void* pBuf, unsigned nCount);
    virtual void Flush();
    virtual void Close();
    virtual uint64_t Seek(int64_t lOff, SeekPosition nFrom);
    virtual uint64_t GetLength() const;
    void SeekToBegin() { Seek(0, begin); }
    QString GetFilePath() const { return m_strFileName; }

protected:
    [[noreturn]] void ThrowError(CFileException::Cause cause) const;
    // For files that open a device of their own kind (CSaveFile).
    void AttachDevice(std::unique_ptr<QFileDevice> pDevice, const QString& strPath);
    std::unique_ptr<QFileDevice> DetachDevice();
    // The device's last error as a file error.
    static CFileException ErrorOf(const QFileDevice& device, const QString& strPath);

    QString m_strFileName;

private:
    std::unique_ptr<QFileDevice> m_pDevice;
};
