#pragma once
// What is drawn of a picture that carries an ICC profile, converted to sRGB:
// the system tells us nothing about the display, and sRGB is what an
// untagged display is taken to be. Only drawn pixels go through it; the
// pictures themselves keep their own colour space.
#include <QImage>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

class CColourTransform {
public:
    // Larger profiles are refused unread; real ones are a few hundred bytes
    // (matrix profiles) to a few megabytes (large tables).
    static constexpr size_t kMaxProfileSize = size_t(16) << 20;

    // Invalid: converts nothing.
    CColourTransform() = default;
    explicit CColourTransform(const std::vector<uint8_t>& profile);
    CColourTransform(const uint8_t* pProfile, size_t nSize);

    // The profile describes RGB pixels and Little CMS made a transform of it to sRGB.
    bool IsValid() const { return m_bValid; }
    // A valid profile whose transform moves no colour of a test set by more than
    // one code value: such pictures are drawn unconverted, byte for byte.
    bool IsSrgb() const { return m_bValid && !m_pTransform; }
    // Whether Apply changes anything: valid and not sRGB.
    bool ConvertsPixels() const { return m_pTransform != nullptr; }
    // The same transform: copies of one, or both converting nothing alike.
    bool operator==(const CColourTransform&) const = default;

    // Converts an RGB32 or ARGB32 picture in place, keeping the fourth byte;
    // leaves other formats (and everything when ConvertsPixels() is false) alone.
    void Apply(QImage& image) const;
    // The same on nHeight rows of nWidth RGB32 pixels, nStride bytes apart.
    // Copies share one transform, which any number of threads may use at once.
    void ApplyToRows(uint8_t* pPixels, int nWidth, int nHeight, qsizetype nStride) const;
    // The same on rows of 24-bit pixels in blue, green, red order.
    void ApplyToBgrRows(uint8_t* pPixels, int nWidth, int nHeight, qsizetype nStride) const;

private:
    // The Little CMS transform; null when invalid or sRGB.
    std::shared_ptr<void> m_pTransform;
    bool m_bValid = false;
};
