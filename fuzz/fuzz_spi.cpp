// One shipped plug-in's exported reader, linked in: IsSupported on the head as
// the host passes it, then GetPicture on the file as the host asks for it (by
// name, from its start) and on the same bytes in memory. Both must give the
// same result and the same blocks, which then go through the host's
// packed-bitmap reader within the bytes the allocator says they hold.
#include "fuzz_support.h"
#include "image/dib.h"
#include "sources/susie_api.h"

#include <malloc.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

bool sameBlock(SPI_HANDLE hA, SPI_HANDLE hB)
{
    if (!hA || !hB)
        return hA == hB;
    const size_t nSize = malloc_usable_size(hA);
    return nSize == malloc_usable_size(hB) && std::memcmp(hA, hB, nSize) == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize)
{
    QuietMessageBoxes();
    std::vector<char> head(SPI_HEAD_SIZE, 0);
    std::memcpy(head.data(), pData, std::min(nSize, head.size()));
    QByteArray name = WriteScratchFile(pData, nSize, "spi").toLocal8Bit();
    IsSupported(name.data(), reinterpret_cast<uintptr_t>(head.data()));

    SPI_HANDLE hInfo = nullptr;
    SPI_HANDLE hBits = nullptr;
    const int nResult = GetPicture(name.data(), 0, SPI_INPUT_FILE, &hInfo, &hBits, nullptr, 0);

    // An exact-size copy, never a null one.
    std::vector<char> input(pData, pData + nSize);
    input.reserve(1);
    SPI_HANDLE hMemInfo = nullptr;
    SPI_HANDLE hMemBits = nullptr;
    const int nMemResult = GetPicture(input.data(), long(nSize), SPI_INPUT_MEMORY, &hMemInfo, &hMemBits, nullptr, 0);
    if (nMemResult != nResult || !sameBlock(hInfo, hMemInfo) || !sameBlock(hBits, hMemBits))
        __builtin_trap();  // the file the host names is read as the bytes in memory are
    std::free(hMemInfo);
    std::free(hMemBits);

    if (nResult == SPI_SUCCESS) {
        CDib dib;
        if (!hInfo || !hBits ||
            !dib.CreateFromPackedDib(hInfo, malloc_usable_size(hInfo), hBits, malloc_usable_size(hBits)))
            __builtin_trap();  // our own plug-ins hand over only what the host reads
    }
    std::free(hInfo);
    std::free(hBits);
    return 0;
}
