#include "batch/score_search.h"

void CScoreSearch::Set(int nQuality, std::optional<double> score)
{
    if (nQuality >= 1 && nQuality <= 100)
        m_nState[size_t(nQuality)] = Passes(score) ? 1 : -1;
}

bool CScoreSearch::Passes(std::optional<double> score) const
{
    if (!score)
        return false;
    return UsesButteraugli() ? *score <= m_dMaxButteraugli : *score >= m_dMinSsim;
}

CScoreSearch::Bracket CScoreSearch::FindBracket() const
{
    // Where a picture breaks the order by a little, the lowest passing
    // quality still bounds the bracket, and the answer's neighbour below is
    // always a measured failure.
    Bracket bracket{0, 101};
    for (int q = 100; q >= 1; --q) {
        if (m_nState[size_t(q)] > 0)
            bracket.nPass = q;
    }
    for (int q = 1; q < bracket.nPass; ++q) {
        if (m_nState[size_t(q)] < 0)
            bracket.nFail = q;
    }
    return bracket;
}

bool CScoreSearch::IsDone() const
{
    const Bracket bracket = FindBracket();
    return bracket.nPass - bracket.nFail <= 1;
}

int CScoreSearch::GetAnswer() const
{
    return FindBracket().nPass;
}

int CScoreSearch::NextProbe() const
{
    const Bracket bracket = FindBracket();
    if (bracket.nPass - bracket.nFail <= 1)
        return 0;
    return (bracket.nFail + bracket.nPass) / 2;
}
