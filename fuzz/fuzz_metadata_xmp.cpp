// The XMP edits on a packet's bytes: once the location is removed none is
// found in what is written, and what is written parses again.
#include "metadata/xmp_packet.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize)
{
    const std::vector<uint8_t> xmp(pData, pData + nSize);
    const std::vector<uint8_t> stripped = EditXmpForSaving(xmp, {true, true});
    if (!XmpLocationProperties(stripped).empty())
        std::abort();
    // A packet that did not parse would go now.
    if (EditXmpForSaving(stripped, {false, true}) != stripped)
        std::abort();
    const std::vector<uint8_t> turned = EditXmpForSaving(xmp, {true, false});
    if (turned != xmp && EditXmpForSaving(turned, {false, true}).empty())
        std::abort();
    return 0;
}
