#pragma once
// A gray picture's profile to sRGB, once, when it is opened: afterwards the
// picture is sRGB and carries no profile.
#include <QtGlobal>

#include <cstdint>
#include <vector>

// Converts nHeight rows of nWidth 24-bit pixels, nStride bytes apart, in
// place: each byte is taken as a grey level of the profile, so a grey picture
// (three equal bytes) becomes exactly the profile's sRGB grey. False, and
// nothing changed, when the profile is not a usable gray profile.
bool ConvertGrayToSrgb(const std::vector<uint8_t>& profile, uint8_t* pPixels, int nWidth, int nHeight,
                       qsizetype nStride);
