#pragma once
// A memory file written by one thread and read by another while it grows: the
// decoder follows the encoder through the same stream. The reader copies
// bytes out under the pipe's lock, so the file may move as it grows.
#include "platform/file.h"

#include <condition_variable>
#include <mutex>

class CMemFile;

class CStreamPipe {
public:
    explicit CStreamPipe(CMemFile& file);
    CStreamPipe(const CStreamPipe&) = delete;
    CStreamPipe& operator=(const CStreamPipe&) = delete;

    // The writer's side: writes go to the end of the memory file.
    CFile& Writer() { return m_writer; }
    // The reader's side, from the start: Read waits until bytes arrive and
    // returns 0 only at the end of a finished stream. Its length is the
    // memory file's once finished and unbounded before.
    CFile& Reader() { return m_reader; }
    // No more bytes will come (whether the writer succeeded or not); wakes the reader.
    void Finish();

private:
    // What both ends share: the pipe, and nothing to open, flush or close.
    class CEnd : public CFile {
    public:
        explicit CEnd(CStreamPipe& pipe) : m_pipe(pipe) {}
        bool Open(const QString&, unsigned, CFileException* = nullptr) override { return false; }
        void Flush() override {}
        void Close() override {}

    protected:
        CStreamPipe& m_pipe;
    };

    class CWriter : public CEnd {
    public:
        using CEnd::CEnd;
        unsigned Read(void*, unsigned) override { return 0; }
        void Write(const void* pBuf, unsigned nCount) override;
        uint64_t Seek(int64_t, SeekPosition) override;
        uint64_t GetLength() const override;
    };

    class CReader : public CEnd {
    public:
        using CEnd::CEnd;
        unsigned Read(void* pBuf, unsigned nCount) override;
        void Write(const void*, unsigned) override { ThrowError(CFileException::accessDenied); }
        uint64_t Seek(int64_t, SeekPosition) override;
        uint64_t GetLength() const override;

    private:
        size_t m_nPosition = 0;
    };

    CMemFile& m_file;
    CWriter m_writer{*this};
    CReader m_reader{*this};
    mutable std::mutex m_mutex;
    std::condition_variable m_grown;
    size_t m_nLength = 0;     // bytes the reader may take
    bool m_bFinished = false;
};
