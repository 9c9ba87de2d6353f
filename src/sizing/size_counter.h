#pragma once
// A file that keeps nothing and counts what is written to it: the length a
// stream would have, without the memory to hold it.
#include "codec/jpeg_params.h"
#include "metadata/metadata_markers.h"
#include "platform/file.h"

#include <atomic>
#include <cstdint>

class CDib;

class CSizeCounter : public CFile {
public:
    CSizeCounter() = default;

    bool Open(const QString&, unsigned, CFileException* = nullptr) override { return false; }
    unsigned Read(void*, unsigned) override { return 0; }
    void Write(const void*, unsigned nCount) override { m_nLength += nCount; }
    void Flush() override {}
    void Close() override {}
    uint64_t Seek(int64_t, SeekPosition) override { return m_nLength; }
    uint64_t GetLength() const override { return m_nLength; }

private:
    uint64_t m_nLength = 0;
};

// The length of the stream that compressing the picture with encoding writes,
// through the same codec as the jobs and saving; 0 when it fails or when
// *pCancel turns true first.
uint64_t CompressedSize(CDib& source, const JpegEncoding& encoding, const std::atomic<bool>* pCancel = nullptr,
                        const std::vector<JpegMarker>* pMarkers = nullptr);
