#include "metadata/gif_metadata.h"

#include "colour/colour_transform.h"

#include <cstring>

namespace {

// The signature and the logical screen descriptor.
constexpr size_t kHeaderSize = 13;
// An image descriptor after its introducer.
constexpr size_t kImageDescriptorSize = 9;
constexpr uint8_t kExtensionIntroducer = 0x21;
constexpr uint8_t kImageSeparator = 0x2C;
constexpr uint8_t kApplicationLabel = 0xFF;
// An application extension's first sub-block: identifier and authentication code.
constexpr size_t kApplicationIdSize = 11;
constexpr char kIccApplication[] = "ICCRGBG1012";
constexpr char kXmpApplication[] = "XMP DataXMP";
// 0x01, then 0xFF down to 0x00: wherever a reader skipping sub-blocks lands
// in it, the next length it reads is the terminator after it.
constexpr size_t kXmpTrailerSize = 257;

// The size of a colour table that a packed field announces, 0 for none.
size_t colourTableSize(uint8_t nPacked)
{
    return nPacked & 0x80 ? size_t(3) << ((nPacked & 7) + 1) : 0;
}

// Walks the sub-blocks from nPos; on success nPos is just past the terminator
// and nTerminator is where it lies.
bool skipSubBlocks(const uint8_t* pData, size_t nSize, size_t& nPos, size_t& nTerminator)
{
    while (nPos < nSize) {
        const size_t nLength = pData[nPos];
        if (nLength == 0) {
            nTerminator = nPos++;
            return true;
        }
        if (nLength > nSize - nPos - 1)
            return false;
        nPos += 1 + nLength;
    }
    return false;
}

std::vector<uint8_t> joinSubBlocks(const uint8_t* pData, size_t nBegin, size_t nTerminator)
{
    std::vector<uint8_t> joined;
    for (size_t nPos = nBegin; nPos < nTerminator; nPos += 1 + pData[nPos])
        joined.insert(joined.end(), pData + nPos + 1, pData + nPos + 1 + pData[nPos]);
    return joined;
}

bool isXmpTrailer(const uint8_t* p)
{
    if (p[0] != 0x01)
        return false;
    for (size_t i = 1; i < kXmpTrailerSize; ++i) {
        if (p[i] != uint8_t(256 - i))
            return false;
    }
    return true;
}

}  // namespace

JpegMetadata ReadGifMetadata(const uint8_t* pData, size_t nSize)
{
    JpegMetadata meta;
    if (!pData || nSize < kHeaderSize ||
        (std::memcmp(pData, "GIF87a", 6) != 0 && std::memcmp(pData, "GIF89a", 6) != 0))
        return meta;
    size_t nPos = kHeaderSize + colourTableSize(pData[10]);
    // Every step consumes at least a byte, so the walk ends within the file.
    while (nPos < nSize) {
        const uint8_t nIntroducer = pData[nPos++];
        size_t nTerminator = 0;
        if (nIntroducer == kImageSeparator) {
            if (nSize - nPos < kImageDescriptorSize)
                break;
            nPos += kImageDescriptorSize + colourTableSize(pData[nPos + 8]);
            ++nPos;  // the LZW code size
            if (nPos > nSize || !skipSubBlocks(pData, nSize, nPos, nTerminator))
                break;
            continue;
        }
        if (nIntroducer != kExtensionIntroducer || nPos >= nSize)
            break;
        const uint8_t nLabel = pData[nPos++];
        const size_t nStart = nPos;
        if (!skipSubBlocks(pData, nSize, nPos, nTerminator))
            break;
        if (nLabel != kApplicationLabel || nTerminator - nStart < 1 + kApplicationIdSize ||
            pData[nStart] != kApplicationIdSize)
            continue;
        const uint8_t* pId = pData + nStart + 1;
        const size_t nBody = nStart + 1 + kApplicationIdSize;
        if (std::memcmp(pId, kIccApplication, kApplicationIdSize) == 0 && meta.icc.empty()) {
            if (nTerminator - nBody <= CColourTransform::kMaxProfileSize)
                meta.icc = joinSubBlocks(pData, nBody, nTerminator);
        } else if (std::memcmp(pId, kXmpApplication, kApplicationIdSize) == 0 && meta.xmp.empty()) {
            // The packet's own bytes were read as lengths: it is what lies
            // between the identifier and the trailer.
            if (nTerminator - nBody >= kXmpTrailerSize && isXmpTrailer(pData + nTerminator - kXmpTrailerSize))
                meta.xmp.assign(pData + nBody, pData + nTerminator - kXmpTrailerSize);
        }
    }
    return meta;
}
