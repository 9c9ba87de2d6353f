// Packed bitmaps from outside, as the clipboard hands them (rows behind the
// table) and as plug-ins do (header block and rows block apart). The first
// byte chooses the form and where the input splits; each block is a heap
// block of its exact size, so a read past its end shows.
#include "fuzz_support.h"
#include "image/dib.h"

#include <algorithm>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize)
{
    QuietMessageBoxes();
    if (nSize < 1)
        return 0;
    const unsigned nSplit = pData[0];
    ++pData;
    --nSize;
    CDib dib;
    bool bRead;
    if (nSplit == 0) {
        const std::vector<uint8_t> block(pData, pData + nSize);
        bRead = dib.CreateFromPackedDib(block.data(), block.size(), nullptr, 0);
    } else {
        // Header blocks of 12 to 12 + 4 * 255 bytes: the table sizes that matter.
        const size_t nInfo = std::min(nSize, size_t(8 + 4 * nSplit));
        const std::vector<uint8_t> info(pData, pData + nInfo);
        const std::vector<uint8_t> bits(pData + nInfo, pData + nSize);
        bRead = dib.CreateFromPackedDib(info.data(), info.size(), bits.empty() ? nullptr : bits.data(), bits.size());
    }
    if (bRead)
        dib.ConvertTo(24);
    return 0;
}
