/*
 * Works out a picture's size as a bitmap file from its header alone.
 */
#include "document/image_entry.h"

#include "image/dib.h"

#include <cstdlib>

ImageEntry::ImageEntry() = default;

// Defined here because deleting the owned CDib objects needs their complete type.
ImageEntry::~ImageEntry() = default;

uint64_t BmpFileSize(const BITMAPINFOHEADER& bih)
{
    // Magnitudes, so that a top-down header (negative height) gives its real size.
    const uint64_t w = uint64_t(std::llabs(int64_t(bih.biWidth)));
    const uint64_t h = uint64_t(std::llabs(int64_t(bih.biHeight)));
    const uint64_t b = bih.biBitCount;
    // Rows are padded to four bytes: 5 pixels of 24 bits need 15 bytes and take 16.
    const uint64_t nRow = ((w * b + 7) / 8 + 3) / 4 * 4;
    const uint64_t nColors = b <= 8 ? uint64_t(1) << b : 0;
    return nRow * h + 4 * nColors + kBitmapFileHeaderSize + sizeof(BITMAPINFOHEADER);
}

DWORD BmpFileSize32(const BITMAPINFOHEADER& bih)
{
    const uint64_t nSize = BmpFileSize(bih);
    return nSize > 0xFFFFFFFFull ? 0 : DWORD(nSize);
}
