/*
 * Builds a bitmap in two separate blocks, one for header and colour table, one for pixel rows, and
 * passes them on as raw handles. Create allocates both or neither and refuses while m_pInfo is
 * set. Decoders then write through Row and ColorTable, ClearPadding tidies the row ends, and
 * Release gives the blocks away. Until then the destructor owns them.
 */
#include "packed_dib.h"

#include <cstdlib>
#include <cstring>

#ifdef _WIN32
#  define WIN32_LEAN_AND_MEAN
#  include <windows.h>
#endif

namespace {

// Hosts on Windows expect local-memory handles; elsewhere malloc blocks.
void* allocBlock(size_t nBytes)
{
#ifdef _WIN32
    return LocalAlloc(LMEM_FIXED, nBytes);
#else
    return std::malloc(nBytes);
#endif
}

void freeBlock(void* p)
{
#ifdef _WIN32
    if (p)
        LocalFree(p);
#else
    std::free(p);
#endif
}

}  // namespace

CPackedDib::CPackedDib()
    : m_pInfo(nullptr)
    , m_pBits(nullptr)
    , m_nStride(0)
    , m_nWidth(0)
    , m_nHeight(0)
{
}

CPackedDib::~CPackedDib()
{
    freeBlock(m_pInfo);
    freeBlock(m_pBits);
}

bool CPackedDib::Create(uint32_t nWidth, uint32_t nHeight, int nBitCount)
{
    if (m_pInfo || nWidth == 0 || nHeight == 0 || (nBitCount != 8 && nBitCount != 24))
        return false;
    if (nWidth > kMaxSpiSide || nHeight > kMaxSpiSide)
        return false;
    // Rounds up to a multiple of 4: 5 pixels at 24 bits take 15 bytes, 15 + 3 = 18, masked to 16.
    // The 64-bit type keeps the size check below from wrapping.
    const uint64_t nStride = (uint64_t(nWidth) * unsigned(nBitCount) / 8 + 3) & ~uint64_t(3);
    if (nStride * nHeight > kMaxSpiImageBytes)
        return false;
    const unsigned nEntries = nBitCount == 8 ? 256 : 0;
    const size_t nInfoSize = sizeof(BITMAPINFOHEADER) + nEntries * sizeof(RGBQUAD);

    auto* pInfo = static_cast<BITMAPINFOHEADER*>(allocBlock(nInfoSize));
    auto* pBits = static_cast<uint8_t*>(allocBlock(size_t(nStride * nHeight)));
    // freeBlock accepts null, so one branch serves either allocation failing.
    if (!pInfo || !pBits) {
        freeBlock(pInfo);
        freeBlock(pBits);
        return false;
    }
    std::memset(pInfo, 0, nInfoSize);
    pInfo->biSize = sizeof(BITMAPINFOHEADER);
    pInfo->biWidth = LONG(nWidth);
    pInfo->biHeight = LONG(nHeight);
    pInfo->biPlanes = 1;
    pInfo->biBitCount = WORD(nBitCount);
    pInfo->biCompression = BI_RGB;
    pInfo->biSizeImage = DWORD(nStride * nHeight);
    pInfo->biXPelsPerMeter = 2835;  // 72 dpi
    pInfo->biYPelsPerMeter = 2835;
    m_pInfo = pInfo;
    m_pBits = pBits;
    m_nStride = size_t(nStride);
    m_nWidth = nWidth;
    m_nHeight = nHeight;
    return true;
}

void CPackedDib::ClearPadding()
{
    const size_t nUsed = size_t(m_nWidth) * (m_pInfo ? m_pInfo->biBitCount / 8u : 0u);
    for (uint32_t y = 0; y < m_nHeight; ++y)
        std::memset(Row(y) + nUsed, 0, m_nStride - nUsed);
}

RGBQUAD* CPackedDib::ColorTable() const
{
    return m_pInfo && m_pInfo->biBitCount <= 8 ? reinterpret_cast<RGBQUAD*>(m_pInfo + 1) : nullptr;
}

uint8_t* CPackedDib::Row(uint32_t y) const
{
    // Rows lie bottom up: with height 3, row 0 starts 2 strides in.
    return m_pBits + m_nStride * (m_nHeight - 1 - y);
}

void CPackedDib::Release(SPI_HANDLE* pHBInfo, SPI_HANDLE* pHBm)
{
    *pHBInfo = m_pInfo;
    *pHBm = m_pBits;
    // Without this the destructor would free blocks the host now owns.
    m_pInfo = nullptr;
    m_pBits = nullptr;
}
