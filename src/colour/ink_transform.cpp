/*
 * Builds a Little CMS transform from a CMYK profile to sRGB once, then runs rows of pixels through
 * it. A failure in the constructor returns early with the pointer null, which IsValid reports.
 */
#include "colour/ink_transform.h"

#include "colour/icc_profile.h"

CInkTransform::CInkTransform(const uint8_t* pProfile, size_t nSize, bool bInverted, bool bBgr)
{
    LcmsProfilePtr pSource = OpenPictureProfile(pProfile, nSize, cmsSigCmykData);
    if (!pSource)
        return;
    LcmsProfilePtr pSrgb(cmsCreate_sRGBProfileTHR(QuietLcmsContext()));
    if (!pSrgb)
        return;
    // The finest precalculated table: the exact stages would take seconds
    // for a large photograph, once per opening.
    cmsHTRANSFORM hTransform =
        cmsCreateTransformTHR(QuietLcmsContext(), pSource.get(), bInverted ? TYPE_CMYK_8_REV : TYPE_CMYK_8,
                              pSrgb.get(), bBgr ? TYPE_BGR_8 : TYPE_RGB_8, INTENT_RELATIVE_COLORIMETRIC,
                              cmsFLAGS_HIGHRESPRECALC);
    // The transform outlives both profiles, which close on return; the last copy of the object
    // deletes it.
    if (hTransform)
        m_pTransform = std::shared_ptr<void>(hTransform, cmsDeleteTransform);
}

void CInkTransform::ConvertRow(const uint8_t* pInk, uint8_t* pDest, unsigned nWidth) const
{
    // On an invalid object pDest stays as it was.
    if (m_pTransform && nWidth > 0)
        cmsDoTransform(m_pTransform.get(), pInk, pDest, nWidth);
}
