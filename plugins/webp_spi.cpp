// WebP import: still pictures, lossy or lossless, as 24-bit pictures with
// transparency laid over white. Animations are refused.
#include "common/packed_dib.h"
#include "common/spi_format.h"

#include <webp/decode.h>

#include <cstdlib>
#include <cstring>

namespace {

bool isWebpHead(const uint8_t* pHead, size_t nSize)
{
    return nSize >= 12 && std::memcmp(pHead, "RIFF", 4) == 0 && std::memcmp(pHead + 8, "WEBP", 4) == 0;
}

// Decodes straight into memory the caller owns, bottom row first.
bool decodeInto(const uint8_t* pData, size_t nSize, WebPDecoderConfig& config, WEBP_CSP_MODE mode, uint8_t* pOut,
                size_t nStride, size_t nOutSize)
{
    config.output.colorspace = mode;
    config.output.is_external_memory = 1;
    config.output.u.RGBA.rgba = pOut;
    config.output.u.RGBA.stride = int(nStride);
    config.output.u.RGBA.size = nOutSize;
    config.options.flip = 1;
    const bool bOk = WebPDecode(pData, nSize, &config) == VP8_STATUS_OK;
    WebPFreeDecBuffer(&config.output);
    return bOk;
}

int decodeWebp(const uint8_t* pData, size_t nSize, CPackedDib& dib)
{
    WebPDecoderConfig config;
    if (!WebPInitDecoderConfig(&config))
        return SPI_OTHER_ERROR;
    if (WebPGetFeatures(pData, nSize, &config.input) != VP8_STATUS_OK)
        return SPI_BROKEN_DATA;
    if (config.input.has_animation)
        return SPI_NOT_SUPPORTED;
    if (config.input.width <= 0 || config.input.height <= 0)
        return SPI_BROKEN_DATA;
    const uint32_t nWidth = uint32_t(config.input.width);
    const uint32_t nHeight = uint32_t(config.input.height);
    if (!dib.Create(nWidth, nHeight, 24))
        return SPI_NO_MEMORY;
    if (!config.input.has_alpha)
        return decodeInto(pData, nSize, config, MODE_BGR, dib.Bits(), dib.Stride(), dib.ImageSize()) ? SPI_SUCCESS
                                                                                                     : SPI_BROKEN_DATA;

    // Premultiplied, so that laying over white is one addition.
    const size_t nStride = size_t(nWidth) * 4;
    auto* pPixels = static_cast<uint8_t*>(std::malloc(nStride * nHeight));
    if (!pPixels)
        return SPI_NO_MEMORY;
    const bool bOk = decodeInto(pData, nSize, config, MODE_bgrA, pPixels, nStride, nStride * nHeight);
    if (bOk) {
        for (uint32_t nRow = 0; nRow < nHeight; ++nRow) {
            const uint8_t* pSrc = pPixels + nStride * nRow;
            uint8_t* pDest = dib.Bits() + dib.Stride() * nRow;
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

}  // namespace

const SpiFormat g_spiFormat = {
    "Vellumine WebP import",
    "*.webp",
    "WebP",
    isWebpHead,
    decodeWebp,
};
