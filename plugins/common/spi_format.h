#pragma once
// What one plug-in knows about its format; the exports shared by all plug-ins
// (spi_exports.cpp) do the rest. Each plug-in defines g_spiFormat once.
#include <cstddef>
#include <cstdint>

class CPackedDib;

struct SpiFormat {
    const char* pszName;         // info 1
    const char* pszPattern;      // info 2: the file patterns, "*.tif;*.tiff"
    const char* pszDescription;  // info 3
    // True if the first nSize bytes begin a file of this format; reads only those.
    bool (*pfnIsHead)(const uint8_t* pHead, size_t nSize);
    // Decodes a whole file held in memory into dib; an SPI_ result.
    int (*pfnDecode)(const uint8_t* pData, size_t nSize, CPackedDib& dib);
};

extern const SpiFormat g_spiFormat;
