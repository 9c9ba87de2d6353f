#pragma once
// The picture a plug-in hands to its host: a BITMAPINFO block (40-byte header,
// full colour table) and a block of rows, bottom row first, each padded to a
// multiple of 4 bytes. Both are handles the host frees.
#include "platform/win_types.h"
#include "sources/susie_api.h"

#include <cstddef>
#include <cstdint>

// The largest picture handed over: rows the host can hold (its pixel blocks
// stop below 4 GiB), with sides far past JPEG's, so that the host, not the
// plug-in, tells the user such a picture is too large. Larger ones are
// refused before anything is allocated.
constexpr uint32_t kMaxSpiSide = uint32_t(1) << 20;
constexpr uint64_t kMaxSpiImageBytes = 0xFFFFFFFF;

class CPackedDib {
public:
    CPackedDib();
    ~CPackedDib();  // frees whatever was not handed over
    CPackedDib(const CPackedDib&) = delete;
    CPackedDib& operator=(const CPackedDib&) = delete;

    // An image of 8 bits (with a zeroed 256-entry table) or 24 bits per pixel;
    // false for a size of 0, beyond the limits above, or no memory. The rows
    // are uninitialised.
    bool Create(uint32_t nWidth, uint32_t nHeight, int nBitCount);
    // Zeroes the bytes behind each row's last pixel, which decoders leave alone.
    void ClearPadding();

    RGBQUAD* ColorTable() const;
    // Row y counted from the top of the picture.
    uint8_t* Row(uint32_t y) const;
    uint8_t* Bits() const { return m_pBits; }
    size_t Stride() const { return m_nStride; }
    size_t ImageSize() const { return m_nStride * m_nHeight; }
    uint32_t Width() const { return m_nWidth; }
    uint32_t Height() const { return m_nHeight; }

    // Gives both blocks to the caller.
    void Release(SPI_HANDLE* pHBInfo, SPI_HANDLE* pHBm);

private:
    BITMAPINFOHEADER* m_pInfo;
    uint8_t* m_pBits;
    size_t m_nStride;
    uint32_t m_nWidth;
    uint32_t m_nHeight;
};

// A colour channel with straight alpha laid over white.
inline uint8_t OverWhite(unsigned nValue, unsigned nAlpha)
{
    return uint8_t((nValue * nAlpha + 255 * (255 - nAlpha) + 127) / 255);
}

// The same for a premultiplied channel; broken data (value above alpha) stays white.
inline uint8_t PremultipliedOverWhite(unsigned nValue, unsigned nAlpha)
{
    const unsigned n = nValue + 255 - nAlpha;
    return uint8_t(n > 255 ? 255 : n);
}
