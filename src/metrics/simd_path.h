#pragma once
// The instruction sets the metrics' hot loops have a path for.

// Each path gives the same figure for any split of the work; where a path
// rounds differently, it still stays within the metric's tolerance.
enum class SimdPath {
    Portable,  // SSE2 on x86-64, plain C++ elsewhere
    Avx2,      // x86-64 processors with AVX2 and FMA
};

// The fastest path this processor runs.
SimdPath BestSimdPath();
