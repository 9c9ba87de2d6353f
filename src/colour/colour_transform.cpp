#include "colour/colour_transform.h"

#include "colour/icc_profile.h"

#include <lcms2.h>

#include <QtGlobal>

#include <algorithm>
#include <cstdlib>

namespace {

// RGB32 as it lies in memory: B, G, R, X on little-endian machines. The
// fourth byte is an extra channel Little CMS leaves where it is.
#if Q_BYTE_ORDER == Q_LITTLE_ENDIAN
constexpr cmsUInt32Number kRgb32Format = TYPE_BGRA_8;
constexpr size_t kRgb32Offset[3] = {0, 1, 2};  // where blue, green and red lie
#else
constexpr cmsUInt32Number kRgb32Format = TYPE_ARGB_8;
constexpr size_t kRgb32Offset[3] = {3, 2, 1};
#endif

// Relative colorimetric: colours inside sRGB's gamut stay exactly as the
// profile says, which a fair look at compression artefacts needs. For matrix
// profiles (nearly all photographs) every intent but absolute gives the same
// result anyway; for table profiles perceptual would remap the whole picture.
constexpr cmsUInt32Number kIntent = INTENT_RELATIVE_COLORIMETRIC;

// A table profile's precalculated table, even the finest, strays by ten code
// values and more from the exact conversion where colours leave sRGB's gamut:
// its pixels go through the profile's own stages. Matrix profiles keep Little
// CMS's exact shortcut, many times faster.
cmsUInt32Number flagsFor(cmsHPROFILE hProfile)
{
    // Asked for A2B0, which every table profile has: the colorimetric intents fall back to it.
    return cmsIsCLUT(hProfile, INTENT_PERCEPTUAL, LCMS_USED_AS_INPUT) ? cmsUInt32Number(cmsFLAGS_NOOPTIMIZE) : 0;
}

// The colours the sRGB check converts: a grid over the cube (every 15th code
// value, 0 and 255 included) and every level of grey and of each primary,
// where tone curves differ most.
std::vector<uint8_t> srgbCheckPixels()
{
    std::vector<uint8_t> pixels;
    for (int r = 0; r <= 255; r += 15)
        for (int g = 0; g <= 255; g += 15)
            for (int b = 0; b <= 255; b += 15)
                pixels.insert(pixels.end(), {uint8_t(b), uint8_t(g), uint8_t(r), 255});
    for (int v = 0; v <= 255; ++v) {
        const uint8_t c = uint8_t(v);
        pixels.insert(pixels.end(), {c, c, c, 255, 0, 0, c, 255, 0, c, 0, 255, c, 0, 0, 255});
    }
    return pixels;
}

// Within one code value everywhere: the rounding of the transform itself, and
// what separates sRGB profiles that were made from slightly different figures.
bool movesNoColour(cmsHTRANSFORM hTransform)
{
    const std::vector<uint8_t> before = srgbCheckPixels();
    std::vector<uint8_t> after = before;
    cmsDoTransform(hTransform, before.data(), after.data(), cmsUInt32Number(before.size() / 4));
    for (size_t i = 0; i < before.size(); ++i)
        if (i % 4 != 3 && std::abs(int(before[i]) - int(after[i])) > 1)
            return false;
    return true;
}

}  // namespace

CColourTransform::CColourTransform(const std::vector<uint8_t>& profile)
    : CColourTransform(profile.data(), profile.size())
{
}

CColourTransform::CColourTransform(const uint8_t* pProfile, size_t nSize)
{
    const cmsContext context = QuietLcmsContext();
    LcmsProfilePtr pSource = OpenPictureProfile(pProfile, nSize, cmsSigRgbData);
    if (!pSource)
        return;
    LcmsProfilePtr pSrgb(cmsCreate_sRGBProfileTHR(context));
    if (!pSrgb)
        return;
    // Since Little CMS 2.3 each call works on its own copy of the one-pixel
    // cache, so one transform serves every thread.
    cmsHTRANSFORM hTransform = cmsCreateTransformTHR(context, pSource.get(), kRgb32Format, pSrgb.get(),
                                                     kRgb32Format, kIntent, flagsFor(pSource.get()));
    if (!hTransform)
        return;
    std::shared_ptr<void> pTransform(hTransform, cmsDeleteTransform);
    m_bValid = true;
    if (!movesNoColour(hTransform))
        m_pTransform = std::move(pTransform);
}

void CColourTransform::Apply(QImage& image) const
{
    if (!m_pTransform || image.isNull())
        return;
    if (image.format() != QImage::Format_RGB32 && image.format() != QImage::Format_ARGB32)
        return;
    ApplyToRows(image.bits(), image.width(), image.height(), image.bytesPerLine());
}

void CColourTransform::ApplyToBgrRows(uint8_t* pPixels, int nWidth, int nHeight, qsizetype nStride) const
{
    if (!m_pTransform || !pPixels || nWidth <= 0 || nHeight <= 0 || nStride < qsizetype(nWidth) * 3)
        return;
    // Through a row of RGB32: the one transform serves both layouts.
    std::vector<uint8_t> row(size_t(nWidth) * 4);
    for (int y = 0; y < nHeight; ++y) {
        uint8_t* pRow = pPixels + qsizetype(y) * nStride;
        for (int x = 0; x < nWidth; ++x)
            for (int c = 0; c < 3; ++c)
                row[size_t(x) * 4 + kRgb32Offset[c]] = pRow[x * 3 + c];
        ApplyToRows(row.data(), nWidth, 1, qsizetype(row.size()));
        for (int x = 0; x < nWidth; ++x)
            for (int c = 0; c < 3; ++c)
                pRow[x * 3 + c] = row[size_t(x) * 4 + kRgb32Offset[c]];
    }
}

void CColourTransform::ApplyToRows(uint8_t* pPixels, int nWidth, int nHeight, qsizetype nStride) const
{
    if (!m_pTransform || !pPixels || nWidth <= 0 || nHeight <= 0 || nStride < qsizetype(nWidth) * 4)
        return;
    // The library counts a line's bytes in 32 bits: bands of rows keep every
    // offset it computes well inside that.
    const qsizetype nBandRows = std::max<qsizetype>(1, (qsizetype(1) << 30) / nStride);
    for (qsizetype y = 0; y < nHeight; y += nBandRows) {
        const qsizetype nRows = std::min<qsizetype>(nBandRows, nHeight - y);
        uint8_t* pBand = pPixels + y * nStride;
        if (nRows == 1)
            cmsDoTransform(m_pTransform.get(), pBand, pBand, cmsUInt32Number(nWidth));
        else
            cmsDoTransformLineStride(m_pTransform.get(), pBand, pBand, cmsUInt32Number(nWidth),
                                     cmsUInt32Number(nRows), cmsUInt32Number(nStride), cmsUInt32Number(nStride),
                                     0, 0);
    }
}
