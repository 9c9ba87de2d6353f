#pragma once
// Mean structural similarity of two pictures' luma: the Gaussian-window form,
// an 11-tap window of sigma 1.5, K1 = 0.01, K2 = 0.03, a dynamic range of 255,
// population (not sample) variances. Only windows that lie wholly inside the
// picture are averaged, so no border rule is involved.
#include <atomic>
#include <optional>

class CDib;

constexpr double kSsimSigma = 1.5;
constexpr int kSsimRadius = 5;  // sigma * 3.5, rounded
constexpr int kSsimWindow = 2 * kSsimRadius + 1;
constexpr double kSsimK1 = 0.01;
constexpr double kSsimK2 = 0.03;
constexpr double kSsimRange = 255;

// Luma of row y of a 24-bit picture, y counted from the top, into nWidth
// values: BT.601's 0.299 R + 0.587 G + 0.114 B, unrounded.
void ComputeLumaRow(const CDib& dib, int y, double* pLuma);

// Mean SSIM of result against source, from -1 to 1. Nothing when either is
// not a 24-bit picture, their sizes differ, a side is shorter than the window,
// or *pCancel turned true (it is read every few rows). nThreads bands of rows
// are scored at once, this thread taking one and new threads at its priority
// the others; the figure is the same for any count. Safe on any thread while
// neither picture is replaced.
std::optional<double> ComputeSsim(const CDib& source, const CDib& result, const std::atomic<bool>* pCancel = nullptr,
                                  int nThreads = 1);

// The kernels ComputeSsim chooses between: 2-double vectors on any processor,
// 4-double vectors with fused multiply-adds on x86-64 ones with AVX2 and FMA.
// Each gives the same figure for any thread count; the two agree to a few
// units in the last place.
enum class SsimKernel { Portable, Avx2Fma };
bool HasSsimKernel(SsimKernel kernel);

// ComputeSsim on the given kernel, so tests reach both; nothing when this
// processor lacks it.
std::optional<double> ComputeSsimWithKernelForTesting(SsimKernel kernel, const CDib& source, const CDib& result,
                                                      const std::atomic<bool>* pCancel = nullptr, int nThreads = 1);
