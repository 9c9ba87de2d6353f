#pragma once
// The instruction sets the metrics' hot loops have a path for.

// Every vector path repeats the portable path's float and double operations
// in their order (no fused multiply-add: it rounds once where they round
// twice), so a figure does not depend on the path.
enum class SimdPath {
    Portable,  // SSE2 on x86-64, plain C++ elsewhere
    Avx2,      // x86-64 processors with AVX2 and FMA
};

// The fastest path this processor runs.
SimdPath BestSimdPath();
