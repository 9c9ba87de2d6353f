#pragma once
// Picture files for the shipped plug-ins, written with each format's own
// library. Each writer returns false if the library refused.
#include <QString>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

using Rgb = std::array<uint8_t, 3>;

struct PngImage {
    uint32_t nWidth = 0;
    uint32_t nHeight = 0;
    int nColorType = 0;     // PNG_COLOR_TYPE_*
    int nBitDepth = 8;
    bool bInterlaced = false;
    std::vector<Rgb> palette;
    std::vector<uint8_t> paletteAlpha;   // tRNS of a palette picture
    int nTransparentGray = -1;           // tRNS of a gray picture
    std::vector<std::string> texts;      // written as tEXt, zTXt and iTXt chunks in turn
    std::vector<std::vector<uint8_t>> rows;  // packed as stored: 16-bit samples big-endian
};
bool WritePng(const QString& strPath, const PngImage& image);

struct TiffImage {
    uint32_t nWidth = 0;
    uint32_t nHeight = 0;
    uint16_t nSamples = 3;
    uint16_t nBitsPerSample = 8;
    uint16_t nPhotometric = 0;       // PHOTOMETRIC_*
    std::vector<uint16_t> colorMap;  // red, green, blue runs of 2^bits entries
    std::vector<uint8_t> data;       // rows top first, samples interleaved, native byte order
    uint16_t nOrientation = 0;       // TIFFTAG_ORIENTATION; 0 writes none
};
bool WriteTiff(const QString& strPath, const TiffImage& image);

struct GifImage {
    int nScreenWidth = 0;
    int nScreenHeight = 0;
    int nLeft = 0;
    int nTop = 0;
    int nWidth = 0;
    int nHeight = 0;
    bool bInterlaced = false;
    int nTransparent = -1;
    std::vector<Rgb> colors;         // 2, 4, ... 256 entries
    std::vector<uint8_t> indices;    // the frame's rows, top first
};
bool WriteGif(const QString& strPath, const GifImage& image);

// Lossless, from blue, green, red, alpha pixels, top row first.
bool WriteWebpLossless(const QString& strPath, int nWidth, int nHeight, const std::vector<uint8_t>& bgra,
                       bool bAlpha);

// An animation of lossless frames of one size, each blue, green, red, alpha
// pixels, top row first.
bool WriteWebpAnimation(const QString& strPath, int nWidth, int nHeight,
                        const std::vector<std::vector<uint8_t>>& frames);
