// WebP import: still pictures, lossy or lossless, and the first frame of an
// animation on its canvas, as 24-bit pictures with transparency laid over white.
#include "common/packed_dib.h"
#include "common/spi_format.h"

#include <webp/decode.h>
#include <webp/demux.h>

#include <cstdlib>
#include <cstring>

namespace {

bool isWebpHead(const uint8_t* pHead, size_t nSize)
{
    return nSize >= 12 && std::memcmp(pHead, "RIFF", 4) == 0 && std::memcmp(pHead + 8, "WEBP", 4) == 0;
}

// Decodes into memory the caller owns; bFlip puts the bottom row first.
bool decodeInto(const uint8_t* pData, size_t nSize, WEBP_CSP_MODE mode, bool bFlip, uint8_t* pOut, size_t nStride,
                size_t nOutSize)
{
    WebPDecoderConfig config;
    if (!WebPInitDecoderConfig(&config))
        return false;
    config.output.colorspace = mode;
    config.output.is_external_memory = 1;
    config.output.u.RGBA.rgba = pOut;
    config.output.u.RGBA.stride = int(nStride);
    config.output.u.RGBA.size = nOutSize;
    config.options.flip = bFlip ? 1 : 0;
    const bool bOk = WebPDecode(pData, nSize, &config) == VP8_STATUS_OK;
    WebPFreeDecBuffer(&config.output);
    return bOk;
}

// A picture of nWidth x nHeight laid over white into the rows from nTop down,
// from column nLeft on.
int decodeOverWhite(const uint8_t* pData, size_t nSize, uint32_t nWidth, uint32_t nHeight, uint32_t nLeft,
                    uint32_t nTop, CPackedDib& dib)
{
    // Premultiplied, so that laying over white is one addition.
    const size_t nStride = size_t(nWidth) * 4;
    auto* pPixels = static_cast<uint8_t*>(std::malloc(nStride * nHeight));
    if (!pPixels)
        return SPI_NO_MEMORY;
    const bool bOk = decodeInto(pData, nSize, MODE_bgrA, false, pPixels, nStride, nStride * nHeight);
    if (bOk) {
        for (uint32_t nRow = 0; nRow < nHeight; ++nRow) {
            const uint8_t* pSrc = pPixels + nStride * nRow;
            uint8_t* pDest = dib.Row(nTop + nRow) + size_t(nLeft) * 3;
            for (uint32_t x = 0; x < nWidth; ++x, pSrc += 4) {
                *pDest++ = PremultipliedOverWhite(pSrc[0], pSrc[3]);
                *pDest++ = PremultipliedOverWhite(pSrc[1], pSrc[3]);
                *pDest++ = PremultipliedOverWhite(pSrc[2], pSrc[3]);
            }
        }
    }
    std::free(pPixels);
    return bOk ? SPI_SUCCESS : SPI_BROKEN_DATA;
}

// Lossy and lossless coding alike spend next to nothing on a uniform area, so
// a few dozen bytes may claim 16384 x 16384 pixels. Beyond 4 megapixels, each
// further 4096 pixels must come with a byte of data, or the picture is refused
// before it is allocated.
constexpr uint64_t kFreePixels = uint64_t(1) << 22;

bool canFill(uint64_t nPixels, size_t nBytes)
{
    return nPixels <= kFreePixels + 4096 * uint64_t(nBytes);
}

// The canvas beyond the first frame is white that no data pays for: at most
// 16 megapixels of it, checked before it is allocated and painted.
constexpr uint64_t kMaxBlankPixels = uint64_t(1) << 24;

// The first frame of an animation over a white canvas.
int decodeFirstFrame(const uint8_t* pData, size_t nSize, CPackedDib& dib)
{
    const WebPData data{pData, nSize};
    WebPDemuxer* pDemux = WebPDemux(&data);
    if (!pDemux)
        return SPI_BROKEN_DATA;
    int nResult = SPI_BROKEN_DATA;
    WebPIterator frame;
    if (WebPDemuxGetFrame(pDemux, 1, &frame)) {
        const uint32_t nWidth = WebPDemuxGetI(pDemux, WEBP_FF_CANVAS_WIDTH);
        const uint32_t nHeight = WebPDemuxGetI(pDemux, WEBP_FF_CANVAS_HEIGHT);
        // The demuxer keeps every frame within the canvas.
        const uint64_t nFramePixels = uint64_t(frame.width) * uint64_t(frame.height);
        if (uint64_t(nWidth) * nHeight - nFramePixels > kMaxBlankPixels ||
            !canFill(nFramePixels, frame.fragment.size)) {
            nResult = SPI_BROKEN_DATA;
        } else if (!dib.Create(nWidth, nHeight, 24)) {
            nResult = SPI_NO_MEMORY;
        } else {
            std::memset(dib.Bits(), 0xFF, dib.ImageSize());
            nResult = decodeOverWhite(frame.fragment.bytes, frame.fragment.size, uint32_t(frame.width),
                                      uint32_t(frame.height), uint32_t(frame.x_offset), uint32_t(frame.y_offset), dib);
        }
        WebPDemuxReleaseIterator(&frame);
    }
    WebPDemuxDelete(pDemux);
    return nResult;
}

int decodeWebp(const uint8_t* pData, size_t nSize, CPackedDib& dib)
{
    WebPBitstreamFeatures features;
    if (WebPGetFeatures(pData, nSize, &features) != VP8_STATUS_OK)
        return SPI_BROKEN_DATA;
    if (features.has_animation)
        return decodeFirstFrame(pData, nSize, dib);
    if (features.width <= 0 || features.height <= 0)
        return SPI_BROKEN_DATA;
    const uint32_t nWidth = uint32_t(features.width);
    const uint32_t nHeight = uint32_t(features.height);
    if (!canFill(uint64_t(nWidth) * nHeight, nSize))
        return SPI_BROKEN_DATA;
    if (!dib.Create(nWidth, nHeight, 24))
        return SPI_NO_MEMORY;
    if (features.has_alpha)
        return decodeOverWhite(pData, nSize, nWidth, nHeight, 0, 0, dib);
    return decodeInto(pData, nSize, MODE_BGR, true, dib.Bits(), dib.Stride(), dib.ImageSize()) ? SPI_SUCCESS
                                                                                              : SPI_BROKEN_DATA;
}

}  // namespace

const SpiFormat g_spiFormat = {
    "Vellumine WebP import",
    "*.webp",
    "WebP",
    isWebpHead,
    decodeWebp,
};
