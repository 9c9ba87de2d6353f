#pragma once
// Bitmap data from outside (files, clipboard, plug-ins, scanners) turned into
// the buffer's model: a 40-byte header, N table entries (the three masks for
// BI_BITFIELDS), plain bottom-up rows. Every read stays within the bytes given;
// what does not fit, or lies about itself, is refused.
#include "image/dib.h"

class QFile;

struct DibParts {
    HeaderBlock pInfo;
    PixelBlock pixels;
};

// A packed bitmap: header and table in pInfo (nInfoSize bytes); rows at pBits
// (nBitsSize bytes) or, when pBits is null, behind the table inside pInfo.
// Headers of 12, 40 and more bytes, short tables (biClrUsed), masks, RLE and
// top-down rows are read; the whole declared table must be present.
bool ReadPackedDib(const uint8_t* pInfo, size_t nInfoSize, const uint8_t* pBits, size_t nBitsSize, DibParts& out);

// A whole bitmap file in memory. The table is what lies between the header and
// bfOffBits, up to its declared length; missing entries are black.
bool ReadBmpFile(const uint8_t* pData, size_t nSize, DibParts& out);
// The same from an open file, read in place: plain rows go straight into the
// pixel block.
bool ReadBmpFile(QFile& file, DibParts& out);
