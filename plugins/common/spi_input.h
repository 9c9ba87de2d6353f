#pragma once
// The bytes GetPicture decodes: a file read whole from an offset, or a block
// the caller holds in memory.
#include <cstddef>
#include <cstdint>

// Larger inputs are refused rather than read.
constexpr uint64_t kMaxSpiInputBytes = uint64_t(1) << 30;

class CSpiInput {
public:
    CSpiInput();
    ~CSpiInput();
    CSpiInput(const CSpiInput&) = delete;
    CSpiInput& operator=(const CSpiInput&) = delete;

    // GetPicture's buf, len and flag; an SPI_ result.
    int Open(const char* pBuf, long nLen, unsigned nFlag);

    const uint8_t* Data() const { return m_pData; }
    size_t Size() const { return m_nSize; }

private:
    const uint8_t* m_pData;
    size_t m_nSize;
    uint8_t* m_pOwned;  // the file's bytes; null for memory input
};
