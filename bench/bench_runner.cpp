/*
 * Times the two sides of a case in alternation and boils the pairs down to medians for one printed
 * line. The ratio is the median of the pairs' own ratios, not the quotient of the printed medians:
 * ours 10, 30, 40 against 10, 20, 50 gives ratios 1, 1.5, 0.8 and so 1, though the medians are 30
 * and 20.
 */
#include "bench_runner.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

static double timeMs(const std::function<void()>& fn)
{
    const auto start = std::chrono::steady_clock::now();
    fn();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// Takes a copy, so sorting leaves the caller's order alone; an even count averages the middle two.
double Median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

BenchResult RunInterleaved(const BenchCase& benchCase)
{
    const auto runOurs = [&] { return benchCase.timedOurs ? benchCase.timedOurs() : timeMs(benchCase.ours); };
    // The same warm-up for both sides: page faults, caches, lazy initialisation.
    runOurs();
    timeMs(benchCase.baseline);
    std::vector<double> ours, baseline, ratios;
    for (int i = 0; i < benchCase.nPairs; ++i) {
        // Alternate which side goes first so neither always meets a warm cache.
        double a, b;
        if (i % 2 == 0) {
            a = runOurs();
            b = timeMs(benchCase.baseline);
        } else {
            b = timeMs(benchCase.baseline);
            a = runOurs();
        }
        // Taken off before the division, so the wait is in neither the time nor the ratio.
        a -= benchCase.dOursFixedMs;
        ours.push_back(a);
        baseline.push_back(b);
        ratios.push_back(a / b);
    }
    return {Median(ratios), Median(ours), Median(baseline)};
}

void RunAndPrint(const BenchCase& benchCase)
{
    const BenchResult r = RunInterleaved(benchCase);
    std::printf("%s ratio %.2f %s %.1f ms %s %.1f ms\n", benchCase.strLabel.c_str(), r.dRatio,
                benchCase.strOursName.c_str(), r.dOursMs, benchCase.strBaselineName.c_str(), r.dBaselineMs);
    std::fflush(stdout);
}
