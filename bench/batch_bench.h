#pragma once
#include "bench_runner.h"

#include <functional>

class CDib;

// vellmn --batch over 24 copies of a 12 MP photograph written as bitmaps: all
// cores against one, all cores against a shell loop of cjpeg over the same
// files, and a target-score run's cost per picture.
void RunBatchBench(const CDib& photo, const std::function<void(const BenchCase&)>& runCase);
