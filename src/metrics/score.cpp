/*
 * Builds display text from a score that may be only partly computed: a figure that is absent is
 * skipped, and a pending mark stands in for butteraugli only while SSIM is known and the score is
 * incomplete.
 */
#include "metrics/score.h"

#include "resources/string_table.h"

#include <QCoreApplication>
#include <QStringList>

QString LossRangeWord(double dButteraugli)
{
    // Both limits are exclusive, so exactly 1.0 already counts as slight.
    if (dButteraugli < kNoLossLimit)
        return QCoreApplication::translate("Score", "劣化なし");
    if (dButteraugli < kSlightLossLimit)
        return QCoreApplication::translate("Score", "軽微");
    return QCoreApplication::translate("Score", "目立つ");
}

QString FormatScore(const ImageScore& score)
{
    QString strText;
    if (score.ssim)
        strText = QStringLiteral("SSIM %1").arg(*score.ssim, 0, 'f', 4);
    if (score.butteraugli) {
        if (!strText.isEmpty())
            strText += QStringLiteral("  ");
        // The word is judged on the unrounded distance: 0.996 prints as 1.00 yet still gets the
        // lossless word.
        strText += QStringLiteral("BA %1 %2").arg(*score.butteraugli, 0, 'f', 2).arg(LossRangeWord(*score.butteraugli));
    } else if (score.ssim && !score.bComplete) {
        strText += QStringLiteral("  ") + LoadStringId(IDS_SCORE_BA_PENDING);
    }
    return strText;
}

QString FormatShortScore(const ImageScore& score)
{
    QStringList parts;
    if (score.ssim)
        parts << QStringLiteral("SSIM %1").arg(*score.ssim, 0, 'f', 3);
    if (score.butteraugli)
        parts << QStringLiteral("BA %1").arg(*score.butteraugli, 0, 'f', 1);
    else if (score.ssim && !score.bComplete)
        parts << QStringLiteral("BA …");
    return parts.join(QLatin1Char(' '));
}
