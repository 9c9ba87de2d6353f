/*
 * Lets one thread append to a memory file while another reads it, with m_nLength marking how far
 * the reader may go. The writer and Finish change the shared state under the mutex and then
 * notify; the reader sleeps until there are bytes past its position or the stream is finished.
 * Finish is needed after a failed write too, or a reader at the end waits forever.
 */
#include "platform/stream_pipe.h"

#include "platform/mem_file.h"

#include <algorithm>
#include <cstring>
#include <limits>

CStreamPipe::CStreamPipe(CMemFile& file) : m_file(file)
{
    // Bytes already in the file are readable at once, and the writer appends after them.
    m_file.Seek(0, CFile::end);
    m_nLength = size_t(m_file.GetLength());
}

void CStreamPipe::Finish()
{
    {
        std::lock_guard lock(m_mutex);
        m_bFinished = true;
    }
    m_grown.notify_all();
}

void CStreamPipe::CWriter::Write(const void* pBuf, unsigned nCount)
{
    {
        std::lock_guard lock(m_pipe.m_mutex);
        m_pipe.m_file.Write(pBuf, nCount);  // may move the memory: the reader only copies under this lock
        m_pipe.m_nLength = size_t(m_pipe.m_file.GetLength());
    }
    m_pipe.m_grown.notify_all();
}

uint64_t CStreamPipe::CWriter::Seek(int64_t lOff, SeekPosition nFrom)
{
    // Only where it already is: the reader may have taken what lies behind.
    if (lOff != 0 || nFrom == begin)
        ThrowError(CFileException::badSeek);
    return GetLength();
}

uint64_t CStreamPipe::CWriter::GetLength() const
{
    std::lock_guard lock(m_pipe.m_mutex);
    return m_pipe.m_nLength;
}

unsigned CStreamPipe::CReader::Read(void* pBuf, unsigned nCount)
{
    // Must come before the wait, which could block for bytes nobody asked for.
    if (nCount == 0)
        return 0;
    std::unique_lock lock(m_pipe.m_mutex);
    m_pipe.m_grown.wait(lock, [this] { return m_pipe.m_nLength > m_nPosition || m_pipe.m_bFinished; });
    // The inner min keeps the subtraction from wrapping after a seek past the end: position 500 in
    // a finished stream of 300 gives 300 - 300 = 0.
    const size_t n = std::min<size_t>(nCount, m_pipe.m_nLength - std::min(m_nPosition, m_pipe.m_nLength));
    if (n > 0)
        std::memcpy(pBuf, m_pipe.m_file.GetBuffer() + m_nPosition, n);
    m_nPosition += n;
    return unsigned(n);
}

uint64_t CStreamPipe::CReader::Seek(int64_t lOff, SeekPosition nFrom)
{
    int64_t base = 0;
    if (nFrom == current)
        base = int64_t(m_nPosition);
    else if (nFrom == end)
        ThrowError(CFileException::badSeek);  // the end is not known until the writer finishes
    if (base + lOff < 0)
        ThrowError(CFileException::badSeek);
    // May lie beyond what is written so far; the next Read then waits for the writer to pass it.
    m_nPosition = size_t(base + lOff);
    return m_nPosition;
}

uint64_t CStreamPipe::CReader::GetLength() const
{
    // Unknown until the encoder has finished.
    std::lock_guard lock(m_pipe.m_mutex);
    return m_pipe.m_bFinished ? m_pipe.m_nLength : std::numeric_limits<uint64_t>::max();
}
