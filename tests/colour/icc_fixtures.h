#pragma once
// ICC profiles made by the tests (and the fuzz seeds) with Little CMS from
// published figures, each as the bytes a JPEG would carry.
#include <cstdint>
#include <vector>

// Display P3: its primaries, D65 white, the sRGB tone curve.
std::vector<uint8_t> MakeDisplayP3Profile();
// Compatible with Adobe RGB (1998): its primaries, D65 white, gamma 563/256.
std::vector<uint8_t> MakeAdobeRgbProfile();
// Little CMS's own sRGB, the profile the transforms convert to.
std::vector<uint8_t> MakeLittleCmsSrgbProfile();
// sRGB from its published chromaticities, its tone curve tabulated in 1024
// steps as many embedded sRGB profiles carry it, not Little CMS's own.
std::vector<uint8_t> MakeTabulatedSrgbProfile();
// sRGB's primaries with a plain gamma of 2.2: close to sRGB, but not within a code value.
std::vector<uint8_t> MakeGamma22SrgbProfile();
// An RGB input profile that is only a table (A2B0, 17 points a side, to Lab):
// wide primaries and a gamma of 3, where Little CMS's precalculated tables
// stray by 10 code values and more.
std::vector<uint8_t> MakeTableRgbProfile();
// Profiles of pictures that are not RGB: gray (gamma 2.2), CMYK (an output
// profile with small tables both ways), Lab (Little CMS's identity).
std::vector<uint8_t> MakeGrayProfile();
std::vector<uint8_t> MakeCmykProfile();
std::vector<uint8_t> MakeLabProfile();
