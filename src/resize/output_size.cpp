/*
 * Converts an output size between text and value, and works out the pixels it means for a given
 * picture. ParseOutputSize tries the forms in order: empty, percentage, single number, then two
 * sides around a cross. It checks ranges as it goes, while TargetFor does its own checks, since an
 * OutputSize can also be built directly.
 */
#include "resize/output_size.h"

#include "codec/jpeg_params.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace {

// Rounds to the nearest pixel but never to nothing: a side of 1 at 10 percent gives 0.1, which
// becomes 1.
int32_t clampSide(double n)
{
    return int32_t(std::clamp<double>(std::lround(n), 1, kMaxJpegSide));
}

// Digits only: a sign, a decimal point or a group separator is not a size.
std::optional<int64_t> readNumber(const QString& str)
{
    const QString s = str.trimmed();
    // Nine digits cannot overflow the sum below and fit an int32_t. A longer number is therefore
    // refused as syntax, not as out of range.
    if (s.isEmpty() || s.size() > 9)
        return std::nullopt;
    int64_t n = 0;
    for (QChar c : s) {
        if (c < u'0' || c > u'9')
            return std::nullopt;
        n = n * 10 + (c.unicode() - u'0');
    }
    return n;
}

std::optional<OutputSize> refuse(EOutputSizeError eError, EOutputSizeError* pError)
{
    if (pError)
        *pError = eError;
    return std::nullopt;
}

}  // namespace

QSize OutputSize::TargetFor(QSize source) const
{
    const int nW = source.width();
    const int nH = source.height();
    if (nW <= 0 || nH <= 0)
        return source;
    switch (m_nKind) {
    case OUTPUT_LONG_EDGE: {
        const int nLong = std::max(nW, nH);
        if (m_nWidth <= 0 || nLong <= m_nWidth)
            return source;
        // The long side is set to the edge itself and only the other is computed: 4000 x 3000 at
        // 2048 has the scale 0.512 and becomes 2048 x 1536.
        const double dScale = double(m_nWidth) / nLong;
        return nW >= nH ? QSize(m_nWidth, clampSide(nH * dScale)) : QSize(clampSide(nW * dScale), m_nWidth);
    }
    case OUTPUT_PERCENT:
        // From 100 up the source size is returned, so a percentage never enlarges.
        if (m_nWidth <= 0 || m_nWidth >= 100)
            return source;
        return QSize(clampSide(nW * m_nWidth / 100.0), clampSide(nH * m_nWidth / 100.0));
    case OUTPUT_EXACT:
        // With both sides given the aspect is not kept, and the picture may grow.
        if (m_nWidth > 0 && m_nHeight > 0)
            return QSize(std::min(m_nWidth, kMaxJpegSide), std::min(m_nHeight, kMaxJpegSide));
        // The missing side follows the aspect: 3000 x 2000 at width 1500 becomes 1500 x 1000. The
        // product is taken in double so that it cannot overflow an int.
        if (m_nWidth > 0)
            return QSize(std::min(m_nWidth, kMaxJpegSide), clampSide(double(nH) * m_nWidth / nW));
        if (m_nHeight > 0)
            return QSize(clampSide(double(nW) * m_nHeight / nH), std::min(m_nHeight, kMaxJpegSide));
        return source;
    default:
        return source;
    }
}

std::optional<OutputSize> ParseOutputSize(const QString& strText, EOutputSizeError* pError)
{
    // Cleared first, so a variable used again does not keep an earlier reason.
    if (pError)
        *pError = EOutputSizeError::None;
    const QString s = strText.trimmed();
    if (s.isEmpty())
        return OutputSize::Original();

    auto side = [](const std::optional<int64_t>& n) { return n && *n >= 1 && *n <= kMaxJpegSide; };

    // Either percent sign is a single QChar, so chopping one is enough; readNumber trims a space
    // left before it.
    if (s.endsWith(u'%') || s.endsWith(u'％')) {
        const auto n = readNumber(s.chopped(1));
        if (!n)
            return refuse(EOutputSizeError::Syntax, pError);
        if (*n < 1 || *n > 100)
            return refuse(EOutputSizeError::Percent, pError);
        // 100 percent is stored as the original, so IsOriginal and comparisons hold for it.
        return *n == 100 ? OutputSize::Original() : OutputSize::Percent(int32_t(*n));
    }

    static const QRegularExpression kCross(QStringLiteral("[xX×*]"));
    // "2048x" splits into "2048" and an empty part, while "1x2x3" gives three parts and is refused
    // below.
    const QStringList parts = s.split(kCross);
    if (parts.size() == 1) {
        const auto n = readNumber(s);
        if (!n)
            return refuse(EOutputSizeError::Syntax, pError);
        if (!side(n))
            return refuse(EOutputSizeError::Range, pError);
        return OutputSize::LongEdge(int32_t(*n));
    }
    if (parts.size() != 2)
        return refuse(EOutputSizeError::Syntax, pError);
    const bool bNoWidth = parts[0].trimmed().isEmpty();
    const bool bNoHeight = parts[1].trimmed().isEmpty();
    if (bNoWidth && bNoHeight)
        return refuse(EOutputSizeError::Syntax, pError);
    // An empty side becomes 0, which TargetFor fills in from the aspect. A typed 0 is not empty
    // and fails the range check: "0x100" is refused.
    const auto w = bNoWidth ? std::optional<int64_t>(0) : readNumber(parts[0]);
    const auto h = bNoHeight ? std::optional<int64_t>(0) : readNumber(parts[1]);
    if (!w || !h)
        return refuse(EOutputSizeError::Syntax, pError);
    if ((!bNoWidth && !side(w)) || (!bNoHeight && !side(h)))
        return refuse(EOutputSizeError::Range, pError);
    return OutputSize::Exact(int32_t(*w), int32_t(*h));
}

// A side of 0 is left blank, so 2048 by 0 gives "2048x". The original and unknown kinds give an
// empty text, which parses as the original.
QString FormatOutputSize(const OutputSize& size)
{
    switch (size.m_nKind) {
    case OUTPUT_LONG_EDGE:
        return QString::number(size.m_nWidth);
    case OUTPUT_PERCENT:
        return QString::number(size.m_nWidth) + u'%';
    case OUTPUT_EXACT:
        return (size.m_nWidth ? QString::number(size.m_nWidth) : QString()) + u'x' +
               (size.m_nHeight ? QString::number(size.m_nHeight) : QString());
    default:
        return {};
    }
}
