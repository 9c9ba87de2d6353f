/*
 * Builds small ICC profiles in memory for colour tests and hands each back as serialized bytes.
 * Matrix RGB profiles go through rgbProfile, which pairs a set of primaries with one tone curve,
 * while the CMYK and table RGB ones start from an empty placeholder that writeTable fills with a
 * sampled grid. The makers finish in saveAndClose, which turns the handle into bytes and releases
 * it. A failure along the way comes back as an empty vector, so callers should check for that.
 */
#include "icc_fixtures.h"

#include <lcms2.h>

#include <algorithm>
#include <cmath>

namespace {

// Every profile's white: D65 as xy, which Little CMS adapts to D50 itself.
constexpr cmsCIExyY kD65 = {0.3127, 0.3290, 1.0};

// Takes ownership of the handle: it is closed whether or not saving worked, and must not be used
// afterwards. A null handle gives an empty vector, so makers can pass a failed creation straight
// in.
std::vector<uint8_t> saveAndClose(cmsHPROFILE hProfile)
{
    std::vector<uint8_t> bytes;
    cmsUInt32Number nSize = 0;
    // With a null buffer the call only reports the size needed; the second call writes into a
    // buffer of that size.
    if (hProfile && cmsSaveProfileToMem(hProfile, nullptr, &nSize) && nSize > 0) {
        bytes.resize(nSize);
        if (!cmsSaveProfileToMem(hProfile, bytes.data(), &nSize))
            bytes.clear();
    }
    if (hProfile)
        cmsCloseProfile(hProfile);
    return bytes;
}

// One curve for all three channels; the profile keeps its own copies.
std::vector<uint8_t> rgbProfile(const cmsCIExyYTRIPLE& primaries, cmsToneCurve* pCurve)
{
    // Takes ownership of pCurve and frees it on success and failure alike, so callers can pass a
    // freshly built curve, even a null one.
    cmsToneCurve* curves[3] = {pCurve, pCurve, pCurve};
    cmsHPROFILE hProfile = pCurve ? cmsCreateRGBProfile(&kD65, &primaries, curves) : nullptr;
    if (pCurve)
        cmsFreeToneCurve(pCurve);
    return saveAndClose(hProfile);
}

// The sRGB decoding curve: a line near black, then a 2.4 power.
cmsToneCurve* srgbCurve()
{
    // Little CMS type 4 takes g, a, b, c, d: (aX + b)^g from d upwards, cX below. An input of 1
    // gives (1/1.055 + 0.055/1.055)^2.4 = 1.
    const cmsFloat64Number params[5] = {2.4, 1 / 1.055, 0.055 / 1.055, 1 / 12.92, 0.04045};
    return cmsBuildParametricToneCurve(nullptr, 4, params);
}

// Shared by the tabulated and the gamma 2.2 profile, so those two differ only in their tone curve.
constexpr cmsCIExyYTRIPLE kSrgbPrimaries = {{0.64, 0.33, 1.0}, {0.30, 0.60, 1.0}, {0.15, 0.06, 1.0}};

// A CMYK device whose black alone makes the lightness: enough for a profile
// Little CMS takes, not a model of any press.
cmsInt32Number cmykToLab(const cmsUInt16Number in[], cmsUInt16Number out[], void*)
{
    // The heaviest of the four inks sets the lightness. On the two-point grid used here each input
    // is 0 or 0xFFFF: no ink gives 0xFFFF, any full ink gives 0.
    const int nInk = std::max({in[0], in[1], in[2], in[3]});
    out[0] = cmsUInt16Number(0xFFFF - nInk);
    out[1] = out[2] = 0x8080;
    return TRUE;
}

// Reads only the lightness and answers with black alone: 0xFFFF gives no ink, 0 gives full black.
cmsInt32Number labToCmyk(const cmsUInt16Number in[], cmsUInt16Number out[], void*)
{
    out[0] = out[1] = out[2] = 0;
    out[3] = cmsUInt16Number(0xFFFF - in[0]);
    return TRUE;
}

// Display P3's primaries (adapted to D50) after a gamma of 3, as v2 Lab.
cmsInt32Number wideRgbToLab(const cmsUInt16Number in[], cmsUInt16Number out[], void*)
{
    double c[3];
    for (int i = 0; i < 3; ++i)
        c[i] = std::pow(in[i] / 65535.0, 3.0);
    // Each row sums to the D50 white (0.9642, 1.0, 0.8249), so full RGB comes out as L 100 with a
    // and b about 0.
    const cmsCIEXYZ xyz = {0.5151 * c[0] + 0.2920 * c[1] + 0.1571 * c[2], 0.2412 * c[0] + 0.6922 * c[1] + 0.0666 * c[2],
                           -0.0011 * c[0] + 0.0419 * c[1] + 0.7841 * c[2]};
    cmsCIELab lab;
    cmsXYZ2Lab(cmsD50_XYZ(), &lab, &xyz);
    cmsFloat2LabEncodedV2(out, &lab);
    return TRUE;
}

// Samples the function at nPoints^nIn grid nodes, 2^4 = 16 for CMYK and 17^3 = 4913 for the RGB
// table, and stores the result under nTag. The profile stays the caller's to close, also on
// failure.
bool writeTable(cmsHPROFILE hProfile, cmsTagSignature nTag, int nIn, int nOut, cmsSAMPLER16 sampler, int nPoints = 2)
{
    cmsPipeline* pPipeline = cmsPipelineAlloc(nullptr, cmsUInt32Number(nIn), cmsUInt32Number(nOut));
    cmsStage* pTable = cmsStageAllocCLut16bit(nullptr, cmsUInt32Number(nPoints), cmsUInt32Number(nIn),
                                              cmsUInt32Number(nOut), nullptr);
    bool bOk = pPipeline && pTable && cmsStageSampleCLut16bit(pTable, sampler, nullptr, 0) &&
               cmsPipelineInsertStage(pPipeline, cmsAT_END, pTable);
    // Without this the stage would be freed twice, once here and once with the pipeline.
    if (bOk)
        pTable = nullptr;  // the pipeline owns it now
    bOk = bOk && cmsWriteTag(hProfile, nTag, pPipeline);
    if (pTable)
        cmsStageFree(pTable);
    // Freed after a successful write too, since cmsWriteTag stores a copy of its own.
    if (pPipeline)
        cmsPipelineFree(pPipeline);
    return bOk;
}

}  // namespace

