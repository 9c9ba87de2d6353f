// Reads a small format of the tests' own:
//   "VLMSIMPL", width and height (16-bit little-endian), a mode byte, then the
//   pixels as blue, green, red, top row first.
// The packed bitmap carries SIMPLE_TAG in biXPelsPerMeter, so that a test can
// tell which copy of this plug-in read a file. Modes other than 0 hand back
// broken bitmaps or fail leaving blocks, as a careless or hostile plug-in would. Built with
// SIMPLE_VERSION it reports another API version; with SIMPLE_NO_INFO it lacks
// GetPluginInfo; with SIMPLE_CLAIM_ALL it claims every file.
#include "platform/win_types.h"
#include "sources/susie_api.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#ifndef SIMPLE_TAG
#  define SIMPLE_TAG 1
#endif
#ifndef SIMPLE_VERSION
#  define SIMPLE_VERSION "00IN"
#endif
#ifdef SIMPLE_CLAIM_ALL
constexpr bool kClaimAll = true;
#else
constexpr bool kClaimAll = false;
#endif

namespace {

enum Mode : uint8_t {
    kModeGood = 0,
    kModeRowsMissing = 1,    // the header claims many more rows than the block holds
    kModeShortInfo = 2,      // the info block is shorter than its header
    kModeTableMissing = 3,   // 8-bit header, the table is not there
    kModeNoBits = 4,         // success without a rows block
    kModeHugeWidth = 5,      // a width whose row size overflows
    kModeFailWithBlocks = 6, // fails with the code in the first pixel's byte, leaving both blocks
};

constexpr size_t kFixedSize = 13;

bool isSimpleHead(const uint8_t* p, size_t n)
{
    return n >= kFixedSize && std::memcmp(p, "VLMSIMPL", 8) == 0;
}

int read(const char* pszPath, std::vector<uint8_t>& data)
{
    std::FILE* f = std::fopen(pszPath, "rb");
    if (!f)
        return SPI_FILE_READ_ERROR;
    uint8_t buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0)
        data.insert(data.end(), buf, buf + n);
    std::fclose(f);
    return SPI_SUCCESS;
}

BITMAPINFOHEADER header(int32_t w, int32_t h, int bits)
{
    BITMAPINFOHEADER bih{};
    bih.biSize = 40;
    bih.biWidth = w;
    bih.biHeight = h;
    bih.biPlanes = 1;
    bih.biBitCount = WORD(bits);
    bih.biXPelsPerMeter = SIMPLE_TAG;
    return bih;
}

void* copyBlock(const void* p, size_t n)
{
    void* q = std::malloc(n ? n : 1);
    if (q && n)
        std::memcpy(q, p, n);
    return q;
}

}  // namespace

extern "C" {

#ifndef SIMPLE_NO_INFO
SPI_EXPORT int SPI_CALL GetPluginInfo(int infono, char* buf, int buflen)
{
    if (infono != 0 || buflen < int(sizeof SIMPLE_VERSION))
        return 0;
    std::memcpy(buf, SIMPLE_VERSION, sizeof SIMPLE_VERSION);
    return int(sizeof SIMPLE_VERSION) - 1;
}
#endif

SPI_EXPORT int SPI_CALL IsSupported(char*, uintptr_t dw)
{
    return kClaimAll || isSimpleHead(reinterpret_cast<const uint8_t*>(dw), SPI_HEAD_SIZE);
}

SPI_EXPORT int SPI_CALL GetPicture(char* buf, long, unsigned int, SPI_HANDLE* pHBInfo, SPI_HANDLE* pHBm, SPI_PROGRESS,
                                   long)
{
    std::vector<uint8_t> data;
    if (read(buf, data) != SPI_SUCCESS)
        return SPI_FILE_READ_ERROR;
    if (kClaimAll) {
        // Whatever the file: one pixel of the tag's gray.
        const BITMAPINFOHEADER bih = header(1, 1, 24);
        const uint8_t pixel[4] = {SIMPLE_TAG, SIMPLE_TAG, SIMPLE_TAG, 0};
        *pHBInfo = copyBlock(&bih, sizeof bih);
        *pHBm = copyBlock(pixel, sizeof pixel);
        return SPI_SUCCESS;
    }
    if (!isSimpleHead(data.data(), data.size()))
        return SPI_NOT_SUPPORTED;
    const int w = data[8] | data[9] << 8;
    const int h = data[10] | data[11] << 8;
    const uint8_t mode = data[12];
    const size_t nStride = (size_t(w) * 3 + 3) & ~size_t(3);
    if (mode == kModeFailWithBlocks && data.size() > kFixedSize) {
        const BITMAPINFOHEADER bih = header(w, h, 24);
        *pHBInfo = copyBlock(&bih, sizeof bih);
        *pHBm = std::malloc(nStride * h);
        return int8_t(data[kFixedSize]);
    }
    if (w == 0 || h == 0 || data.size() < kFixedSize + size_t(w) * h * 3)
        return SPI_BROKEN_DATA;
    std::vector<uint8_t> rows(nStride * h);
    for (int y = 0; y < h; ++y)
        std::memcpy(&rows[nStride * (h - 1 - y)], &data[kFixedSize + size_t(w) * 3 * y], size_t(w) * 3);

    BITMAPINFOHEADER bih = header(w, h, 24);
    size_t nInfoSize = sizeof bih;
    switch (mode) {
    case kModeRowsMissing: bih.biHeight = h + 100000; break;
    case kModeShortInfo: nInfoSize = 20; break;
    case kModeTableMissing: bih.biBitCount = 8; break;
    case kModeHugeWidth: bih.biWidth = 0x7FFFFFFF; break;
    default: break;
    }
    *pHBInfo = copyBlock(&bih, nInfoSize);
    *pHBm = mode == kModeNoBits ? nullptr : copyBlock(rows.data(), rows.size());
    return SPI_SUCCESS;
}

}  // extern "C"
