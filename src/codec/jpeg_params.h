#pragma once
#include <cstdint>

// One compression: five signed 32-bit words in this order.
struct JpegParams {
    int32_t quality = 85;
    int32_t horizontal = 2;  // sampling factors of the luminance component
    int32_t vertical = 2;
    int32_t progressive = 0;
    int32_t grayscale = 0;

    bool operator==(const JpegParams&) const = default;
};
static_assert(sizeof(JpegParams) == 20);

// What one compression takes: the record, and beside it (the record's five
// words are a fixed layout) whether the Huffman tables are made for the
// picture. Optimised tables shrink the stream and never change its pixels;
// off, the library's standard tables give the bytes they always gave.
// Progressive streams are optimised by the library either way.
struct JpegEncoding {
    JpegEncoding() = default;
    JpegEncoding(const JpegParams& p, int32_t nOptimizeCoding = 0) : params(p), optimizeCoding(nOptimizeCoding) {}

    JpegParams params;
    int32_t optimizeCoding = 0;

    bool operator==(const JpegEncoding&) const = default;
};

// One row of the down-sampling table: 36 bytes.
struct SamplingMode {
    char szName[32];
    uint16_t wHorizontal;
    uint16_t wVertical;
};
static_assert(sizeof(SamplingMode) == 36);

constexpr int kSamplingModeCount = 10;
// The widest and tallest picture a JPEG stream can hold.
constexpr int kMaxJpegSide = 65500;
constexpr int kStandardSamplingMode = 3;  // "4:1:1 (2x2)"
extern const SamplingMode kSamplingModes[kSamplingModeCount];

// Index of the first row with both factors, or -1.
int FindSamplingMode(int32_t nHorizontal, int32_t nVertical);
// The row for indices 1 to 9; null for 0 and anything out of range.
const SamplingMode* GetSamplingMode(int nIndex);
// Whether the encoder can write a colour stream with these luminance factors:
// each 1 to 4, and at most ten blocks in a unit with the two chroma blocks.
bool IsSamplingPossible(int32_t nHorizontal, int32_t nVertical);
