#pragma once
// The output file's name: a pattern of {name} (the source's name without its
// extension), {q} (the quality), {w} and {h} (the output's pixels) and plain
// text. A name without a JPEG extension gets ".jpg".
#include <QRegularExpression>
#include <QString>

class CNamePattern {
public:
    explicit CNamePattern(const QString& strPattern);

    // False for an empty pattern, one with a folder separator, or a field
    // other than the four.
    bool IsValid() const { return m_bValid; }
    QString Expand(const QString& strBaseName, int nQuality, int nWidth, int nHeight) const;
    // Whether some quality and size would give strFileName for this source:
    // the check before a run, while the quality and size are still unknown.
    bool CouldName(const QString& strBaseName, const QString& strFileName) const;

private:
    QString m_strPattern;
    bool m_bValid = false;
};
