#pragma once
// Which qualities to compress next, to draw a curve coarse points first, and
// to find the highest quality whose file is at most a target size. The
// search brackets the answer between a quality known to fit and one known not
// to; each round halves the bracket at least (7 rounds for 1 to 100), and its
// second probe goes where the sizes around the bracket say the answer lies.
#include "sizing/quality_sizes.h"

#include <QString>

#include <cstdint>
#include <vector>

// 1 to 100, each once: the ends, the middle, then the middles between.
const std::vector<int>& CurveOrder();

// "300KB", "1.5 MB", "250000", "250,000 bytes", "80k": bytes; KB and MB are
// 1,024 and 1,048,576 bytes as in the status bar. False for anything else, or 0.
bool ParseTargetSize(const QString& strText, uint64_t& nBytes);

class CTargetSearch {
public:
    static constexpr int kMaxProbes = 2;

    explicit CTargetSearch(uint64_t nTarget) : m_nTarget(nTarget) {}

    uint64_t GetTarget() const { return m_nTarget; }
    // Done when the sizes known so far decide the answer.
    bool IsDone(const CQualitySizes& sizes) const;
    // The highest quality that fits, 0 when not even quality 1 does. Only once done.
    int GetAnswer(const CQualitySizes& sizes) const;
    // Up to kMaxProbes unmeasured qualities to compress next; none once done.
    std::vector<int> NextProbes(const CQualitySizes& sizes) const;

private:
    struct Bracket {
        int nLow;   // fits, or 0
        int nHigh;  // does not fit, or 101
    };
    Bracket FindBracket(const CQualitySizes& sizes) const;
    int Estimate(const CQualitySizes& sizes, const Bracket& bracket) const;

    uint64_t m_nTarget;
};
