#pragma once
// Resizing a picture for output: a separable Lanczos-3 in linear light (the
// sRGB transfer taken off and put back), on every core.
#include <atomic>
#include <functional>

class CDib;

enum class EResizeResult {
    Done,
    Cancelled,
    NoMemory,
    BadInput,  // not a 24-bit picture, or a size outside 1 to kMaxJpegSide
};

// Makes pOut a 24-bit picture of nWidth x nHeight from src. The calling
// thread waits; progress (0 to 100, on that thread) may be empty. When
// *pCancel (may be null) turns true the work stops within a row and pOut is
// left as it was, as on every failure. src must not change meanwhile.
EResizeResult ResizeDib(const CDib& src, int nWidth, int nHeight, CDib& out,
                        const std::atomic<bool>* pCancel = nullptr,
                        const std::function<void(int)>& progress = {});