std::vector<uint8_t> MakeDisplayP3Profile()
{
    const cmsCIExyYTRIPLE primaries = {{0.680, 0.320, 1.0}, {0.265, 0.690, 1.0}, {0.150, 0.060, 1.0}};
    return rgbProfile(primaries, srgbCurve());
}

std::vector<uint8_t> MakeAdobeRgbProfile()
{
    const cmsCIExyYTRIPLE primaries = {{0.64, 0.33, 1.0}, {0.21, 0.71, 1.0}, {0.15, 0.06, 1.0}};
    // 563/256 is 2.19921875, which is why this is not written as 2.2.
    return rgbProfile(primaries, cmsBuildGamma(nullptr, 563.0 / 256.0));
}

std::vector<uint8_t> MakeLittleCmsSrgbProfile()
{
    return saveAndClose(cmsCreate_sRGBProfile());
}

std::vector<uint8_t> MakeTabulatedSrgbProfile()
{
    std::vector<cmsUInt16Number> table(1024);
    for (size_t i = 0; i < table.size(); ++i) {
        // Dividing by 1023 puts the last entry at exactly 1. Entry 41 (0.0401) is the last on the
        // line, giving 203; entry 42 (0.0411) takes the power.
        const double v = double(i) / double(table.size() - 1);
        const double linear = v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
        table[i] = cmsUInt16Number(std::lround(linear * 65535));
    }
    return rgbProfile(kSrgbPrimaries,
                      cmsBuildTabulatedToneCurve16(nullptr, cmsUInt32Number(table.size()), table.data()));
}

std::vector<uint8_t> MakeGamma22SrgbProfile()
{
    return rgbProfile(kSrgbPrimaries, cmsBuildGamma(nullptr, 2.2));
}

std::vector<uint8_t> MakeGrayProfile()
{
    // The curve is still ours after the profile is created, so it is freed before saving.
    cmsToneCurve* pCurve = cmsBuildGamma(nullptr, 2.2);
    cmsHPROFILE hProfile = pCurve ? cmsCreateGrayProfile(cmsD50_xyY(), pCurve) : nullptr;
    if (pCurve)
        cmsFreeToneCurve(pCurve);
    return saveAndClose(hProfile);
}

std::vector<uint8_t> MakeCmykProfile()
{
    cmsHPROFILE hProfile = cmsCreateProfilePlaceholder(nullptr);
    if (!hProfile)
        return {};
    // Must come before the tables are written, because cmsWriteTag picks the tag type from the
    // profile version.
    cmsSetProfileVersion(hProfile, 2.1);  // lut16 tables: a bare CLUT is enough
    cmsSetDeviceClass(hProfile, cmsSigOutputClass);
    cmsSetColorSpace(hProfile, cmsSigCmykData);
    cmsSetPCS(hProfile, cmsSigLabData);
    if (!writeTable(hProfile, cmsSigAToB0Tag, 4, 3, cmykToLab) ||
        !writeTable(hProfile, cmsSigBToA0Tag, 3, 4, labToCmyk)) {
        cmsCloseProfile(hProfile);
        return {};
    }
    return saveAndClose(hProfile);
}

std::vector<uint8_t> MakeTableRgbProfile()
{
    cmsHPROFILE hProfile = cmsCreateProfilePlaceholder(nullptr);
    if (!hProfile)
        return {};
    cmsSetProfileVersion(hProfile, 2.1);
    cmsSetDeviceClass(hProfile, cmsSigInputClass);
    cmsSetColorSpace(hProfile, cmsSigRgbData);
    cmsSetPCS(hProfile, cmsSigLabData);
    // 17 points follow the cubic curve, which two points would flatten to a straight line.
    if (!writeTable(hProfile, cmsSigAToB0Tag, 3, 3, wideRgbToLab, 17) ||
        !cmsWriteTag(hProfile, cmsSigMediaWhitePointTag, cmsD50_XYZ())) {
        cmsCloseProfile(hProfile);
        return {};
    }
    return saveAndClose(hProfile);
}

std::vector<uint8_t> MakeLabProfile()
{
    return saveAndClose(cmsCreateLab4Profile(nullptr));
}
