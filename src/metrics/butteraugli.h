#pragma once
// Butteraugli distance: a model of how visible the difference between two
// pictures is, built from an opsin-dynamics colour space, 8x8 block spectra
// every 3 pixels, edge detectors and visual masking. This is the form of the
// method as published in January 2017; later forms give other figures.
// Pixels are taken as 8-bit sRGB and made linear first.
#include "metrics/simd_path.h"

#include <atomic>
#include <optional>

class CButteraugliMap;
class CDib;

// Blocks are 8 pixels wide, and the edge detectors compare samples 6 apart
// across or down: a picture needs both sides of 8 and one of 11.
constexpr int kButteraugliMinSide = 8;
constexpr int kButteraugliMinLongSide = 11;

// Butteraugli distance of result against source (both 24-bit, same size): the
// maximum of the difference map; below about 1.0 is commonly read as visually
// lossless. Nothing when either is not 24-bit, sizes differ, the picture is
// smaller than the sizes above, or *pCancel turned true (read between bands of a
// few milliseconds' work). nThreads workers share each stage; the figure does
// not depend on their number. Safe on any thread while neither picture is replaced.
// pMap, when given, receives the difference map whose maximum the figure is.
std::optional<double> ComputeButteraugli(const CDib& source, const CDib& result,
                                         const std::atomic<bool>* pCancel = nullptr, int nThreads = 1,
                                         CButteraugliMap* pMap = nullptr);

// The same worked in bands of about nBandRows picture rows (0: chosen from the
// width). The figure does not depend on the band; tests use small ones.
std::optional<double> ComputeButteraugliInBands(const CDib& source, const CDib& result,
                                                const std::atomic<bool>* pCancel, int nThreads, int nBandRows);

// The same on the given instruction set's path (Avx2 only where BestSimdPath()
// offers it): tests check each path.
std::optional<double> ComputeButteraugliInBands(const CDib& source, const CDib& result,
                                                const std::atomic<bool>* pCancel, int nThreads, int nBandRows,
                                                SimdPath path, CButteraugliMap* pMap = nullptr);
