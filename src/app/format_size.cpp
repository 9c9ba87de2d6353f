/*
 * Turns byte counts into text by way of whole hundredths of a unit. FormatSize picks the unit,
 * hundredthsOf scales and rounds, and the size of that result decides the decimals; GroupDigits
 * adds the exact count. FormatSourceRatio stands apart and compares two counts.
 */
#include "app/format_size.h"

#include "platform/mul_div.h"
#include "resources/string_table.h"

#include <climits>

namespace {

// n × 100 / 1024 to the nearest, a half going up.
uint64_t hundredthsOf(uint64_t n)
{
    // MulDiv takes ints, so only counts that fit one go this way; 1536 gives 150.
    if (n <= uint64_t(INT_MAX))
        return uint64_t(MulDiv(int(n), 100, 1024));
    return (n * 100 + 512) / 1024;  // past MulDiv's range; n is below 2^54 here
}

}  // namespace

void FormatSize(QString& strText, uint64_t nBytes)
{
    const bool bMega = nBytes >= 1000 * 1024;
    // MB start from whole KB: 1,024,000 bytes become 1000, then h = 98, shown as 0.98MB.
    const uint64_t h = hundredthsOf(bMega ? nBytes / 1024 : nBytes);
    const char* pszUnit = bMega ? "MB" : "KB";
    // The factor is the single-precision 0.01 (0.0099999998), multiplied in
    // double: a hundredths digit of 5 then rounds down (h = 1005 shows 10.0).
    const double dValue = double(h) * double(0.01f);
    QString strShort;
    if (h < 1000)
        strShort = QString::asprintf("%.2f%s", dValue, pszUnit);
    else if (h <= 9999)
        strShort = QString::asprintf("%.1f%s", dValue, pszUnit);
    else
        strShort = QString::number(h / 100) + QLatin1String(pszUnit);
    strText = strShort + QStringLiteral(" (") + GroupDigits(nBytes) + QStringLiteral(" bytes)");
}

QString FormatSize(uint64_t nBytes)
{
    QString strText;
    FormatSize(strText, nBytes);
    return strText;
}

QString GroupDigits(uint64_t nCount)
{
    const QString strDigits = QString::number(nCount);
    QString strText;
    for (qsizetype i = 0; i < strDigits.size(); ++i) {
        // A comma goes in where a multiple of three digits is left: in 1234567 at i = 1 and i = 4.
        if (i > 0 && (strDigits.size() - i) % 3 == 0)
            strText += QLatin1Char(',');
        strText += strDigits[i];
    }
    return strText;
}

QString FormatSourceRatio(uint64_t nCompressed, uint64_t nSource)
{
    if (nCompressed == 0 || nSource == 0)
        return QString();
    const bool bLarger = nCompressed > nSource;
    // The smaller is taken from the larger because an unsigned difference would wrap; 65 against
    // 100 gives 35.0.
    const double dPercent = 100.0 * double(bLarger ? nCompressed - nSource : nSource - nCompressed) / double(nSource);
    return LoadStringId(bLarger ? IDS_SOURCE_RATIO_LARGER : IDS_SOURCE_RATIO_SMALLER)
        .arg(QString::number(dPercent, 'f', 1));
}
