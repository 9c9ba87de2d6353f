// PNG import: every colour type and depth. Sixteen-bit samples are scaled to
// eight, transparency is laid over white; palette and gray pictures stay 8-bit
// with a table, the others become 24-bit.
#include "common/packed_dib.h"
#include "common/spi_format.h"

#include <png.h>

#include <cstdlib>
#include <cstring>

namespace {

const uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

// Deflate turns one byte into at most 1032: a file too short to hold its rows
// at that ratio claims a size its data cannot fill, and is refused before the
// picture is allocated.
constexpr uint64_t kMaxDeflateRatio = 1032;

bool isPngHead(const uint8_t* pHead, size_t nSize)
{
    return nSize >= sizeof kSignature && std::memcmp(pHead, kSignature, sizeof kSignature) == 0;
}

struct MemoryReader {
    const uint8_t* pData;
    size_t nSize;
    size_t nPos;
};

void readData(png_structp png, png_bytep pOut, size_t nBytes)
{
    auto* pReader = static_cast<MemoryReader*>(png_get_io_ptr(png));
    if (nBytes > pReader->nSize - pReader->nPos)
        png_error(png, "truncated");
    std::memcpy(pOut, pReader->pData + pReader->nPos, nBytes);
    pReader->nPos += nBytes;
}

[[noreturn]] void onError(png_structp png, png_const_charp)
{
    png_longjmp(png, 1);
}

void onWarning(png_structp, png_const_charp) {}

// Everything the reading function touches lives here, in its caller's frame:
// a longjmp out of the library leaves nothing behind it to destroy.
struct PngJob {
    png_structp png = nullptr;
    png_infop info = nullptr;
    MemoryReader reader{};
    CPackedDib* pDib = nullptr;
    uint8_t* pAlphaRows = nullptr;  // rows with alpha, before they are laid over white
    int nResult = SPI_BROKEN_DATA;
};

void setTable(PngJob& job, bool bPalette)
{
    RGBQUAD* pTable = job.pDib->ColorTable();
    if (!bPalette) {
        for (unsigned i = 0; i < 256; ++i)
            pTable[i] = RGBQUAD{uint8_t(i), uint8_t(i), uint8_t(i), 0};
        return;
    }
    png_colorp pPalette = nullptr;
    int nColors = 0;
    png_get_PLTE(job.png, job.info, &pPalette, &nColors);
    png_bytep pAlpha = nullptr;
    int nAlpha = 0;
    if (png_get_valid(job.png, job.info, PNG_INFO_tRNS))
        png_get_tRNS(job.png, job.info, &pAlpha, &nAlpha, nullptr);
    // Indices past the palette stay black.
    for (int i = 0; i < nColors && i < 256; ++i) {
        const unsigned a = i < nAlpha ? pAlpha[i] : 255;
        pTable[i] = RGBQUAD{OverWhite(pPalette[i].blue, a), OverWhite(pPalette[i].green, a),
                            OverWhite(pPalette[i].red, a), 0};
    }
}

// Alpha rows (gray + alpha, or BGRA) laid over white into the picture.
void flattenAlpha(PngJob& job, size_t nRowBytes, int nChannels)
{
    CPackedDib& dib = *job.pDib;
    for (uint32_t y = 0; y < dib.Height(); ++y) {
        const uint8_t* pSrc = job.pAlphaRows + nRowBytes * y;
        uint8_t* pDest = dib.Row(y);
        for (uint32_t x = 0; x < dib.Width(); ++x, pSrc += nChannels) {
            const unsigned a = pSrc[nChannels - 1];
            for (int c = 0; c < nChannels - 1; ++c)
                *pDest++ = OverWhite(pSrc[c], a);
        }
    }
}

int readPng(PngJob& job)
{
    if (setjmp(png_jmpbuf(job.png)))
        return job.nResult;
    png_structp png = job.png;
    png_infop info = job.info;
    png_set_read_fn(png, &job.reader, readData);
    // No chunk's data, nor what a compressed one inflates to, may take more
    // than the whole file: libpng would otherwise allocate what a header
    // declares before it finds the bytes missing.
    png_set_chunk_malloc_max(png, job.reader.nSize > 0 ? job.reader.nSize : 1);
    png_set_user_limits(png, kMaxSpiSide, kMaxSpiSide);
    // Nothing but the picture is read: the other chunks are skipped unstored.
    static const png_byte kSkipped[] = "bKGD\0cHRM\0eXIf\0gAMA\0hIST\0iCCP\0iTXt\0oFFs\0pCAL\0pHYs\0"
                                       "sBIT\0sCAL\0sPLT\0sRGB\0tEXt\0tIME\0zTXt";
    png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, kSkipped, int(sizeof kSkipped / 5));
    png_read_info(png, info);

