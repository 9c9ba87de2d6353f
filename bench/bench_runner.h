#pragma once
// Interleaved A/B timing: this machine drifts between a fast and a slower state
// every few seconds, so each A run is paired with the B run next to it and the
// median of the pairwise ratios is reported.
#include <functional>
#include <string>
#include <vector>

struct BenchCase {
    std::string strLabel;       // e.g. "roundtrip 24mp q85 2x2"
    std::string strOursName;    // e.g. "job"
    std::string strBaselineName = "baseline";
    std::function<void()> ours;
    // Instead of ours, when only a part of what it does counts: runs it and
    // returns the milliseconds of that part.
    std::function<double()> timedOurs;
    std::function<void()> baseline;
    int nPairs = 7;
    // A fixed wait inside ours that is not ours to shorten (a timer's delay),
    // taken off each of its timed runs.
    double dOursFixedMs = 0;
};

struct BenchResult {
    double dRatio;
    double dOursMs;
    double dBaselineMs;
};

// 0 for no values.
double Median(std::vector<double> values);

BenchResult RunInterleaved(const BenchCase& benchCase);
// Runs the case and prints its line:
// "<label> ratio 1.02 <ours> 176.1 ms baseline 172.6 ms".
void RunAndPrint(const BenchCase& benchCase);
