/*
 * Inflates a zlib stream into a buffer that grows under a cap, and copies out a block once its
 * TIFF header is recognised; the two functions share no state.
 */
#include "metadata/chunk_blocks.h"

#include "metadata/jpeg_metadata.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>

bool InflateZlib(const uint8_t* pData, size_t nSize, size_t nMax, std::vector<uint8_t>& out)
{
    out.clear();
    z_stream stream{};
    if (inflateInit(&stream) != Z_OK)
        return false;
    stream.next_in = const_cast<Bytef*>(pData);
    stream.avail_in = uInt(std::min<size_t>(nSize, UINT32_MAX));
    int nStatus = Z_OK;
    while (nStatus == Z_OK) {
        // One more byte than the cap may hold, so that a stream past it shows.
        const size_t nRoom = std::min(nMax + 1 - out.size(), std::max<size_t>(out.size(), 4096));
        if (nRoom == 0)
            break;
        const size_t nDone = out.size();
        // Sizes run 4096, 8192, 16384 and so on. With nMax 5000 the second round adds only 905
        // bytes, and a stream that fills all 5001 is refused.
        out.resize(nDone + nRoom);
        stream.next_out = out.data() + nDone;
        stream.avail_out = uInt(nRoom);
        nStatus = inflate(&stream, Z_NO_FLUSH);
        out.resize(nDone + nRoom - stream.avail_out);
        // No progress with input left over means the input ran out mid-stream.
        if (nStatus == Z_BUF_ERROR)
            break;
    }
    inflateEnd(&stream);
    // Leaving the loop with no room keeps Z_OK, so only a stream that reached its end passes.
    if (nStatus != Z_STREAM_END || out.size() > nMax) {
        out.clear();
        out.shrink_to_fit();
        return false;
    }
    return true;
}

std::vector<uint8_t> ExifFromChunk(const uint8_t* pData, size_t nSize)
{
    if (nSize >= kExifSignatureSize && std::memcmp(pData, kExifSignature, kExifSignatureSize) == 0) {
        pData += kExifSignatureSize;
        nSize -= kExifSignatureSize;
    }
    static const uint8_t kIntel[4] = {'I', 'I', 42, 0};
    static const uint8_t kMotorola[4] = {'M', 'M', 0, 42};
    // The size test comes first so that memcmp stays within a block shorter than the 8-byte TIFF
    // header.
    if (nSize < 8 || (std::memcmp(pData, kIntel, 4) != 0 && std::memcmp(pData, kMotorola, 4) != 0))
        return {};
    return std::vector<uint8_t>(pData, pData + nSize);
}
