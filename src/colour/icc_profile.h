#pragma once
// What the colour classes share: the Little CMS context they all use, and the
// colour space a profile's header names.
#include <lcms2.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

// One context for the whole process, never freed: transforms in any copy may
// outlive every other object. Its error reports go nowhere: hostile profiles
// are answered by refusing them. Null when Little CMS had no memory.
cmsContext QuietLcmsContext();

struct LcmsProfileCloser {
    void operator()(void* hProfile) const { cmsCloseProfile(hProfile); }
};
using LcmsProfilePtr = std::unique_ptr<void, LcmsProfileCloser>;

// The profile opened in the quiet context when it describes a picture's
// pixels in nSpace (an input, display, output or colour space profile).
LcmsProfilePtr OpenPictureProfile(const uint8_t* pProfile, size_t nSize, cmsColorSpaceSignature nSpace);

// The colour space in the profile's header, read without Little CMS; 0 when
// there is no header.
uint32_t ProfileColourSpace(const std::vector<uint8_t>& profile);
