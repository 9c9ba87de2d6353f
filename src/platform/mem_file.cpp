/*
 * Implements a file over a single heap buffer. Write makes room through GrowFile before it copies,
 * while Read and Seek work on the shared position without changing the buffer.
 */
#include "platform/mem_file.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

// GrowFile divides by the step, so a step of 0 becomes 1024.
CMemFile::CMemFile(unsigned nGrowBytes) : m_nGrowBytes(nGrowBytes ? nGrowBytes : 1024) {}

CMemFile::~CMemFile()
{
    std::free(m_lpBuffer);
}

uint8_t* CMemFile::Realloc(uint8_t* lpMem, size_t nBytes)
{
    return static_cast<uint8_t*>(std::realloc(lpMem, nBytes));
}

void CMemFile::GrowFile(size_t nNewLen)
{
    if (nNewLen <= m_nBufferSize)
        return;
    // Rounds up to whole steps: with a step of 1024, a length of 1025 gives 2048.
    const size_t nNewBufferSize = (nNewLen + m_nGrowBytes - 1) / m_nGrowBytes * m_nGrowBytes;
    // Kept in a local first, because a failed realloc leaves the old block valid and m_lpBuffer
    // must still own it.
    uint8_t* lpNew = Realloc(m_lpBuffer, nNewBufferSize);
    if (!lpNew)
        ThrowError(CFileException::diskFull);
    m_lpBuffer = lpNew;
    m_nBufferSize = nNewBufferSize;
}

unsigned CMemFile::Read(void* pBuf, unsigned nCount)
{
    // Seek may leave the position past the end; this test also keeps the subtraction below from
    // wrapping.
    if (m_nPosition >= m_nFileSize)
        return 0;
    const size_t n = std::min<size_t>(nCount, m_nFileSize - m_nPosition);
    std::memcpy(pBuf, m_lpBuffer + m_nPosition, n);
    m_nPosition += n;
    return unsigned(n);
}

void CMemFile::Write(const void* pBuf, unsigned nCount)
{
    if (nCount == 0)
        return;
    const size_t nEnd = m_nPosition + nCount;
    GrowFile(nEnd);
    std::memcpy(m_lpBuffer + m_nPosition, pBuf, nCount);
    m_nPosition = nEnd;
    if (m_nPosition > m_nFileSize)
        m_nFileSize = m_nPosition;
}

void CMemFile::Close()
{
    std::free(m_lpBuffer);
    m_lpBuffer = nullptr;
    m_nBufferSize = m_nFileSize = m_nPosition = 0;
}

uint64_t CMemFile::Seek(int64_t lOff, SeekPosition nFrom)
{
    int64_t base = 0;
    if (nFrom == current)
        base = int64_t(m_nPosition);
    else if (nFrom == end)
        base = int64_t(m_nFileSize);
    const int64_t pos = base + lOff;
    if (pos < 0)
        ThrowError(CFileException::badSeek);
    m_nPosition = size_t(pos);
    return uint64_t(pos);
}
