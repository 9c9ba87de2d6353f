/*
 * Stores sizes and scores with the quality itself as the array index, ignoring values outside 1 to
 * 100, and converts between a full encoding and its key.
 */
#include "sizing/quality_sizes.h"

#include <algorithm>

void CQualitySizes::Set(int nQuality, uint64_t nSize)
{
    if (IsQuality(nQuality))
        m_nSizes[size_t(nQuality)] = nSize;
}

void CQualitySizes::SetScore(int nQuality, const ImageScore& score)
{
    if (IsQuality(nQuality))
        m_scores[size_t(nQuality)] = score;
}

int CQualitySizes::GetKnownCount() const
{
    // Slot 0 stands for no quality, so the count starts at 1.
    return int(std::count_if(m_nSizes.begin() + 1, m_nSizes.end(), [](uint64_t n) { return n != 0; }));
}

SizeKey SizeKey::Of(const JpegEncoding& encoding)
{
    const JpegParams& params = encoding.params;
    // Flags are reduced to 0 or 1: otherwise two nonzero values would split one setting into two
    // cache entries.
    return {params.horizontal, params.vertical, params.progressive != 0 ? 1 : 0, params.grayscale != 0 ? 1 : 0,
            encoding.optimizeCoding != 0 ? 1 : 0};
}

JpegEncoding SizeKey::WithQuality(int nQuality) const
{
    return {{nQuality, horizontal, vertical, progressive, grayscale}, optimizeCoding};
}
