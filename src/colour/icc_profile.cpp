/*
 * Opens ICC profiles through one shared Little CMS context and lets through just those that
 * describe pixels in the colour space the caller names. The context is made on first use; empty or
 * oversized input is refused before Little CMS parses it.
 */
#include "colour/icc_profile.h"

#include "colour/colour_transform.h"

namespace {

void quietLog(cmsContext, cmsUInt32Number, const char*) {}

}  // namespace

cmsContext QuietLcmsContext()
{
    // Initialised once even when several threads arrive together, so they share one context.
    static const cmsContext s_context = [] {
        cmsContext context = cmsCreateContext(nullptr, nullptr);
        if (context)
            cmsSetLogErrorHandlerTHR(context, quietLog);
        return context;
    }();
    return s_context;
}

LcmsProfilePtr OpenPictureProfile(const uint8_t* pProfile, size_t nSize, cmsColorSpaceSignature nSpace)
{
    const cmsContext context = QuietLcmsContext();
    // The limit also keeps nSize well inside cmsUInt32Number, so the cast below loses nothing.
    if (!context || !pProfile || nSize == 0 || nSize > CColourTransform::kMaxProfileSize)
        return nullptr;
    LcmsProfilePtr pOpened(cmsOpenProfileFromMemTHR(context, pProfile, cmsUInt32Number(nSize)));
    if (!pOpened || cmsGetColorSpace(pOpened.get()) != nSpace)
        return nullptr;
    // Links, abstract and named colour profiles do not describe a picture's pixels.
    const cmsProfileClassSignature nClass = cmsGetDeviceClass(pOpened.get());
    if (nClass != cmsSigInputClass && nClass != cmsSigDisplayClass && nClass != cmsSigColorSpaceClass &&
        nClass != cmsSigOutputClass)
        return nullptr;
    return pOpened;
}

uint32_t ProfileColourSpace(const std::vector<uint8_t>& profile)
{
    // Bytes 16 to 19 of the 128-byte header, big-endian.
    if (profile.size() < 128)
        return 0;
    // The bytes 43 4D 59 4B, "CMYK", give 0x434D594B, which is cmsSigCmykData.
    return uint32_t(profile[16]) << 24 | uint32_t(profile[17]) << 16 | uint32_t(profile[18]) << 8 | profile[19];
}
