/*
 * Picks the pixels a compression reads, finds resized pictures by size, and works out bitmap file
 * sizes from headers alone. SourceFor makes the sRGB picture when grayscale output first needs it
 * and hands out the stored one afterwards. The other functions change nothing.
 */
#include "document/image_entry.h"

#include "document/resize_job.h"
#include "image/dib.h"

#include <cstdlib>
#include <new>

ImageEntry::ImageEntry() = default;

// Defined here, where CDib is complete, because unique_ptr must see the whole class to delete
// m_pOutImage.
ImageEntry::~ImageEntry() = default;

const std::shared_ptr<CDib>& ImageEntry::SourceFor(const JpegParams& params)
{
    if (!params.grayscale || !m_colour.ConvertsPixels() || !m_pSrcImage)
        return m_pSrcImage;
    if (!m_pSrgbImage) {
        auto pSrgb = std::shared_ptr<CDib>(new (std::nothrow) CDib);
        // Nothing is stored on failure, so the next call tries again.
        if (!pSrgb || !pSrgb->CreateFromPackedDib(m_pSrcImage->GetInfo(), m_pSrcImage->GetBits()))
            return m_pSrcImage;
        m_colour.ApplyToBgrRows(pSrgb->GetBits(), pSrgb->GetWidth(), pSrgb->GetHeight(),
                                qsizetype(pSrgb->GetStride()));
        m_pSrgbImage = std::move(pSrgb);
    }
    return m_pSrgbImage;
}

std::shared_ptr<CDib> ImageEntry::FindResized(QSize size) const
{
    for (const auto& [resizedSize, pImage] : m_resized)
        if (resizedSize == size)
            return pImage;
    return nullptr;
}

uint64_t BmpFileSize(const BITMAPINFOHEADER& bih)
{
    // Magnitudes, so that a top-down header (negative height) gives its real size.
    const uint64_t w = uint64_t(std::llabs(int64_t(bih.biWidth)));
    const uint64_t h = uint64_t(std::llabs(int64_t(bih.biHeight)));
    const uint64_t b = bih.biBitCount;
    // Rounded up to whole bytes, then to a multiple of 4: 5 pixels of 24 bits take 15 bytes, so a
    // 16-byte row.
    const uint64_t nRow = ((w * b + 7) / 8 + 3) / 4 * 4;
    const uint64_t nColors = b <= 8 ? uint64_t(1) << b : 0;
    return nRow * h + 4 * nColors + kBitmapFileHeaderSize + sizeof(BITMAPINFOHEADER);
}

DWORD BmpFileSize32(const BITMAPINFOHEADER& bih)
{
    const uint64_t nSize = BmpFileSize(bih);
    return nSize > 0xFFFFFFFFull ? 0 : DWORD(nSize);
}
