#pragma once
// What the readers of PNG, WebP and GIF files share: inflating a zlib stream
// under a cap, and taking an EXIF chunk in the form a JPEG carries it.
#include <cstddef>
#include <cstdint>
#include <vector>

// The whole zlib stream at pData inflated, when it ends within the nSize
// bytes and inflates to at most nMax bytes; otherwise false and out empty. The
// output grows as it is made, so a stream claims no memory it does not fill.
bool InflateZlib(const uint8_t* pData, size_t nSize, size_t nMax, std::vector<uint8_t>& out);

// The block when it starts with a TIFF header; some writers put JPEG's
// "Exif\0\0" in front, which is dropped. Empty for anything else.
std::vector<uint8_t> ExifFromChunk(const uint8_t* pData, size_t nSize);
