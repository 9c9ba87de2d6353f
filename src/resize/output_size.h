#pragma once
// The size a picture is judged and saved at: the picture as it is, its long
// edge brought down to a number of pixels, a percentage, or an exact width
// and height (one of them 0 to keep the picture's aspect).
#include <QSize>
#include <QString>

#include <cstdint>
#include <optional>

enum : int32_t {
    OUTPUT_ORIGINAL = 0,
    OUTPUT_LONG_EDGE = 1,  // m_nWidth holds the edge; never enlarges
    OUTPUT_PERCENT = 2,    // m_nWidth holds 1 to 100
    OUTPUT_EXACT = 3,      // m_nWidth x m_nHeight; a 0 follows the aspect
};

// Why a text is not an output size.
enum class EOutputSizeError {
    None,
    Syntax,   // not a number, a percentage or a width x height
    Range,    // a side of 0 or over kMaxJpegSide
    Percent,  // a percentage of 0 or over 100
};

struct OutputSize {
    int32_t m_nKind = OUTPUT_ORIGINAL;
    int32_t m_nWidth = 0;
    int32_t m_nHeight = 0;

    bool operator==(const OutputSize&) const = default;
    bool IsOriginal() const { return m_nKind == OUTPUT_ORIGINAL; }

    static OutputSize Original() { return {}; }
    static OutputSize LongEdge(int32_t n) { return {OUTPUT_LONG_EDGE, n, 0}; }
    static OutputSize Percent(int32_t n) { return {OUTPUT_PERCENT, n, 0}; }
    static OutputSize Exact(int32_t nWidth, int32_t nHeight) { return {OUTPUT_EXACT, nWidth, nHeight}; }

    // The picture's size at this choice, each side 1 to kMaxJpegSide; the
    // source size itself when nothing changes. An empty source stays empty.
    QSize TargetFor(QSize source) const;
};

// The long-edge presets offered beside 元のサイズ, largest first.
inline constexpr int32_t kLongEdgePresets[] = {3840, 2560, 2048, 1920, 1600, 1280, 1080, 800};

// Reads what the user typed or the settings hold: "" for the original,
// "2048" for a long edge, "50%" for a percentage, "2048x1365" (also with
// "×" or "*") for an exact size, "2048x" or "x1365" to keep the aspect.
// Spaces around the parts are allowed.
std::optional<OutputSize> ParseOutputSize(const QString& strText, EOutputSizeError* pError = nullptr);
// The text ParseOutputSize reads back to the same value.
QString FormatOutputSize(const OutputSize& size);
