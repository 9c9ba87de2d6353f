/*
 * Presents a file's tail or a caller's block as one pointer and size. Open picks the source from
 * the flag and sets m_pOwned for file input alone, so the destructor frees what was read and
 * leaves the caller's memory untouched. A set m_pData makes a second Open fail.
 */
#include "spi_input.h"

#include "sources/susie_api.h"

#include <cstdio>
#include <cstdlib>

CSpiInput::CSpiInput()
    : m_pData(nullptr)
    , m_nSize(0)
    , m_pOwned(nullptr)
{
}

CSpiInput::~CSpiInput()
{
    std::free(m_pOwned);
}

int CSpiInput::Open(const char* pBuf, long nLen, unsigned nFlag)
{
    if (!pBuf || nLen < 0 || m_pData)
        return SPI_OTHER_ERROR;
    switch (nFlag & SPI_INPUT_MASK) {
    case SPI_INPUT_MEMORY:
        if (uint64_t(nLen) > kMaxSpiInputBytes)
            return SPI_NO_MEMORY;
        // Not copied: the caller's block must stay valid while Data is used.
        m_pData = reinterpret_cast<const uint8_t*>(pBuf);
        m_nSize = size_t(nLen);
        return SPI_SUCCESS;
    case SPI_INPUT_FILE:
        break;
    default:
        return SPI_NO_FUNCTION;
    }

    std::FILE* pFile = std::fopen(pBuf, "rb");
    if (!pFile)
        return SPI_FILE_READ_ERROR;
    int nResult = SPI_FILE_READ_ERROR;
    long nEnd = -1;
    if (std::fseek(pFile, 0, SEEK_END) == 0)
        nEnd = std::ftell(pFile);
    // nLen is the start offset here: 100 bytes from offset 20 leave 80. A failed size query leaves
    // -1, below any accepted nLen.
    if (nEnd >= nLen && std::fseek(pFile, nLen, SEEK_SET) == 0) {
        const uint64_t nSize = uint64_t(nEnd - nLen);
        // One byte more than needed, so that an empty rest is not a null block.
        uint8_t* pData = nSize <= kMaxSpiInputBytes ? static_cast<uint8_t*>(std::malloc(size_t(nSize) + 1)) : nullptr;
        if (!pData)
            nResult = SPI_NO_MEMORY;
        else if (std::fread(pData, 1, size_t(nSize), pFile) != nSize)
            std::free(pData);
        else {
            m_pOwned = pData;
            m_pData = pData;
            m_nSize = size_t(nSize);
            nResult = SPI_SUCCESS;
        }
    }
    std::fclose(pFile);
    return nResult;
}
