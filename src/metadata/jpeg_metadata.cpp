/*
 * Gathers Exif, XMP, ICC and Photoshop payloads from a JPEG stream by stepping from segment to
 * segment on their length fields. ReadJpegMetadata copies the first three kinds of APP1 and APP13
 * content as it meets them, while ICC chunks are only noted as pointers into the caller's buffer.
 * After the walk assembleIcc sorts and joins them. The file variant maps the file and runs the
 * same walk over the mapping.
 */
#include "metadata/jpeg_metadata.h"

#include "metadata/mapped_file.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr uint8_t kSoi = 0xD8;
constexpr uint8_t kEoi = 0xD9;
constexpr uint8_t kSos = 0xDA;

bool startsWith(const uint8_t* p, size_t n, const char* pszSignature, size_t nSignature)
{
    return n >= nSignature && std::memcmp(p, pszSignature, nSignature) == 0;
}

// The pointer borrows from the stream being read, so a chunk must not outlive that buffer.
struct IccChunk {
    uint8_t nSeq;
    uint8_t nCount;
    const uint8_t* p;
    size_t n;
};

// The profile when the chunks are numbered 1..N exactly once each with one N;
// otherwise none, as a partial profile would give wrong colours.
std::vector<uint8_t> assembleIcc(std::vector<IccChunk> chunks)
{
    if (chunks.empty())
        return {};
    const uint8_t nCount = chunks.front().nCount;
    // Together with the check after sorting, this catches gaps and duplicates: three chunks
    // numbered 1, 1, 3 pass here but fail at index 1, where 2 is expected.
    if (nCount == 0 || chunks.size() != nCount)
        return {};
    std::sort(chunks.begin(), chunks.end(), [](const IccChunk& a, const IccChunk& b) { return a.nSeq < b.nSeq; });
    std::vector<uint8_t> icc;
    for (size_t i = 0; i < chunks.size(); ++i) {
        if (chunks[i].nCount != nCount || chunks[i].nSeq != i + 1)
            return {};
        icc.insert(icc.end(), chunks[i].p, chunks[i].p + chunks[i].n);
    }
    return icc;
}

}  // namespace

JpegMetadata ReadJpegMetadata(const uint8_t* pData, size_t nSize)
{
    JpegMetadata meta;
    if (!pData || nSize < 4 || pData[0] != 0xFF || pData[1] != kSoi)
        return meta;
    std::vector<IccChunk> iccChunks;
    bool bIccBroken = false;
    size_t nPos = 2;
    for (;;) {
        if (nPos >= nSize || pData[nPos] != 0xFF)
            break;
        // Any number of fill bytes may come before the marker code.
        while (nPos < nSize && pData[nPos] == 0xFF)
            ++nPos;
        if (nPos >= nSize)
            break;
        const uint8_t nMarker = pData[nPos++];
        if (nMarker == kSos || nMarker == kEoi || nMarker == kSoi || nMarker == 0)
            break;
        // TEM and the restart markers stand alone.
        if (nMarker == 0x01 || (nMarker >= 0xD0 && nMarker <= 0xD7))
            continue;
        if (nSize - nPos < 2)
            break;
        // Big-endian, and it counts its own two bytes: 00 10 means 16, so 14 bytes of payload
        // follow.
        const size_t nLength = size_t(pData[nPos]) << 8 | pData[nPos + 1];
        // A length below 2 would make the payload size wrap around.
        if (nLength < 2 || nLength > nSize - nPos)
            break;
        const uint8_t* p = pData + nPos + 2;
        const size_t n = nLength - 2;
        nPos += nLength;
        if (nMarker == kMarkerApp1) {
            // The first non-empty block wins; a later Exif block matches neither branch and is
            // ignored.
            if (meta.exif.empty() && startsWith(p, n, kExifSignature, kExifSignatureSize))
                meta.exif.assign(p + kExifSignatureSize, p + n);
            else if (meta.xmp.empty() && startsWith(p, n, kXmpSignature, kXmpSignatureSize))
                meta.xmp.assign(p + kXmpSignatureSize, p + n);
        } else if (nMarker == kMarkerApp2 && startsWith(p, n, kIccSignature, sizeof kIccSignature)) {
            // At most 255 chunks can be numbered; more means a broken set.
            if (n < kIccHeaderSize || iccChunks.size() >= 255)
                bIccBroken = true;
            else
                iccChunks.push_back({p[kIccHeaderSize - 2], p[kIccHeaderSize - 1], p + kIccHeaderSize,
                                     n - kIccHeaderSize});
        } else if (nMarker == kMarkerApp13 && startsWith(p, n, kPhotoshopSignature, kPhotoshopSignatureSize)) {
            // A writer splits a long resource list over several blocks.
            meta.irb.insert(meta.irb.end(), p + kPhotoshopSignatureSize, p + n);
        }
    }
    // One bad chunk costs only the profile; the other blocks stay.
    if (!bIccBroken)
        meta.icc = assembleIcc(std::move(iccChunks));
    return meta;
}

JpegMetadata ReadJpegMetadataFile(const QString& strPath)
{
    // The mapping has to last until the read returns; the result holds copies, so it may end then.
    CMappedFile file(strPath);
    return ReadJpegMetadata(file.GetData(), file.GetSize());
}
