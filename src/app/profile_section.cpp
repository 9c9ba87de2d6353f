/*
 * Gives typed access to one section of an INI file: integers, flags, length-limited texts and
 * number pairs, on top of the private-profile functions. Reads use the copy taken ahead when there
 * is one and otherwise go to the file each time; writes drop that copy first. The path is fixed
 * when the object is made, from the argument, the process-wide override or the executable's
 * location.
 */
#include "app/profile_section.h"

#include "app/private_profile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <climits>

namespace {

// A local static is built on first use, so it does not depend on the order in which globals are
// initialised.
QString& iniPathOverride()
{
    static QString strPath;
    return strPath;
}

// At most nMaxBytes of UTF-8, cut before a character that would not fit whole.
QByteArray cutUtf8(const QString& str, int nMaxBytes)
{
    QByteArray text = str.toUtf8();
    if (text.size() <= nMaxBytes)
        return text;
    qsizetype nCut = std::max(nMaxBytes, 0);
    // text[nCut] is the first byte to go; while it is a continuation byte, the cut lies inside a
    // character and moves back. With a limit of 2, a three-byte character at the start is dropped
    // whole.
    while (nCut > 0 && (uchar(text[nCut]) & 0xC0) == 0x80)
        --nCut;
    text.truncate(nCut);
    return text;
}

bool isSpace(char c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

// One "%d" conversion: blanks, an optional sign, at least one digit. Numbers past
// the int range saturate.
bool scanInt(const QByteArray& text, qsizetype& i, int& nOut)
{
    while (i < text.size() && isSpace(text[i]))
        ++i;
    const bool bNegative = i < text.size() && text[i] == '-';
    if (i < text.size() && (text[i] == '-' || text[i] == '+'))
        ++i;
    // nOut is left alone on failure, which is how GetPair keeps its defaults; i may already have
    // moved past blanks and a sign.
    if (i >= text.size() || text[i] < '0' || text[i] > '9')
        return false;
    const long long nLimit = bNegative ? -(long long)INT_MIN : INT_MAX;
    long long n = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
        n = std::min(n * 10 + (text[i] - '0'), nLimit);
    nOut = int(bNegative ? -n : n);
    return true;
}

}  // namespace

CProfileSection::CProfileSection(const QString& strSection, const QString& strPath)
    : m_strSection(strSection), m_strPath(strPath.isEmpty() ? GetIniPath() : strPath)
{
}

QString CProfileSection::Value(const QString& strKey) const
{
    return m_readAhead ? m_readAhead->GetString(strKey, QString())
                       : GetPrivateProfileString(m_strSection, strKey, QString(), m_strPath);
}

int CProfileSection::GetInt(const QString& strKey, int nDefault) const
{
    return m_readAhead ? m_readAhead->GetInt(strKey, nDefault)
                       : GetPrivateProfileInt(m_strSection, strKey, nDefault, m_strPath);
}

int CProfileSection::GetFlag(const QString& strKey, int nDefault) const
{
    // The default passes the same test, so a default of 5 also gives 1.
    return GetInt(strKey, nDefault) != 0 ? 1 : 0;
}

int CProfileSection::GetString(const QString& strKey, const QString& strDefault, QString& strText,
                               int nBufferSize) const
{
    const QByteArray value = cutUtf8(Value(strKey), nBufferSize - 1);
    // strDefault may be strText itself: it is read before strText changes.
    if (value.isEmpty()) {
        strText = QString::fromUtf8(cutUtf8(strDefault, nBufferSize - 1));
        return 0;
    }
    strText = QString::fromUtf8(value);
    return int(value.size());
}

std::pair<int, int> CProfileSection::GetPair(const QString& strKey, int nDefault1, int nDefault2) const
{
    const QByteArray text = cutUtf8(Value(strKey), kPairBufferSize - 1);
    std::pair<int, int> result(nDefault1, nDefault2);
    qsizetype i = 0;
    // The comma must follow the first number directly, while blanks after it are skipped: "10, 20"
    // gives 10 and 20, but "10 ,20" gives 10 and the second default.
    if (scanInt(text, i, result.first) && i < text.size() && text[i] == ',') {
        ++i;
        scanInt(text, i, result.second);
    }
    return result;
}

bool CProfileSection::WriteInt(const QString& strKey, int nValue)
{
    return WriteString(strKey, QString::number(nValue));
}

bool CProfileSection::WriteFlag(const QString& strKey, int nFlag)
{
    return WriteInt(strKey, nFlag != 0 ? 1 : 0);
}

bool CProfileSection::WriteString(const QString& strKey, const std::optional<QString>& strText)
{
    // Dropped whether or not the write succeeds, so the next read shows what the file really
    // holds.
    m_readAhead.reset();
    return WritePrivateProfileString(m_strSection, strKey, strText, m_strPath);
}

bool CProfileSection::WritePair(const QString& strKey, int nFirst, int nSecond)
{
    return WriteString(strKey, QString::number(nFirst) + QLatin1Char(',') + QString::number(nSecond));
}

QString IniPathForExecutable(const QString& strExePath)
{
    // Only the file name's extension counts: a dot in a folder name is no extension.
    const QString strExe = QDir::fromNativeSeparators(strExePath);
    // Without a slash lastIndexOf gives -1, and the name starts at 0.
    const qsizetype nNameStart = strExe.lastIndexOf(QLatin1Char('/')) + 1;
    const qsizetype nDot = strExe.lastIndexOf(QLatin1Char('.'));
    // "/opt/a.b/prog" has its last dot before the name and becomes "/opt/a.b/prog.ini", while
    // "/opt/prog.exe" becomes "/opt/prog.ini". A name whose only dot comes first, like ".prog",
    // keeps it.
    const QString strIni = (nDot > nNameStart ? strExe.left(nDot) : strExe) + QStringLiteral(".ini");

    const QFileInfo folder(QFileInfo(strIni).absolutePath());
    // The folder is tested rather than the file, because saving creates a temporary file there and
    // renames it.
    if (folder.isDir() && folder.isWritable())
        return strIni;
    QString strConfig = qEnvironmentVariable("XDG_CONFIG_HOME");
    // A relative value counts as unset, so the result does not hang on the working directory.
    if (strConfig.isEmpty() || QDir::isRelativePath(strConfig))
        strConfig = QDir::homePath() + QStringLiteral("/.config");
    return strConfig + QStringLiteral("/vellumine/") + QFileInfo(strIni).fileName();
}

QString GetIniPath()
{
    const QString& strOverride = iniPathOverride();
    // Without an override the application object must already exist, because applicationFilePath
    // needs it.
    return strOverride.isEmpty() ? IniPathForExecutable(QCoreApplication::applicationFilePath()) : strOverride;
}

void SetIniPathOverride(const QString& strPath)
{
    // Objects already made keep the path they took; only later ones see the change.
    iniPathOverride() = strPath;
}
