/*
 * Tests the parts of the target search that need no document or threads: the order in which a
 * curve is computed, the parsing of a typed size, and the search itself. The search is driven by a
 * loop that asks for probes, fills in their sizes from a precomputed table and repeats until it is
 * done. Its answers are compared with a plain scan over the same table, and its rounds and
 * compressions are counted to keep it fast.
 */
#include "metrics/metric_fixtures.h"
#include "sizing/size_counter.h"
#include "sizing/target_search.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

using namespace metric_fixtures;

TEST(CurveOrder, EveryQualityOnceTheEndsAndMiddlesFirst)
{
    const std::vector<int>& order = CurveOrder();
    ASSERT_EQ(order.size(), 100u);
    // A set drops duplicates, so 100 entries left mean that no quality is listed twice.
    EXPECT_EQ(std::set<int>(order.begin(), order.end()).size(), 100u);
    EXPECT_EQ(std::vector<int>(order.begin(), order.begin() + 5), (std::vector<int>{1, 100, 50, 25, 75}));
    // After k passes (2^k + 1 points) no gap is wider than 99 / 2^k, rounded up.
    const struct {
        size_t nPoints;
        int nWidest;
    } passes[] = {{3, 50}, {5, 25}, {9, 13}, {17, 7}, {33, 4}};
    for (const auto& pass : passes) {
        // Sorting the first points of the order puts neighbours side by side. For nine points the
        // bound is 99 / 8 = 12.375, rounded up to 13.
        std::vector<int> shown(order.begin(), order.begin() + long(pass.nPoints));
        std::sort(shown.begin(), shown.end());
        int nWidest = 0;
        for (size_t i = 1; i < shown.size(); ++i)
            nWidest = std::max(nWidest, shown[i] - shown[i - 1]);
        EXPECT_LE(nWidest, pass.nWidest) << pass.nPoints << " points";
    }
}

TEST(ParseTargetSize, UnitsAsTheStatusBarCountsThem)
{
    // K and M count in 1024s, so "1.5 MB" is 1536 * 1024 bytes. Less than one byte, a sign, an
    // exponent, an unlisted unit or a missing number is refused.
    const struct {
        const char* pszText;
        uint64_t nBytes;  // 0: refused
    } cases[] = {
        {"250000", 250000},
        {"250,000 bytes", 250000},
        {"300KB", 300 * 1024},
        {" 300 kb ", 300 * 1024},
        {"80k", 80 * 1024},
        {"1.5 MB", 1536 * 1024},
        {"2m", 2 * 1024 * 1024},
        {"\xEF\xBC\x93\xEF\xBC\x90\xEF\xBC\x90\xEF\xBC\xAB\xEF\xBC\xA2", 300 * 1024},  // full-width "300KB"
        {"1200バイト", 1200},
        {"0.5", 0},
        {"0", 0},
        {"", 0},
        {"-5KB", 0},
        {"1e3", 0},
        {"300 GB", 0},
        {"KB", 0},
    };
    for (const auto& c : cases) {
        uint64_t nBytes = 0;
        const bool bOk = ParseTargetSize(QString::fromUtf8(c.pszText), nBytes);
        // A zero in the table stands for refusal, so accepting a text as 0 bytes would fail here
        // too.
        EXPECT_EQ(bOk, c.nBytes != 0) << c.pszText;
        if (bOk) {
            EXPECT_EQ(nBytes, c.nBytes) << c.pszText;
        }
    }
}

