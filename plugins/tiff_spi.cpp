// TIFF import: the first image of the file, in any layout the library's RGBA
// reader understands (RGB, gray, palette, 16-bit samples, CMYK, YCbCr),
// transparency laid over white, as a 24-bit picture.
#include "common/packed_dib.h"
#include "common/spi_format.h"

#include <tiffio.h>

#include <algorithm>
#include <cstdarg>
#include <cstdlib>
#include <cstring>

namespace {

bool isTiffHead(const uint8_t* pHead, size_t nSize)
{
    if (nSize < 4)
        return false;
    // Classic (42) and big (43) TIFF, in either byte order.
    const bool bIntel = pHead[0] == 'I' && pHead[1] == 'I' && pHead[3] == 0 && (pHead[2] == 42 || pHead[2] == 43);
    const bool bMotorola = pHead[0] == 'M' && pHead[1] == 'M' && pHead[2] == 0 && (pHead[3] == 42 || pHead[3] == 43);
    return bIntel || bMotorola;
}

struct MemoryStream {
    const uint8_t* pData;
    uint64_t nSize;
    uint64_t nPos;
};

tmsize_t readProc(thandle_t h, void* pBuf, tmsize_t nBytes)
{
    auto* s = static_cast<MemoryStream*>(h);
    if (nBytes <= 0 || s->nPos >= s->nSize)
        return 0;
    const uint64_t nTake = uint64_t(nBytes) < s->nSize - s->nPos ? uint64_t(nBytes) : s->nSize - s->nPos;
    std::memcpy(pBuf, s->pData + s->nPos, size_t(nTake));
    s->nPos += nTake;
    return tmsize_t(nTake);
}

tmsize_t writeProc(thandle_t, void*, tmsize_t)
{
    return -1;
}

toff_t seekProc(thandle_t h, toff_t nOffset, int nWhence)
{
    auto* s = static_cast<MemoryStream*>(h);
    uint64_t nBase = 0;
    if (nWhence == SEEK_CUR)
        nBase = s->nPos;
    else if (nWhence == SEEK_END)
        nBase = s->nSize;
    // Offsets are unsigned; a step back arrives wrapped around.
    const uint64_t nPos = nBase + nOffset;
    if (nPos > s->nSize)
        return toff_t(-1);
    s->nPos = nPos;
    return nPos;
}

int closeProc(thandle_t)
{
    return 0;
}

toff_t sizeProc(thandle_t h)
{
    return static_cast<MemoryStream*>(h)->nSize;
}

int mapProc(thandle_t, void**, toff_t*)
{
    return 0;
}

void unmapProc(thandle_t, void*, toff_t) {}

// The library's messages have nowhere to go inside a host.
int quiet(TIFF*, void*, const char*, const char*, va_list)
{
    return 1;
}

// A band of nRows picture rows from nTop down; the library gives it bottom
// row first (ORIENTATION_BOTLEFT) and premultiplied.
void copyBand(const uint32_t* pRaster, uint32_t nTop, uint32_t nRows, CPackedDib& dib)
{
    const uint32_t nWidth = dib.Width();
    for (uint32_t r = 0; r < nRows; ++r) {
        const uint32_t* pSrc = pRaster + size_t(nWidth) * r;
        uint8_t* pDest = dib.Row(nTop + nRows - 1 - r);
        for (uint32_t x = 0; x < nWidth; ++x) {
            const uint32_t v = pSrc[x];
            const unsigned a = TIFFGetA(v);
            *pDest++ = PremultipliedOverWhite(TIFFGetB(v), a);
            *pDest++ = PremultipliedOverWhite(TIFFGetG(v), a);
            *pDest++ = PremultipliedOverWhite(TIFFGetR(v), a);
        }
    }
}

// Rows are decoded a band at a time: the library's 4-byte pixels never take
// more than this, and a file that fails early touches little of the picture.
constexpr size_t kBandPixels = size_t(1) << 22;

// Whether nFileSize bytes can hold the picture the header claims. No coding
// the library reads turns one byte into more than 4096 (deflate 1032, LZW
// about 2730, JPEG far less); fax codings spend at least a bit per row. Each
// byte may also stand for no more than 16384 pixels: a blank fax page of
// 300 dpi still opens, while a few hundred bytes never cost a second of
// decoding. A small allowance covers headers and small pictures.
bool canFill(TIFF* pTiff, uint32_t nWidth, uint32_t nHeight, uint64_t nFileSize)
{
    uint16_t nCompression = COMPRESSION_NONE;
    uint16_t nBits = 1;
    uint16_t nSamples = 1;
    TIFFGetFieldDefaulted(pTiff, TIFFTAG_COMPRESSION, &nCompression);
    TIFFGetFieldDefaulted(pTiff, TIFFTAG_BITSPERSAMPLE, &nBits);
    TIFFGetFieldDefaulted(pTiff, TIFFTAG_SAMPLESPERPIXEL, &nSamples);
    const uint64_t nPixels = uint64_t(nWidth) * nHeight;
    if (nPixels > (uint64_t(1) << 18) + 16384 * nFileSize)
        return false;
    switch (nCompression) {
    case COMPRESSION_CCITTRLE:
    case COMPRESSION_CCITTFAX3:
    case COMPRESSION_CCITTFAX4:
    case COMPRESSION_CCITTRLEW:
        return true;
    default:
        return nPixels * nBits * nSamples / 8 <= (uint64_t(1) << 16) + 4096 * nFileSize;
    }
}

int readTiff(TIFF* pTiff, uint64_t nFileSize, CPackedDib& dib)
{
    char szMessage[1024];
    TIFFRGBAImage image;
    if (!TIFFRGBAImageOK(pTiff, szMessage) || !TIFFRGBAImageBegin(&image, pTiff, 1, szMessage))
        return SPI_NOT_SUPPORTED;
    image.req_orientation = ORIENTATION_BOTLEFT;
    const uint32_t nWidth = image.width;
    const uint32_t nHeight = image.height;
    if (!canFill(pTiff, nWidth, nHeight, nFileSize)) {
        TIFFRGBAImageEnd(&image);
        return SPI_BROKEN_DATA;
    }
    int nResult = SPI_NO_MEMORY;
    const uint32_t nBand = uint32_t(std::max<size_t>(1, std::min<size_t>(nHeight, kBandPixels / std::max(nWidth, 1u))));
    // Create has bounded both sides, so the band fits.
    uint32_t* pRaster = dib.Create(nWidth, nHeight, 24)
                            ? static_cast<uint32_t*>(std::malloc(size_t(nWidth) * nBand * sizeof(uint32_t)))
                            : nullptr;
    if (pRaster) {
        nResult = SPI_SUCCESS;
        for (uint32_t nTop = 0; nTop < nHeight && nResult == SPI_SUCCESS; nTop += nBand) {
            const uint32_t nRows = std::min(nBand, nHeight - nTop);
            image.row_offset = int(nTop);
            image.col_offset = 0;
            if (TIFFRGBAImageGet(&image, pRaster, nWidth, nRows))
                copyBand(pRaster, nTop, nRows, dib);
            else
                nResult = SPI_BROKEN_DATA;
        }
    }
    std::free(pRaster);
    TIFFRGBAImageEnd(&image);
    return nResult;
}

int decodeTiff(const uint8_t* pData, size_t nSize, CPackedDib& dib)
{
    TIFFOpenOptions* pOptions = TIFFOpenOptionsAlloc();
    if (!pOptions)
        return SPI_NO_MEMORY;
    TIFFOpenOptionsSetErrorHandlerExtR(pOptions, quiet, nullptr);
    TIFFOpenOptionsSetWarningHandlerExtR(pOptions, quiet, nullptr);
    // No single allocation of the library beyond the largest block of rows we hand over.
    TIFFOpenOptionsSetMaxSingleMemAlloc(pOptions, tmsize_t(kMaxSpiImageBytes));
    MemoryStream stream{pData, nSize, 0};
    // "m": the stream is read through readProc, never mapped.
    TIFF* pTiff = TIFFClientOpenExt("", "rm", &stream, readProc, writeProc, seekProc, closeProc, sizeProc, mapProc,
                                    unmapProc, pOptions);
    TIFFOpenOptionsFree(pOptions);
    if (!pTiff)
        return SPI_BROKEN_DATA;
    const int nResult = readTiff(pTiff, nSize, dib);
    TIFFClose(pTiff);
    return nResult;
}

}  // namespace

const SpiFormat g_spiFormat = {
    "Vellumine TIFF import",
    "*.tif;*.tiff",
    "TIFF",
    isTiffHead,
    decodeTiff,
};
