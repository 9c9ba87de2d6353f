// GIF import: the first frame on the logical screen, interlaced or not, as a
// 24-bit picture. The transparent index and whatever the frame leaves
// uncovered are white.
#include "common/packed_dib.h"
#include "common/spi_format.h"

#include <gif_lib.h>

#include <cstdlib>
#include <cstring>

namespace {

bool isGifHead(const uint8_t* pHead, size_t nSize)
{
    return nSize >= 6 && (std::memcmp(pHead, "GIF87a", 6) == 0 || std::memcmp(pHead, "GIF89a", 6) == 0);
}

struct MemoryReader {
    const uint8_t* pData;
    size_t nSize;
    size_t nPos;
};

int readData(GifFileType* pGif, GifByteType* pOut, int nBytes)
{
    auto* r = static_cast<MemoryReader*>(pGif->UserData);
    if (nBytes <= 0)
        return 0;
    const size_t nTake = size_t(nBytes) < r->nSize - r->nPos ? size_t(nBytes) : r->nSize - r->nPos;
    std::memcpy(pOut, r->pData + r->nPos, nTake);
    r->nPos += nTake;
    return int(nTake);
}

// Skips extensions up to the first image descriptor, noting the transparent
// index its graphic control block names (-1 for none).
bool findFirstFrame(GifFileType* pGif, int& nTransparent)
{
    nTransparent = NO_TRANSPARENT_COLOR;
    for (;;) {
        GifRecordType type;
        if (DGifGetRecordType(pGif, &type) != GIF_OK)
            return false;
        if (type == IMAGE_DESC_RECORD_TYPE)
            return DGifGetImageDesc(pGif) == GIF_OK;
        if (type != EXTENSION_RECORD_TYPE)
            return false;
        int nCode = 0;
        GifByteType* pExt = nullptr;
        if (DGifGetExtension(pGif, &nCode, &pExt) != GIF_OK)
            return false;
        if (nCode == GRAPHICS_EXT_FUNC_CODE && pExt && pExt[0] >= 4) {
            GraphicsControlBlock gcb;
            if (DGifExtensionToGCB(pExt[0], pExt + 1, &gcb) == GIF_OK)
                nTransparent = gcb.TransparentColor;
        }
        while (pExt) {
            if (DGifGetExtensionNext(pGif, &pExt) != GIF_OK)
                return false;
        }
    }
}

// An LZW code stands for at most 4096 pixels and takes at least a few bits: a
// frame larger than 4096 pixels a byte of the file cannot be in it. The canvas
// beyond the frame is white that no data pays for, so it may add at most 16
// megapixels. Both are checked before the canvas is allocated and painted.
constexpr uint64_t kMaxLzwPixelsPerByte = 4096;
constexpr uint64_t kMaxBlankPixels = uint64_t(1) << 24;

// Reads the frame's rows into the white canvas. Indices past the colour map are black.
int readFrame(GifFileType* pGif, int nTransparent, size_t nFileSize, CPackedDib& dib)
{
    const GifImageDesc& desc = pGif->Image;
    const ColorMapObject* pMap = desc.ColorMap ? desc.ColorMap : pGif->SColorMap;
    if (!pMap || !pMap->Colors || desc.Width <= 0 || desc.Height <= 0 || desc.Left < 0 || desc.Top < 0)
        return SPI_BROKEN_DATA;
    // A frame reaching past the logical screen widens the canvas.
    const uint32_t nWidth = uint32_t(desc.Left + desc.Width > pGif->SWidth ? desc.Left + desc.Width : pGif->SWidth);
    const uint32_t nHeight = uint32_t(desc.Top + desc.Height > pGif->SHeight ? desc.Top + desc.Height : pGif->SHeight);
    const uint64_t nFramePixels = uint64_t(desc.Width) * uint64_t(desc.Height);
    if (nFramePixels / kMaxLzwPixelsPerByte > nFileSize ||
        uint64_t(nWidth) * nHeight - nFramePixels > kMaxBlankPixels)
        return SPI_BROKEN_DATA;
    if (!dib.Create(nWidth, nHeight, 24))
        return SPI_NO_MEMORY;
    std::memset(dib.Bits(), 0xFF, dib.ImageSize());
    auto* pLine = static_cast<GifPixelType*>(std::malloc(size_t(desc.Width)));
    if (!pLine)
        return SPI_NO_MEMORY;

    // Interlaced rows come in four passes: every 8th from 0, every 8th from 4,
    // every 4th from 2, every 2nd from 1.
    static const int kStart[4] = {0, 4, 2, 1};
    static const int kStep[4] = {8, 8, 4, 2};
    const int nPasses = desc.Interlace ? 4 : 1;
    int nResult = SPI_SUCCESS;
    for (int nPass = 0; nPass < nPasses && nResult == SPI_SUCCESS; ++nPass) {
        const int nStart = desc.Interlace ? kStart[nPass] : 0;
        const int nStep = desc.Interlace ? kStep[nPass] : 1;
        for (int y = nStart; y < desc.Height; y += nStep) {
            if (DGifGetLine(pGif, pLine, desc.Width) != GIF_OK) {
                nResult = SPI_BROKEN_DATA;
                break;
            }
            uint8_t* pDest = dib.Row(uint32_t(desc.Top + y)) + size_t(desc.Left) * 3;
            for (int x = 0; x < desc.Width; ++x, pDest += 3) {
                const int nIndex = pLine[x];
                if (nIndex == nTransparent)
                    continue;
                if (nIndex < pMap->ColorCount) {
                    const GifColorType& c = pMap->Colors[nIndex];
                    pDest[0] = c.Blue;
                    pDest[1] = c.Green;
                    pDest[2] = c.Red;
                } else {
                    pDest[0] = pDest[1] = pDest[2] = 0;
                }
            }
        }
    }
    std::free(pLine);
    return nResult;
}

int decodeGif(const uint8_t* pData, size_t nSize, CPackedDib& dib)
{
    MemoryReader reader{pData, nSize, 0};
    int nError = 0;
    GifFileType* pGif = DGifOpen(&reader, readData, &nError);
    if (!pGif)
        return nError == D_GIF_ERR_NOT_ENOUGH_MEM ? SPI_NO_MEMORY : SPI_BROKEN_DATA;
    int nTransparent = NO_TRANSPARENT_COLOR;
    const int nResult = findFirstFrame(pGif, nTransparent) ? readFrame(pGif, nTransparent, nSize, dib) : SPI_BROKEN_DATA;
    DGifCloseFile(pGif, &nError);
    return nResult;
}

}  // namespace

const SpiFormat g_spiFormat = {
    "Vellumine GIF import",
    "*.gif",
    "GIF",
    isGifHead,
    decodeGif,
};
