/*
 * The constructor checks the pattern and completes its extension, so the other methods work on one
 * finished text. Both pass it through the same walk over fields and plain text, one to build a
 * real name, the other to build an expression that recognises possible names. Neither checks
 * validity itself, so callers ask for that first.
 */
#include "batch/name_pattern.h"

namespace {

const QRegularExpression& fieldExpression()
{
    static const QRegularExpression re(QStringLiteral("\\{([^}]*)\\}"));
    return re;
}

bool hasJpegExtension(const QString& strName)
{
    return strName.endsWith(QLatin1String(".jpg"), Qt::CaseInsensitive) ||
           strName.endsWith(QLatin1String(".jpeg"), Qt::CaseInsensitive);
}

// The pattern with each field replaced by what field() gives for its name.
template <typename Field>
QString substitute(const QString& strPattern, Field field)
{
    // Plain text is passed with an empty field name and a field with empty text, which is how the
    // callback tells them apart. The pattern {name}_{q} yields name, then the text _, then q, with
    // empty texts at both ends.
    QString strOut;
    qsizetype nAt = 0;
    for (auto it = fieldExpression().globalMatch(strPattern); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        strOut += field(QString(), strPattern.mid(nAt, match.capturedStart() - nAt));
        strOut += field(match.captured(1), QString());
        nAt = match.capturedEnd();
    }
    strOut += field(QString(), strPattern.mid(nAt));
    return strOut;
}

}  // namespace

CNamePattern::CNamePattern(const QString& strPattern) : m_strPattern(strPattern)
{
    m_bValid = !strPattern.trimmed().isEmpty() && !strPattern.contains(u'/');
    for (auto it = fieldExpression().globalMatch(strPattern); it.hasNext();) {
        const QString strField = it.next().captured(1);
        if (strField != u"name" && strField != u"q" && strField != u"w" && strField != u"h")
            m_bValid = false;
    }
    if (m_bValid && !hasJpegExtension(m_strPattern))
        m_strPattern += QLatin1String(".jpg");
}

QString CNamePattern::Expand(const QString& strBaseName, int nQuality, int nWidth, int nHeight) const
{
    return substitute(m_strPattern, [&](const QString& strField, const QString& strText) {
        if (strField == u"name")
            return strBaseName;
        if (strField == u"q")
            return QString::number(nQuality);
        if (strField == u"w")
            return QString::number(nWidth);
        if (strField == u"h")
            return QString::number(nHeight);
        return strText;
    });
}

bool CNamePattern::CouldName(const QString& strBaseName, const QString& strFileName) const
{
    // The source's name and plain text are escaped so that a dot matches only a dot, while numeric
    // fields accept any digits. For source a.b, {name}_{q}.jpg becomes a\.b_[0-9]+\.jpg, which
    // matches A.B_85.JPG but not a.b_.jpg.
    const QString strExpression = substitute(m_strPattern, [&](const QString& strField, const QString& strText) {
        if (strField == u"name")
            return QRegularExpression::escape(strBaseName);
        if (!strField.isEmpty())
            return QStringLiteral("[0-9]+");
        return QRegularExpression::escape(strText);
    });
    // Case-blind: the output may land on a file system that is.
    const QRegularExpression re(QRegularExpression::anchoredPattern(strExpression),
                                QRegularExpression::CaseInsensitiveOption);
    return re.match(strFileName).hasMatch();
}
