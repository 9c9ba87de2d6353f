#pragma once
// The lowest quality whose result scores well enough: a butteraugli distance
// at most a limit, or an SSIM at least one. Scores rise with the quality, so
// the search brackets the answer between a quality known to fail and one known
// to pass, halving the bracket with each probe (7 probes for 1 to 100).
#include <array>
#include <optional>

class CScoreSearch {
public:
    // dMaxButteraugli > 0 sets the rule; else dMinSsim does.
    CScoreSearch(double dMaxButteraugli, double dMinSsim) : m_dMaxButteraugli(dMaxButteraugli), m_dMinSsim(dMinSsim)
    {
    }

    bool UsesButteraugli() const { return m_dMaxButteraugli > 0; }
    // The figure of the rule's metric at nQuality; nothing (a failed score)
    // counts as not passing.
    void Set(int nQuality, std::optional<double> score);
    bool Passes(std::optional<double> score) const;
    bool IsDone() const;
    // Once done: the lowest passing quality, 101 when not even 100 passes.
    int GetAnswer() const;
    // The next quality to score; 0 once done.
    int NextProbe() const;

private:
    struct Bracket {
        int nFail;  // fails, or 0
        int nPass;  // passes, or 101
    };
    Bracket FindBracket() const;

    double m_dMaxButteraugli;
    double m_dMinSsim;
    std::array<signed char, 102> m_nState{};  // 0 unknown, 1 passes, -1 fails
};
