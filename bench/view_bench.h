#pragma once
#include "bench_runner.h"

#include <functional>

// The image views painting a 50-megapixel photograph offscreen, through
// their own paint events, each against a plain blit of a ready image of the
// view's size onto the same kind of target:
// "paint 50mp 1:1", "paint 50mp 1/8" (1920 x 1080 views, after the first
// paint) and "paint 50mp zoom-x8" (a 400 x 300 zoom view following a moving
// centre; each timed run is 20 frames against 20 blits). Needs a QApplication.
void RunViewBench(const std::function<void(const BenchCase&)>& runCase);
