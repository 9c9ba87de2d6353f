/*
 * Runs a table of scores through FormatScore and FormatShortScore and compares both texts with the
 * expected ones, read as UTF-8 because they hold Japanese words.
 */
#include "metrics/score.h"

#include <gtest/gtest.h>

TEST(ScoreText, NumbersAndTheRangeWord)
{
    // ImageScore is filled in order with the similarity, the optional distance and a flag that
    // matters when there is no distance: false gives the ellipsis of a figure still to come, true
    // leaves the BA part out.
    const struct {
        ImageScore score;
        const char* pszText;
        const char* pszShort;  // what a narrow status bar keeps
    } cases[] = {
        {{}, "", ""},
        {{0.98765, std::nullopt, false}, "SSIM 0.9877  BA 計算中…", "SSIM 0.988 BA …"},
        {{0.98765, std::nullopt, true}, "SSIM 0.9877", "SSIM 0.988"},  // no distance for this picture
        {{0.9, 0.5, true}, "SSIM 0.9000  BA 0.50 劣化なし", "SSIM 0.900 BA 0.5"},
        {{0.9, 0.999, true}, "SSIM 0.9000  BA 1.00 劣化なし", "SSIM 0.900 BA 1.0"},  // the word goes by the value, not its rounding
        {{0.9, 1.0, true}, "SSIM 0.9000  BA 1.00 軽微", "SSIM 0.900 BA 1.0"},
        {{0.9, 1.99, true}, "SSIM 0.9000  BA 1.99 軽微", "SSIM 0.900 BA 2.0"},
        {{0.75, 2.0, true}, "SSIM 0.7500  BA 2.00 目立つ", "SSIM 0.750 BA 2.0"},
        {{1.0, 0.0, true}, "SSIM 1.0000  BA 0.00 劣化なし", "SSIM 1.000 BA 0.0"},
        {{0.9951, 1.23, true}, "SSIM 0.9951  BA 1.23 軽微", "SSIM 0.995 BA 1.2"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FormatScore(c.score), QString::fromUtf8(c.pszText));
        EXPECT_EQ(FormatShortScore(c.score), QString::fromUtf8(c.pszShort)) << c.pszText;
    }
}
