#pragma once
// Bitmap data from outside (files, clipboard, plug-ins, scanners) turned into
// the buffer's model: a 40-byte header, N table entries (the three masks for
// BI_BITFIELDS), plain bottom-up rows. Every read stays within the bytes given.
#include "image/dib.h"

struct DibParts {
    HeaderBlock pInfo;
    PixelBlock pixels;
};

// A packed bitmap: header and table in pInfo (nInfoSize bytes); rows at pBits
// (nBitsSize bytes) or, when pBits is null, behind the table inside pInfo.
bool ReadPackedDib(const uint8_t* pInfo, size_t nInfoSize, const uint8_t* pBits, size_t nBitsSize, DibParts& out);

// A whole bitmap file in memory.
bool ReadBmpFile(const uint8_t* pData, size_t nSize, DibParts& out);
