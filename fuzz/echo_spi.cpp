// A plug-in for fuzzing the host: it claims every file and hands its bytes
// back as the two blocks, as a careless or hostile plug-in might. Byte 0 is
// the result GetPicture returns (0 success, 4 out of memory, ...), byte 1
// which blocks it hands over whatever the result (bit 0 the header block,
// bit 1 the rows), bytes 2-3 the size of the header block; the rest is split
// between the blocks.
#include "sources/susie_api.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

extern "C" {

SPI_EXPORT int SPI_CALL GetPluginInfo(int infono, char* buf, int buflen)
{
    if (infono != 0 || buflen < 5)
        return 0;
    std::memcpy(buf, SPI_VERSION_IMPORT, 5);
    return 4;
}

SPI_EXPORT int SPI_CALL IsSupported(char*, uintptr_t dw)
{
    return dw != 0;
}

SPI_EXPORT int SPI_CALL GetPicture(char* buf, long, unsigned int, SPI_HANDLE* pHBInfo, SPI_HANDLE* pHBm,
                                   SPI_PROGRESS, long)
{
    std::FILE* pFile = std::fopen(buf, "rb");
    if (!pFile)
        return SPI_FILE_READ_ERROR;
    std::vector<unsigned char> data;
    unsigned char chunk[4096];
    size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, pFile)) > 0)
        data.insert(data.end(), chunk, chunk + n);
    std::fclose(pFile);
    if (data.size() < 4)
        return SPI_BROKEN_DATA;
    const int nResult = data[0];
    const unsigned nBlocks = data[1];
    size_t nInfo = size_t(data[2] | data[3] << 8);
    const size_t nRest = data.size() - 4;
    if (nInfo > nRest)
        nInfo = nRest;
    // Blocks of exactly the bytes given, at least one byte each.
    if (nBlocks & 1) {
        *pHBInfo = std::malloc(nInfo ? nInfo : 1);
        std::memcpy(*pHBInfo, data.data() + 4, nInfo);
    }
    if (nBlocks & 2) {
        *pHBm = std::malloc(nRest - nInfo ? nRest - nInfo : 1);
        std::memcpy(*pHBm, data.data() + 4 + nInfo, nRest - nInfo);
    }
    return nResult;
}

}  // extern "C"
