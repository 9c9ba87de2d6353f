// TIFF import: the first image of the file, in any layout the library's RGBA
// reader understands (RGB, gray, palette, 16-bit samples, CMYK, YCbCr),
// transparency laid over white, as a 24-bit picture.
#include "common/packed_dib.h"
#include "common/spi_format.h"

#include <tiffio.h>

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

// The raster is bottom-up (ORIENTATION_BOTLEFT) and premultiplied.
void copyRaster(const uint32_t* pRaster, CPackedDib& dib)
{
    const uint32_t nWidth = dib.Width();
    for (uint32_t nRow = 0; nRow < dib.Height(); ++nRow) {
        const uint32_t* pSrc = pRaster + size_t(nWidth) * nRow;
        uint8_t* pDest = dib.Bits() + dib.Stride() * nRow;
        for (uint32_t x = 0; x < nWidth; ++x) {
            const uint32_t v = pSrc[x];
            const unsigned a = TIFFGetA(v);
            *pDest++ = PremultipliedOverWhite(TIFFGetB(v), a);
            *pDest++ = PremultipliedOverWhite(TIFFGetG(v), a);
            *pDest++ = PremultipliedOverWhite(TIFFGetR(v), a);
        }
    }
}

int readTiff(TIFF* pTiff, CPackedDib& dib)
{
    uint32_t nWidth = 0;
    uint32_t nHeight = 0;
    if (!TIFFGetField(pTiff, TIFFTAG_IMAGEWIDTH, &nWidth) || !TIFFGetField(pTiff, TIFFTAG_IMAGELENGTH, &nHeight))
        return SPI_BROKEN_DATA;
    char szMessage[1024];
    if (!TIFFRGBAImageOK(pTiff, szMessage))
        return SPI_NOT_SUPPORTED;
    if (!dib.Create(nWidth, nHeight, 24))
        return SPI_NO_MEMORY;
    // Create has bounded width x height.
    auto* pRaster = static_cast<uint32_t*>(std::malloc(size_t(nWidth) * nHeight * sizeof(uint32_t)));
    if (!pRaster)
        return SPI_NO_MEMORY;
    const int bRead = TIFFReadRGBAImageOriented(pTiff, nWidth, nHeight, pRaster, ORIENTATION_BOTLEFT, 1);
    if (bRead)
        copyRaster(pRaster, dib);
    std::free(pRaster);
    return bRead ? SPI_SUCCESS : SPI_BROKEN_DATA;
}

int decodeTiff(const uint8_t* pData, size_t nSize, CPackedDib& dib)
{
    TIFFOpenOptions* pOptions = TIFFOpenOptionsAlloc();
    if (!pOptions)
        return SPI_NO_MEMORY;
    TIFFOpenOptionsSetErrorHandlerExtR(pOptions, quiet, nullptr);
    TIFFOpenOptionsSetWarningHandlerExtR(pOptions, quiet, nullptr);
    // No single allocation of the library beyond what a picture at our limit needs.
    TIFFOpenOptionsSetMaxSingleMemAlloc(pOptions, tmsize_t(kMaxSpiPixels * 4));
    MemoryStream stream{pData, nSize, 0};
    // "m": the stream is read through readProc, never mapped.
    TIFF* pTiff = TIFFClientOpenExt("", "rm", &stream, readProc, writeProc, seekProc, closeProc, sizeProc, mapProc,
                                    unmapProc, pOptions);
    TIFFOpenOptionsFree(pOptions);
    if (!pTiff)
        return SPI_BROKEN_DATA;
    const int nResult = readTiff(pTiff, dib);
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