namespace {

// Runs a search as the prober does, both probes of a round at once, and
// counts the rounds and compressions it took.
struct SearchRun {
    int nAnswer = -1;
    int nRounds = 0;
    int nCompressions = 0;
};

// Takes the known sizes by value, so the caller's set stays as it was and can be used for another
// run. The table is indexed by quality, which is why it has 101 entries with index 0 unused.
SearchRun runSearch(const std::vector<uint64_t>& allSizes, uint64_t nTarget, CQualitySizes sizes = {})
{
    CTargetSearch search(nTarget);
    SearchRun run;
    // The limit of 20 rounds ends the loop even if the search never reports that it is done.
    while (!search.IsDone(sizes) && run.nRounds < 20) {
        const std::vector<int> probes = search.NextProbes(sizes);
        EXPECT_FALSE(probes.empty());
        EXPECT_LE(probes.size(), size_t(CTargetSearch::kMaxProbes));
        for (int q : probes) {
            // Asking for a known quality would waste a compression and bring the search no nearer
            // to its end.
            EXPECT_FALSE(sizes.IsKnown(q)) << q;
            sizes.Set(q, allSizes[size_t(q)]);
            ++run.nCompressions;
        }
        ++run.nRounds;
    }
    run.nAnswer = search.GetAnswer(sizes);
    return run;
}

// The highest quality whose size is at most the target, by a scan of all.
int bruteForce(const std::vector<uint64_t>& allSizes, uint64_t nTarget)
{
    // Stays 0 when nothing fits. The scan goes on past a size that is too large, so a higher
    // quality that happens to come out smaller still counts.
    int nBest = 0;
    for (int q = 1; q <= 100; ++q) {
        if (allSizes[size_t(q)] <= nTarget)
            nBest = q;
    }
    return nBest;
}

}  // namespace

TEST(TargetSearch, AgreesWithAScanOverEveryQualityOfARealPicture)
{
    auto pSource = picture(96, 80, textured);
    for (const JpegParams& base : {JpegParams{0, 2, 2, 0, 0}, JpegParams{0, 1, 1, 1, 0}, JpegParams{0, 2, 1, 0, 1}}) {
        std::vector<uint64_t> allSizes(101);
        for (int q = 1; q <= 100; ++q) {
            JpegParams params = base;
            params.quality = q;
            allSizes[size_t(q)] = CompressedSize(*pSource, params);
            ASSERT_GT(allSizes[size_t(q)], 0u);
        }
        const uint64_t nQ1 = allSizes[1], nQ100 = allSizes[100];
        // Exact sizes check that a file equal to the target is accepted, and sizes less one that
        // it is then refused. The first target lies below every size expected to fit, the eighth
        // far above quality 100.
        const struct {
            const char* pszName;
            uint64_t nTarget;
        } targets[] = {
            {"below quality 1", nQ1 - 1},
            {"quality 1 exactly", nQ1},
            {"quality 37 exactly", allSizes[37]},
            {"just below quality 61", allSizes[61] - 1},
            {"quality 90 plus one", allSizes[90] + 1},
            {"just below quality 100", nQ100 - 1},
            {"quality 100 exactly", nQ100},
            {"far above quality 100", nQ100 * 10},
            {"halfway between the ends", (nQ1 + nQ100) / 2},
        };
        for (const auto& t : targets) {
            const SearchRun run = runSearch(allSizes, t.nTarget);
            EXPECT_EQ(run.nAnswer, bruteForce(allSizes, t.nTarget))
                << t.pszName << " at " << base.horizontal << "x" << base.vertical;
            EXPECT_LE(run.nRounds, 7) << t.pszName;
        }
    }
}

TEST(TargetSearch, SizesAlreadyKnownShortenTheSearch)
{
    std::vector<uint64_t> allSizes(101);
    for (int q = 1; q <= 100; ++q)
        allSizes[size_t(q)] = 1000 + uint64_t(q) * q * 10;  // steadily growing
    // Quality 70 takes 1000 + 70 * 70 * 10 = 50000 and quality 71 takes 51410, so a target of
    // 50005 has 70 as its only right answer.
    const uint64_t nTarget = allSizes[70] + 5;
    CQualitySizes known;
    for (int q : CurveOrder())
        known.Set(q, allSizes[size_t(q)]);
    // Everything known: done without a compression.
    EXPECT_EQ(runSearch(allSizes, nTarget, known).nCompressions, 0);
    EXPECT_EQ(runSearch(allSizes, nTarget, known).nAnswer, 70);
    // From nothing, on a smooth curve, the estimate lands within a few rounds.
    const SearchRun cold = runSearch(allSizes, nTarget);
    EXPECT_EQ(cold.nAnswer, 70);
    // A tighter limit than the seven rounds allowed for the real picture, whose sizes need not
    // follow a smooth curve.
    EXPECT_LE(cold.nRounds, 5);
}