    png_uint_32 nWidth = 0, nHeight = 0;
    int nDepth = 0, nColorType = 0;
    png_get_IHDR(png, info, &nWidth, &nHeight, &nDepth, &nColorType, nullptr, nullptr, nullptr);
    const bool bPalette = nColorType == PNG_COLOR_TYPE_PALETTE;
    const bool bGray = (nColorType & PNG_COLOR_MASK_COLOR) == 0;
    // Each row is stored behind a filter byte.
    const uint64_t nStoredBytes = (uint64_t(png_get_rowbytes(png, info)) + 1) * nHeight;
    if (nStoredBytes / kMaxDeflateRatio > job.reader.nSize)
        return job.nResult;

    png_set_scale_16(png);
    if (bPalette)
        png_set_packing(png);  // one index per byte; tRNS goes into the table
    else if (png_get_valid(png, info, PNG_INFO_tRNS))
        png_set_tRNS_to_alpha(png);
    if (bGray)
        png_set_expand_gray_1_2_4_to_8(png);
    else
        png_set_bgr(png);
    const int nPasses = png_set_interlace_handling(png);
    png_read_update_info(png, info);

    const int nChannels = png_get_channels(png, info);
    const size_t nRowBytes = png_get_rowbytes(png, info);
    const bool bAlpha = nChannels == 2 || nChannels == 4;
    if (png_get_bit_depth(png, info) != 8 || nRowBytes != size_t(nWidth) * unsigned(nChannels))
        return job.nResult;
    if (!job.pDib->Create(nWidth, nHeight, bPalette || bGray ? 8 : 24)) {
        job.nResult = SPI_NO_MEMORY;
        return job.nResult;
    }
    if (bPalette || bGray)
        setTable(job, bPalette);

    if (bAlpha) {
        // Both sides are bounded, so the product fits.
        job.pAlphaRows = static_cast<uint8_t*>(std::malloc(nRowBytes * nHeight));
        if (!job.pAlphaRows) {
            job.nResult = SPI_NO_MEMORY;
            return job.nResult;
        }
    }
    // Each pass of an interlaced picture adds its pixels to the same rows.
    for (int nPass = 0; nPass < nPasses; ++nPass)
        for (png_uint_32 y = 0; y < nHeight; ++y)
            png_read_row(png, bAlpha ? job.pAlphaRows + nRowBytes * y : job.pDib->Row(y), nullptr);
    // The chunks behind the image data are not needed: a file cut after them still shows.
    if (bAlpha)
        flattenAlpha(job, nRowBytes, nChannels);
    return SPI_SUCCESS;
}

int decodePng(const uint8_t* pData, size_t nSize, CPackedDib& dib)
{
    PngJob job;
    job.reader = MemoryReader{pData, nSize, 0};
    job.pDib = &dib;
    job.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, onError, onWarning);
    if (!job.png)
        return SPI_NO_MEMORY;
    job.info = png_create_info_struct(job.png);
    const int nResult = job.info ? readPng(job) : SPI_NO_MEMORY;
    png_destroy_read_struct(&job.png, &job.info, nullptr);
    std::free(job.pAlphaRows);
    return nResult;
}

}  // namespace

const SpiFormat g_spiFormat = {
    "Vellumine PNG import",
    "*.png",
    "PNG",
    isPngHead,
    decodePng,
};
