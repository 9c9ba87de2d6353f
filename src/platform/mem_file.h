#pragma once
#include "platform/file.h"

// A file in memory that grows in steps of m_nGrowBytes. A failure to grow is
// raised as a file error (diskFull), like a full disk.
class CMemFile : public CFile {
public:
    explicit CMemFile(unsigned nGrowBytes = 1024);
    ~CMemFile() override;

    bool Open(const QString&, unsigned, CFileException* = nullptr) override { return false; }
    unsigned Read(void* pBuf, unsigned nCount) override;
    void Write(const void* pBuf, unsigned nCount) override;
    void Flush() override {}
    void Close() override;
    uint64_t Seek(int64_t lOff, SeekPosition nFrom) override;
    uint64_t GetLength() const override { return m_nFileSize; }

    const uint8_t* GetBuffer() const { return m_lpBuffer; }
    // Length and position 0, the memory kept: the next stream written here
    // finds its pages mapped already.
    void Empty() { m_nFileSize = m_nPosition = 0; }

protected:
    // Overridable so that tests can make growth fail.
    virtual uint8_t* Realloc(uint8_t* lpMem, size_t nBytes);

private:
    void GrowFile(size_t nNewLen);

    size_t m_nGrowBytes;
    size_t m_nPosition = 0;
    size_t m_nBufferSize = 0;
    size_t m_nFileSize = 0;
    uint8_t* m_lpBuffer = nullptr;
};
