#pragma once
// How visible a compression's loss is, in the two numbers people compare:
// SSIM of the luma and the butteraugli distance.
#include <QString>

#include <memory>
#include <optional>

class CButteraugliMap;

struct ImageScore {
    std::optional<double> ssim;
    std::optional<double> butteraugli;
    bool bComplete = false;  // nothing more is coming for this result
    // The map butteraugli's figure is the maximum of; with the figure.
    std::shared_ptr<const CButteraugliMap> pHeatMap{};

    bool IsEmpty() const { return !ssim && !butteraugli; }
};

// Butteraugli distances below this are commonly read as visually lossless;
// below kSlightLossLimit the loss is there but slight.
constexpr double kNoLossLimit = 1.0;
constexpr double kSlightLossLimit = 2.0;

// "劣化なし", "軽微" or "目立つ".
QString LossRangeWord(double dButteraugli);
// The status pane's text, e.g. "SSIM 0.9871  BA 1.42 軽微"; "BA 計算中…" while the
// distance is still being computed; empty when nothing is known.
QString FormatScore(const ImageScore& score);
// The least a narrow status bar shows, e.g. "SSIM 0.987 BA 1.4".
QString FormatShortScore(const ImageScore& score);
