/*
 * Asks the processor once for both AVX2 and FMA, then reuses the answer.
 */
#include "metrics/simd_path.h"

SimdPath BestSimdPath()
{
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
    static const bool bAvx2 = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
    return bAvx2 ? SimdPath::Avx2 : SimdPath::Portable;
#else
    return SimdPath::Portable;
#endif
}
