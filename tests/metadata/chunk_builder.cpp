/*
 * Builds whole PNG, WebP and GIF files in memory by appending bytes to vectors. Data moves outward
 * in steps: a payload is made first, then framed as a chunk or extension, and the Build functions
 * join the framed pieces behind a signature and size fields. PNG numbers go in big-endian, WebP
 * and GIF ones little-endian, each through its own put helper. The Build functions append the
 * callers' pieces as they are, so a payload such as IccpData's must pass through PngChunk first.
 */
#include "chunk_builder.h"

#include <zlib.h>

#include <cstring>

namespace {

void put32be(Bytes& b, uint32_t v)
{
    b.insert(b.end(), {uint8_t(v >> 24), uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v)});
}

void put32le(Bytes& b, uint32_t v)
{
    b.insert(b.end(), {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)});
}

void put24le(Bytes& b, uint32_t v)
{
    b.insert(b.end(), {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16)});
}

void put16le(Bytes& b, uint32_t v)
{
    b.insert(b.end(), {uint8_t(v), uint8_t(v >> 8)});
}

void append(Bytes& b, const Bytes& more)
{
    b.insert(b.end(), more.begin(), more.end());
}

// 600 bytes become blocks of 255, 255 and 90, each behind its length byte. Empty data leaves only
// the closing zero.
void subBlocks(Bytes& b, const Bytes& data)
{
    for (size_t i = 0; i < data.size(); i += 255) {
        const size_t n = std::min<size_t>(255, data.size() - i);
        b.push_back(uint8_t(n));
        b.insert(b.end(), data.begin() + ptrdiff_t(i), data.begin() + ptrdiff_t(i + n));
    }
    b.push_back(0);
}

// LZW with 8-bit codes, cleared before the table would need wider ones:
// every code stays 9 bits, which any decoder reads.
Bytes lzwLiterals(const Bytes& indices)
{
    // After a clear the next free code is 258. The first literal adds no table entry and the other
    // 253 fill 258 to 510, so the table never reaches the size that calls for 10-bit codes.
    constexpr uint32_t kClear = 256, kEnd = 257, kRun = 254;
    Bytes out;
    uint32_t nBits = 0, nCount = 0;
    auto put = [&](uint32_t nCode) {
        // Codes are packed from the lowest bit up. At most 7 bits wait here, so 9 more make 16 and
        // still fit: after a clear (256) a zero byte goes out and one set bit stays behind.
        nBits |= nCode << nCount;
        nCount += 9;
        for (; nCount >= 8; nCount -= 8, nBits >>= 8)
            out.push_back(uint8_t(nBits));
    };
    for (size_t i = 0; i < indices.size(); ++i) {
        if (i % kRun == 0)
            put(kClear);
        put(indices[i]);
    }
    put(kEnd);
    if (nCount > 0)
        out.push_back(uint8_t(nBits));
    return out;
}

}  // namespace

Bytes Deflated(const Bytes& data)
{
    // On entry nSize is the buffer's capacity, on return the stream's real length, hence the
    // resize below.
    uLongf nSize = compressBound(uLong(data.size()));
    Bytes out(nSize);
    if (compress(out.data(), &nSize, data.data(), uLong(data.size())) != Z_OK)
        return {};
    out.resize(nSize);
    return out;
}

Bytes PngChunk(const char* pszType, const Bytes& data)
{
    Bytes b;
    put32be(b, uint32_t(data.size()));
    b.insert(b.end(), pszType, pszType + 4);
    append(b, data);
    // The CRC starts at offset 4, behind the length, which it must not cover.
    put32be(b, uint32_t(crc32(0, b.data() + 4, uInt(4 + data.size()))));
    return b;
}

Bytes IccpData(const Bytes& profile)
{
    static const char kName[] = "ICC Profile";
    // sizeof counts the string's closing zero, which ends the name in the chunk. The zero pushed
    // next is the compression method.
    Bytes b(kName, kName + sizeof kName);
    b.push_back(0);
    append(b, Deflated(profile));
    return b;
}

Bytes XmpItxtData(const std::string& strXmp, bool bCompressed)
{
    static const char kKeyword[] = "XML:com.adobe.xmp";
    Bytes b(kKeyword, kKeyword + sizeof kKeyword);
    b.insert(b.end(), {uint8_t(bCompressed), 0, 0, 0});  // flag, method, no language, no translation
    const Bytes text(strXmp.begin(), strXmp.end());
    append(b, bCompressed ? Deflated(text) : text);
    return b;
}

