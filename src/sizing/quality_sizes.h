#pragma once
// The compressed size at each quality, 1 to 100, of one picture under one set
// of the other parameters, as far as it has been measured.
#include "codec/jpeg_params.h"
#include "metrics/score.h"

#include <array>
#include <cstdint>
#include <map>
#include <tuple>

constexpr int kMinSizeQuality = 1;
constexpr int kMaxSizeQuality = 100;

class CQualitySizes {
public:
    // 0: not measured (no stream is empty).
    uint64_t Get(int nQuality) const { return IsQuality(nQuality) ? m_nSizes[size_t(nQuality)] : 0; }
    bool IsKnown(int nQuality) const { return Get(nQuality) != 0; }
    void Set(int nQuality, uint64_t nSize);
    int GetKnownCount() const;
    // The score of the result a job made at that quality, when one was made.
    const ImageScore& GetScore(int nQuality) const { return m_scores[IsQuality(nQuality) ? size_t(nQuality) : 0]; }
    void SetScore(int nQuality, const ImageScore& score);

    static bool IsQuality(int nQuality) { return nQuality >= kMinSizeQuality && nQuality <= kMaxSizeQuality; }

private:
    std::array<uint64_t, kMaxSizeQuality + 1> m_nSizes{};
    std::array<ImageScore, kMaxSizeQuality + 1> m_scores{};  // [0] stays empty
};

// Everything but the quality: what a curve is drawn for.
struct SizeKey {
    int32_t horizontal;
    int32_t vertical;
    int32_t progressive;
    int32_t grayscale;
    int32_t optimizeCoding = 0;

    static SizeKey Of(const JpegEncoding& encoding);
    JpegEncoding WithQuality(int nQuality) const;
    auto operator<=>(const SizeKey&) const = default;
};

// One picture's measured sizes, kept with the picture.
using SizeCache = std::map<SizeKey, CQualitySizes>;
