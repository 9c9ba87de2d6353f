// The scanner manager's picture builder: frames whose parameters and bytes
// come from a device. Each frame of the input is its SANE_Parameters as six
// 32-bit little-endian words (format, last-frame flag, depth, pixels per
// line, lines, bytes per line), the size of the pieces sane_read hands over
// (one byte), then a 16-bit length and that many bytes of data. A finished
// block is read as the document reads a scan, and must be a picture.
#include "image/dib.h"
#include "platform/global_memory.h"
#include "scan_image.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr size_t kFrameHead = 6 * 4 + 1 + 2;

int32_t word32(const uint8_t* p)
{
    return int32_t(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize)
{
    CScanImage image(300);
    size_t nPos = 0;
    while (!image.IsComplete() && nSize - nPos >= kFrameHead) {
        const uint8_t* p = pData + nPos;
        SANE_Parameters params{};
        const int32_t nFormat = word32(p);
        std::memcpy(&params.format, &nFormat, sizeof nFormat);  // as the device's C code writes it
        params.last_frame = word32(p + 4);
        params.depth = word32(p + 8);
        params.pixels_per_line = word32(p + 12);
        params.lines = word32(p + 16);
        params.bytes_per_line = word32(p + 20);
        const size_t nPiece = std::max<size_t>(1, p[24]);
        const size_t nData = std::min<size_t>(size_t(p[25] | p[26] << 8), nSize - nPos - kFrameHead);
        nPos += kFrameHead;
        if (image.BeginFrame(params) != ScanError::None)
            return 0;
        for (size_t n = 0; n < nData; n += nPiece) {
            if (image.Append(pData + nPos + n, std::min(nPiece, nData - n)) != ScanError::None)
                return 0;
        }
        nPos += nData;
        if (image.EndFrame() != ScanError::None)
            return 0;
    }
    HGLOBAL hBlock = image.TakeBlock();
    if (hBlock) {
        CDib dib;
        if (!dib.CreateFromPackedDib(VlmGlobalLock(hBlock), VlmGlobalSize(hBlock), nullptr, 0))
            __builtin_trap();  // the builder hands over only what the program reads
    }
    VlmGlobalFree(hBlock);
    return 0;
}
