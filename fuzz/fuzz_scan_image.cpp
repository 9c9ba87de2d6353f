// The scanner manager's picture builder: frames whose parameters and bytes
// come from a device. Each frame of the input is a 12-byte description
// (format, last-frame flag, depth, pixels per line, lines, bytes per line,
// and the size of the pieces sane_read hands over), then a 16-bit length and
// that many bytes of data.
#include "platform/global_memory.h"
#include "scan_image.h"

#include <algorithm>
#include <cstring>

namespace {

uint16_t word(const uint8_t* p)
{
    return uint16_t(p[0] | p[1] << 8);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize)
{
    CScanImage image(300);
    size_t nPos = 0;
    while (!image.IsComplete() && nSize - nPos >= 14) {
        const uint8_t* p = pData + nPos;
        SANE_Parameters params{};
        params.format = SANE_Frame(p[0] % 6);
        params.last_frame = p[1] & 1;
        params.depth = p[2];
        const size_t nPiece = std::max<size_t>(1, p[3]);
        params.pixels_per_line = SANE_Int(int16_t(word(p + 4)));
        params.lines = SANE_Int(int16_t(word(p + 6)));
        params.bytes_per_line = SANE_Int(int16_t(word(p + 8)));
        const size_t nData = std::min<size_t>(word(p + 12), nSize - nPos - 14);
        nPos += 14;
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
    VlmGlobalFree(image.TakeBlock());
    return 0;
}
