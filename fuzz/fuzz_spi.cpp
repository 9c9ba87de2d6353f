// One shipped plug-in's exported reader, linked in (VLM_FUZZ_PLUGIN names it):
// IsSupported on the head as the host passes it, GetPicture on the input in
// memory, then the blocks it hands back through the host's packed-bitmap
// reader, within the bytes the allocator says they hold.
#include "fuzz_support.h"
#include "image/dib.h"
#include "sources/susie_api.h"

#include <malloc.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize)
{
    QuietMessageBoxes();
    std::vector<char> head(SPI_HEAD_SIZE, 0);
    std::memcpy(head.data(), pData, std::min(nSize, head.size()));
    char szName[] = "fuzz";
    IsSupported(szName, reinterpret_cast<uintptr_t>(head.data()));

    // An exact-size copy, never a null one.
    std::vector<char> input(pData, pData + nSize);
    input.reserve(1);
    SPI_HANDLE hInfo = nullptr;
    SPI_HANDLE hBits = nullptr;
    if (GetPicture(input.data(), long(nSize), SPI_INPUT_MEMORY, &hInfo, &hBits, nullptr, 0) == SPI_SUCCESS) {
        CDib dib;
        if (!hInfo || !hBits ||
            !dib.CreateFromPackedDib(hInfo, malloc_usable_size(hInfo), hBits, malloc_usable_size(hBits)))
            __builtin_trap();  // our own plug-ins hand over only what the host reads
    }
    std::free(hInfo);
    std::free(hBits);
    return 0;
}
