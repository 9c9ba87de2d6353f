// Mutations for the PNG plug-in's target: libFuzzer's own, then every chunk
// that lies whole within the input gets the CRC its type and data call for,
// so that mutated inputs reach the chunk readers instead of the CRC check.
#include <cstddef>
#include <cstdint>

extern "C" size_t LLVMFuzzerMutate(uint8_t* pData, size_t nSize, size_t nMaxSize);

namespace {

uint32_t crc32(const uint8_t* p, size_t n)
{
    static const auto table = [] {
        struct {
            uint32_t v[256];
        } t{};
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t c = i;
            for (int k = 0; k < 8; ++k)
                c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t.v[i] = c;
        }
        return t;
    }();
    uint32_t c = 0xFFFFFFFFu;
    for (size_t i = 0; i < n; ++i)
        c = table.v[(c ^ p[i]) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

uint32_t get32(const uint8_t* p)
{
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

}  // namespace

extern "C" size_t LLVMFuzzerCustomMutator(uint8_t* pData, size_t nSize, size_t nMaxSize, unsigned /*nSeed*/)
{
    nSize = LLVMFuzzerMutate(pData, nSize, nMaxSize);
    // Chunks follow the 8-byte signature: length, type, data, CRC of type and data.
    size_t nPos = 8;
    while (nPos <= nSize && nSize - nPos >= 12) {
        const uint32_t nLength = get32(pData + nPos);
        if (nLength > nSize - nPos - 12)
            break;
        const uint32_t nCrc = crc32(pData + nPos + 4, size_t(nLength) + 4);
        uint8_t* p = pData + nPos + 8 + nLength;
        for (int i = 0; i < 4; ++i)
            p[i] = uint8_t(nCrc >> (24 - 8 * i));
        nPos += 12 + size_t(nLength);
    }
    return nSize;
}
