#pragma once
#include "bench_runner.h"

#include <functional>
#include <string>

class CDib;

// What the user waits for after changing the quality: in the real main window
// showing dib, from a step of the quality bar to the compressed view's next
// paint after the job finished, less the fixed apply delay; against the raw
// library round trip of the same picture at the bar's parameters (q85 2x2).
// Prints "latency <label> q85 2x2 ...", then "latency visible <label> q85 2x2
// ..." for the same change until the part the compressed view shows is
// painted (with " opt" for optimised tables, in the window and the baseline).
// Needs a QApplication.
void RunLatencyBench(const CDib& dib, const std::string& strPictureLabel, bool bOptimizeCoding,
                     const std::function<void(const BenchCase&)>& runCase);
