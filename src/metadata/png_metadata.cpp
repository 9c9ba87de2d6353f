#include "metadata/png_metadata.h"

#include "colour/colour_transform.h"
#include "metadata/chunk_blocks.h"
#include "metadata/metadata_markers.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>

namespace {

const uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
// A chunk's length, its type and its CRC.
constexpr size_t kChunkFrame = 12;
// Keywords are 1 to 79 bytes, then a zero.
constexpr size_t kMaxKeyword = 79;
constexpr char kXmpKeyword[] = "XML:com.adobe.xmp";
// A packet one APP1 marker cannot hold is never saved; inflating more is waste.
constexpr size_t kMaxXmp = kMaxMarkerPayload - kXmpSignatureSize;

uint32_t get32(const uint8_t* p)
{
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

// The length of the keyword at p and its zero; 0 when there is none.
size_t keywordEnd(const uint8_t* p, size_t n)
{
    const uint8_t* pZero = static_cast<const uint8_t*>(std::memchr(p, 0, std::min(n, kMaxKeyword + 1)));
    return pZero && pZero != p ? size_t(pZero - p) + 1 : 0;
}

// iCCP: keyword, zero, method 0, the zlib stream.
std::vector<uint8_t> readIccp(const uint8_t* p, size_t n)
{
    const size_t nKeyword = keywordEnd(p, n);
    std::vector<uint8_t> icc;
    if (nKeyword == 0 || n - nKeyword < 1 || p[nKeyword] != 0)
        return icc;
    InflateZlib(p + nKeyword + 1, n - nKeyword - 1, CColourTransform::kMaxProfileSize, icc);
    return icc;
}

bool isXmpText(const uint8_t* p, size_t n)
{
    return keywordEnd(p, n) == sizeof kXmpKeyword && std::memcmp(p, kXmpKeyword, sizeof kXmpKeyword) == 0;
}

// iTXt with the XMP keyword: the keyword, zero, compression flag and method,
// language tag, zero, translated keyword, zero, the text (zlib when the flag is 1).
std::vector<uint8_t> readXmp(const uint8_t* p, size_t n)
{
    const size_t nKeyword = sizeof kXmpKeyword;
    if (n - nKeyword < 2)
        return {};
    const uint8_t nFlag = p[nKeyword];
    const uint8_t nMethod = p[nKeyword + 1];
    const uint8_t* pEnd = p + n;
    const uint8_t* pText = p + nKeyword + 2;
    for (int i = 0; i < 2; ++i) {
        pText = static_cast<const uint8_t*>(std::memchr(pText, 0, size_t(pEnd - pText)));
        if (!pText)
            return {};
        ++pText;
    }
    const size_t nText = size_t(pEnd - pText);
    if (nFlag == 0)
        return std::vector<uint8_t>(pText, pEnd);
    std::vector<uint8_t> xmp;
    if (nFlag == 1 && nMethod == 0)
        InflateZlib(pText, nText, kMaxXmp, xmp);
    return xmp;
}

}  // namespace

JpegMetadata ReadPngMetadata(const uint8_t* pData, size_t nSize)
{
    JpegMetadata meta;
    if (!pData || nSize < sizeof kSignature || std::memcmp(pData, kSignature, sizeof kSignature) != 0)
        return meta;
    // Only the first chunk of each kind counts, whatever it holds: a file of
    // many hostile ones costs one inflation.
    bool bIccpSeen = false, bExifSeen = false, bXmpSeen = false;
    bool bImageSeen = false;
    size_t nPos = sizeof kSignature;
    while (nSize - nPos >= kChunkFrame) {
        const uint32_t nLength = get32(pData + nPos);
        const uint8_t* pType = pData + nPos + 4;
        // A length past the file's end (or PNG's 2^31 - 1) ends the walk: what
        // follows cannot be found.
        if (nLength > 0x7FFFFFFFu || nLength > nSize - nPos - kChunkFrame)
            break;
        const uint8_t* pChunk = pType + 4;
        nPos += kChunkFrame + nLength;
        if (std::memcmp(pType, "IEND", 4) == 0)
            break;
        if (std::memcmp(pType, "IDAT", 4) == 0) {
            bImageSeen = true;
            continue;
        }
        // A profile counts only before the image data.
        const bool bIccp = std::memcmp(pType, "iCCP", 4) == 0 && !bIccpSeen && !bImageSeen;
        const bool bExif = std::memcmp(pType, "eXIf", 4) == 0 && !bExifSeen;
        const bool bXmp = std::memcmp(pType, "iTXt", 4) == 0 && !bXmpSeen && isXmpText(pChunk, nLength);
        if (!bIccp && !bExif && !bXmp)
            continue;
        // The CRC covers the type and the data.
        if (crc32(0, pType, 4 + uInt(nLength)) != get32(pChunk + nLength))
            continue;
        if (bIccp) {
            bIccpSeen = true;
            meta.icc = readIccp(pChunk, nLength);
        } else if (bExif) {
            bExifSeen = true;
            meta.exif = ExifFromChunk(pChunk, nLength);
        } else {
            bXmpSeen = true;
            meta.xmp = readXmp(pChunk, nLength);
        }
    }
    return meta;
}
