#pragma once
// Streams of kinds the codec never writes (CMYK, YCCK, gray, unknown spaces),
// made with the library itself at quality 100 without subsampling, every
// pixel holding the same samples. For the codec's tests and the fuzz seeds.
#include <cstdint>
#include <cstdio>
#include <vector>

#include <jpeglib.h>

std::vector<uint8_t> EncodeWithLibrary(int w, int h, int nComponents, J_COLOR_SPACE inSpace, J_COLOR_SPACE fileSpace,
                                       bool bAdobe, const std::vector<uint8_t>& samplesPerPixel);
