#pragma once
// A CMYK picture's profile to sRGB, for the JPEG decoder: each row of ink
// becomes a row of 24-bit pixels as the profile says, once, when the file is
// opened. The picture then is sRGB and carries no profile.
#include <cstddef>
#include <cstdint>
#include <memory>

class CInkTransform {
public:
    // bInverted: 255 is no ink, as Adobe writes it; bBgr: blue, green, red out.
    CInkTransform(const uint8_t* pProfile, size_t nSize, bool bInverted, bool bBgr);

    // The profile describes CMYK pixels and Little CMS made a transform of it.
    bool IsValid() const { return m_pTransform != nullptr; }
    // nWidth pixels of four bytes to nWidth of three.
    void ConvertRow(const uint8_t* pInk, uint8_t* pDest, unsigned nWidth) const;

private:
    std::shared_ptr<void> m_pTransform;
};
