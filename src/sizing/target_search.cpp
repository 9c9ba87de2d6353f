#include "sizing/target_search.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <deque>
#include <utility>

const std::vector<int>& CurveOrder()
{
    static const std::vector<int> order = [] {
        std::vector<int> qualities{kMinSizeQuality, kMaxSizeQuality};
        // Breadth first: every gap of one pass is split before any of the next.
        std::deque<std::pair<int, int>> gaps{{kMinSizeQuality, kMaxSizeQuality}};
        while (!gaps.empty()) {
            const auto [nLow, nHigh] = gaps.front();
            gaps.pop_front();
            if (nHigh - nLow < 2)
                continue;
            const int nMiddle = (nLow + nHigh) / 2;
            qualities.push_back(nMiddle);
            gaps.emplace_back(nLow, nMiddle);
            gaps.emplace_back(nMiddle, nHigh);
        }
        return qualities;
    }();
    return order;
}

bool ParseTargetSize(const QString& strText, uint64_t& nBytes)
{
    static const QRegularExpression re(
        QStringLiteral("^\\s*([0-9][0-9,]*(?:\\.[0-9]+)?)\\s*(k|kb|m|mb|b|bytes?|バイト)?\\s*$"),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = re.match(strText.normalized(QString::NormalizationForm_KC));
    if (!match.hasMatch())
        return false;
    QString strNumber = match.captured(1);
    strNumber.remove(QLatin1Char(','));
    bool bOk = false;
    const double dValue = strNumber.toDouble(&bOk);
    const QString strUnit = match.captured(2).toLower();
    double dScale = 1;
    if (strUnit.startsWith(QLatin1Char('k')))
        dScale = 1024;
    else if (strUnit.startsWith(QLatin1Char('m')))
        dScale = 1024.0 * 1024;
    const double dBytes = std::floor(dValue * dScale);
    if (!bOk || !(dBytes >= 1) || dBytes > 1e15)
        return false;
    nBytes = uint64_t(dBytes);
    return true;
}

CTargetSearch::Bracket CTargetSearch::FindBracket(const CQualitySizes& sizes) const
{
    // Sizes grow with the quality; where a picture breaks that by a few
    // bytes, the highest fitting quality found still bounds the bracket.
    Bracket bracket{kMinSizeQuality - 1, kMaxSizeQuality + 1};
    for (int q = kMinSizeQuality; q <= kMaxSizeQuality; ++q) {
        if (sizes.IsKnown(q) && sizes.Get(q) <= m_nTarget)
            bracket.nLow = q;
    }
    for (int q = kMaxSizeQuality; q > bracket.nLow; --q) {
        if (sizes.IsKnown(q) && sizes.Get(q) > m_nTarget)
            bracket.nHigh = q;
    }
    return bracket;
}

bool CTargetSearch::IsDone(const CQualitySizes& sizes) const
{
    const Bracket bracket = FindBracket(sizes);
    return bracket.nHigh - bracket.nLow <= 1;
}

int CTargetSearch::GetAnswer(const CQualitySizes& sizes) const
{
    return FindBracket(sizes).nLow;
}

int CTargetSearch::Estimate(const CQualitySizes& sizes, const Bracket& bracket) const
{
    // The logarithm of the size is close to straight in the quality between
    // two measured points; outside them, lean on the nearest known pair.
    int nA = 0, nB = 0;
    if (sizes.IsKnown(bracket.nLow) && sizes.IsKnown(bracket.nHigh)) {
        nA = bracket.nLow;
        nB = bracket.nHigh;
    } else {
        std::vector<int> known;
        for (int q = kMinSizeQuality; q <= kMaxSizeQuality; ++q) {
            if (sizes.IsKnown(q))
                known.push_back(q);
        }
        if (known.size() < 2)
            return 0;
        const bool bAbove = !sizes.IsKnown(bracket.nHigh);  // the answer lies above every known point
        nA = bAbove ? known[known.size() - 2] : known[0];
        nB = bAbove ? known[known.size() - 1] : known[1];
    }
    const double dA = std::log(double(sizes.Get(nA)));
    const double dB = std::log(double(sizes.Get(nB)));
    if (!(dB > dA))
        return 0;
    const double dQ = nA + (std::log(double(m_nTarget)) - dA) * (nB - nA) / (dB - dA);
    return int(std::floor(std::clamp(dQ, double(bracket.nLow), double(bracket.nHigh))));
}

std::vector<int> CTargetSearch::NextProbes(const CQualitySizes& sizes) const
{
    const Bracket bracket = FindBracket(sizes);
    std::vector<int> probes;
    if (bracket.nHigh - bracket.nLow <= 1)
        return probes;
    const auto inside = [&](int q) { return q > bracket.nLow && q < bracket.nHigh && !sizes.IsKnown(q); };
    const int nMiddle = (bracket.nLow + bracket.nHigh) / 2;
    probes.push_back(nMiddle);
    // The answer q needs q and q + 1 measured: aim the second probe at the
    // estimate's pair, or, with nothing to go on, at the upper half's middle.
    const int nEstimate = Estimate(sizes, bracket);
    int nSecond = 0;
    if (nEstimate > 0) {
        for (int q : {nEstimate, nEstimate + 1, nEstimate - 1}) {
            if (inside(q) && q != nMiddle) {
                nSecond = q;
                break;
            }
        }
    } else {
        nSecond = (nMiddle + bracket.nHigh) / 2;
    }
    if (inside(nSecond) && nSecond != nMiddle)
        probes.push_back(nSecond);
    return probes;
}