Bytes BuildPng(int nWidth, int nHeight, const Bytes& rgb, const std::vector<Bytes>& before,
               const std::vector<Bytes>& after)
{
    Bytes b = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    Bytes header;
    put32be(header, uint32_t(nWidth));
    put32be(header, uint32_t(nHeight));
    header.insert(header.end(), {8, 2, 0, 0, 0});  // 8-bit RGB, deflate, adaptive filters, not interlaced
    append(b, PngChunk("IHDR", header));
    for (const Bytes& chunk : before)
        append(b, chunk);
    Bytes rows;
    // rgb must hold at least nWidth * nHeight * 3 bytes, as the rows are copied unchecked. A 2 x 2
    // picture gives two rows of 1 + 6 bytes.
    const size_t nRow = size_t(nWidth) * 3;
    for (int y = 0; y < nHeight; ++y) {
        rows.push_back(0);  // no filter
        rows.insert(rows.end(), rgb.begin() + ptrdiff_t(nRow * size_t(y)), rgb.begin() + ptrdiff_t(nRow * size_t(y + 1)));
    }
    append(b, PngChunk("IDAT", Deflated(rows)));
    for (const Bytes& chunk : after)
        append(b, chunk);
    append(b, PngChunk("IEND", {}));
    return b;
}

Bytes WebpChunk(const char* pszType, const Bytes& data)
{
    Bytes b(pszType, pszType + 4);
    put32le(b, uint32_t(data.size()));
    append(b, data);
    // The size field keeps the unpadded length: 5 bytes of data are stored as size 5 but take 8 +
    // 5 + 1 bytes.
    if (data.size() & 1)
        b.push_back(0);
    return b;
}

Bytes BuildWebp(uint8_t nFlags, int nWidth, int nHeight, const std::vector<Bytes>& chunks)
{
    Bytes vp8x = {nFlags, 0, 0, 0};
    // The canvas is stored less one, so both sides must be at least 1.
    put24le(vp8x, uint32_t(nWidth - 1));
    put24le(vp8x, uint32_t(nHeight - 1));
    Bytes body = {'W', 'E', 'B', 'P'};
    append(body, WebpChunk("VP8X", vp8x));
    for (const Bytes& chunk : chunks)
        append(body, chunk);
    Bytes b = {'R', 'I', 'F', 'F'};
    // The RIFF size counts "WEBP" and the chunks but not the eight bytes of tag and size before
    // them.
    put32le(b, uint32_t(body.size()));
    append(b, body);
    return b;
}

namespace {

// The extension's introducer and label, and the identifier's sub-block.
Bytes applicationHead(const char* pszId)
{
    Bytes b = {0x21, 0xFF, 11};
    for (int i = 0; i < 11; ++i)
        b.push_back(uint8_t(pszId[i]));
    return b;
}

}  // namespace

Bytes GifApplication(const char* pszId, const Bytes& data)
{
    Bytes b = applicationHead(pszId);
    subBlocks(b, data);
    return b;
}

Bytes GifXmpApplication(const std::string& strXmp)
{
    Bytes b = applicationHead("XMP DataXMP");
    b.insert(b.end(), strXmp.begin(), strXmp.end());
    b.push_back(0x01);
    // With this countdown, a reader that skips the packet as sub-blocks lands on the last zero
    // wherever it enters: the byte 254 has exactly 254 bytes between itself and that zero. A zero
    // byte in the packet would end the skipping too early.
    for (int i = 255; i >= 0; --i)
        b.push_back(uint8_t(i));
    b.push_back(0);
    return b;
}

Bytes BuildGif(int nWidth, int nHeight, const std::vector<std::array<uint8_t, 3>>& colours, const Bytes& indices,
               const std::vector<Bytes>& extensions)
{
    Bytes b = {'G', 'I', 'F', '8', '9', 'a'};
    put16le(b, uint32_t(nWidth));
    put16le(b, uint32_t(nHeight));
    uint8_t nTableBits = 0;  // the table holds 2 << nTableBits colours
    // Three colours give nTableBits 1 and a table of four, the missing one filled with black
    // below.
    while ((size_t(2) << nTableBits) < colours.size())
        ++nTableBits;
    b.insert(b.end(), {uint8_t(0x80 | nTableBits), 0, 0});
    for (size_t i = 0; i < (size_t(2) << nTableBits); ++i) {
        const std::array<uint8_t, 3> c = i < colours.size() ? colours[i] : std::array<uint8_t, 3>{};
        b.insert(b.end(), c.begin(), c.end());
    }
    for (const Bytes& extension : extensions)
        append(b, extension);
    b.push_back(0x2C);
    put16le(b, 0);
    put16le(b, 0);
    put16le(b, uint32_t(nWidth));
    put16le(b, uint32_t(nHeight));
    b.push_back(0);  // no local table, not interlaced
    // The code size sets the clear code to 1 << 8 = 256, which lzwLiterals relies on however few
    // colours there are.
    b.push_back(8);  // LZW code size
    subBlocks(b, lzwLiterals(indices));
    b.push_back(0x3B);
    return b;
}
