#include "metadata/webp_metadata.h"

#include "colour/colour_transform.h"
#include "metadata/chunk_blocks.h"

#include <cstring>

namespace {

// "RIFF", the size of what follows, "WEBP".
constexpr size_t kRiffHeader = 12;
// A chunk's four-character code and its size.
constexpr size_t kChunkHeader = 8;
// VP8X: the flags byte, three reserved bytes, the canvas's width and height.
constexpr size_t kVp8xSize = 10;
enum : uint8_t {
    kFlagIcc = 0x20,
    kFlagExif = 0x08,
    kFlagXmp = 0x04,
};

uint32_t get32(const uint8_t* p)
{
    return uint32_t(p[3]) << 24 | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
}

}  // namespace

JpegMetadata ReadWebpMetadata(const uint8_t* pData, size_t nSize)
{
    JpegMetadata meta;
    if (!pData || nSize < kRiffHeader + kChunkHeader + kVp8xSize || std::memcmp(pData, "RIFF", 4) != 0 ||
        std::memcmp(pData + 8, "WEBP", 4) != 0)
        return meta;
    // Bytes past the RIFF size are not the file's; a file cut short keeps what it has.
    const uint64_t nRiffEnd = uint64_t(get32(pData + 4)) + 8;
    const size_t nEnd = nRiffEnd < nSize ? size_t(nRiffEnd) : nSize;
    // Only the extended format, which starts with VP8X, carries metadata.
    const uint8_t* pFirst = pData + kRiffHeader;
    if (std::memcmp(pFirst, "VP8X", 4) != 0 || get32(pFirst + 4) < kVp8xSize)
        return meta;
    const uint8_t nFlags = pFirst[kChunkHeader];
    size_t nPos = kRiffHeader;
    while (nPos <= nEnd && nEnd - nPos >= kChunkHeader) {
        const uint8_t* pChunk = pData + nPos;
        const size_t nLength = get32(pChunk + 4);
        // A chunk reaching past the end is cut: it and all after it are lost.
        if (nLength > nEnd - nPos - kChunkHeader)
            break;
        const uint8_t* p = pChunk + kChunkHeader;
        if (std::memcmp(pChunk, "ICCP", 4) == 0 && (nFlags & kFlagIcc) && meta.icc.empty()) {
            if (nLength <= CColourTransform::kMaxProfileSize)
                meta.icc.assign(p, p + nLength);
        } else if (std::memcmp(pChunk, "EXIF", 4) == 0 && (nFlags & kFlagExif) && meta.exif.empty()) {
            meta.exif = ExifFromChunk(p, nLength);
        } else if (std::memcmp(pChunk, "XMP ", 4) == 0 && (nFlags & kFlagXmp) && meta.xmp.empty()) {
            meta.xmp.assign(p, p + nLength);
        }
        // Chunks of odd size are padded to an even one.
        nPos += kChunkHeader + nLength + (nLength & 1);
    }
    return meta;
}
