#include "colour/gray_conversion.h"

#include "colour/icc_profile.h"

#include <algorithm>
#include <array>
#include <cmath>

bool ConvertGrayToSrgb(const std::vector<uint8_t>& profile, uint8_t* pPixels, int nWidth, int nHeight,
                       qsizetype nStride)
{
    LcmsProfilePtr pGray = OpenPictureProfile(profile.data(), profile.size(), cmsSigGrayData);
    if (!pGray || !pPixels || nWidth <= 0 || nHeight <= 0 || nStride < qsizetype(nWidth) * 3)
        return false;
    LcmsProfilePtr pSrgb(cmsCreate_sRGBProfileTHR(QuietLcmsContext()));
    if (!pSrgb)
        return false;
    // 256 levels are all there is: each is converted exactly, in floating
    // point without a precalculated table, and the pixels are looked up.
    cmsHTRANSFORM hExact = cmsCreateTransformTHR(QuietLcmsContext(), pGray.get(), TYPE_GRAY_DBL, pSrgb.get(),
                                                 TYPE_RGB_DBL, INTENT_RELATIVE_COLORIMETRIC, cmsFLAGS_NOOPTIMIZE);
    if (!hExact)
        return false;
    std::array<double, 256> levels;
    for (size_t i = 0; i < levels.size(); ++i)
        levels[i] = double(i) / 255;
    std::array<double, 256 * 3> rgb;
    cmsDoTransform(hExact, levels.data(), rgb.data(), cmsUInt32Number(levels.size()));
    cmsDeleteTransform(hExact);
    // Three bytes a level in the pixels' order: blue, green, red.
    std::array<std::array<uint8_t, 3>, 256> table;
    for (size_t i = 0; i < table.size(); ++i)
        for (size_t c = 0; c < 3; ++c)
            table[i][2 - c] = uint8_t(std::lround(std::clamp(rgb[i * 3 + c], 0.0, 1.0) * 255));
    for (int y = 0; y < nHeight; ++y) {
        uint8_t* px = pPixels + qsizetype(y) * nStride;
        for (int x = 0; x < nWidth; ++x, px += 3)
            for (size_t c = 0; c < 3; ++c)
                px[c] = table[px[c]][c];
    }
    return true;
}
