#include "app/private_profile.h"

#include "app/profile_lock.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstring>

namespace {

using Line = CPrivateProfile::Line;
using Lines = std::vector<Line>;

const QByteArray kBom("\xEF\xBB\xBF");
std::atomic<int> g_nReads{0};

bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

QByteArray trimBlanks(const QByteArray& text)
{
    qsizetype nBegin = 0;
    qsizetype nEnd = text.size();
    while (nBegin < nEnd && isBlank(text[nBegin]))
        ++nBegin;
    while (nEnd > nBegin && isBlank(text[nEnd - 1]))
        --nEnd;
    return text.mid(nBegin, nEnd - nBegin);
}

// Only blanks count: an ideographic space ending a value is part of it.
QString trimBlanks(const QString& str)
{
    return QString::fromUtf8(trimBlanks(str.toUtf8()));
}

QByteArray lineEnd(const QByteArray& raw)
{
    if (raw.endsWith("\r\n"))
        return "\r\n";
    return raw.endsWith('\n') ? "\n" : "";
}

Line parseLine(const QByteArray& raw)
{
    Line line;
    line.raw = raw;
    const QByteArray text = trimBlanks(raw.left(raw.size() - lineEnd(raw).size()));
    line.bBlank = text.isEmpty();
    if (text.startsWith('[')) {
        const qsizetype nClose = text.lastIndexOf(']');
        if (nClose > 0) {
            line.kind = Line::section;
            line.strName = QString::fromUtf8(trimBlanks(text.mid(1, nClose - 1)));
            return line;
        }
    }
    if (text.startsWith(';'))
        return line;
    // text starts with no blank, so a positive index leaves a non-empty name.
    const qsizetype nEq = text.indexOf('=');
    if (nEq > 0) {
        line.kind = Line::key;
        line.strName = QString::fromUtf8(trimBlanks(text.left(nEq)));
        line.value = trimBlanks(text.mid(nEq + 1));
    }
    return line;
}

bool sameName(const QString& strA, const QString& strB)
{
    return strA.compare(strB, Qt::CaseInsensitive) == 0;
}

// Section names hold no line break, so this joins without ambiguity.
QString indexKey(const QString& strSection, const QString& strKey)
{
    return strSection.toCaseFolded() + QLatin1Char('\n') + strKey.toCaseFolded();
}

// What went wrong: the system's words for errno when the failing call set it.
QString failureText(int nErrno, const QString& strFallback)
{
    return nErrno != 0 ? QString::fromLocal8Bit(std::strerror(nErrno)) : strFallback;
}

// Calls fn(index) for every key line named strKey inside a section named strSection.
template <class Fn>
void forEachKey(const Lines& lines, const QString& strSection, const QString& strKey, Fn fn)
{
    bool bInSection = false;
    for (size_t i = 0; i < lines.size(); ++i) {
        const Line& line = lines[i];
        if (line.kind == Line::section)
            bInSection = sameName(line.strName, strSection);
        else if (bInSection && line.kind == Line::key && sameName(line.strName, strKey))
            fn(i);
    }
}

std::vector<size_t> findKeys(const Lines& lines, const QString& strSection, const QString& strKey)
{
    std::vector<size_t> found;
    forEachKey(lines, strSection, strKey, [&](size_t i) { found.push_back(i); });
    return found;
}

void eraseLines(Lines& lines, const std::vector<size_t>& indices)
{
    for (auto it = indices.rbegin(); it != indices.rend(); ++it)
        lines.erase(lines.begin() + std::ptrdiff_t(*it));
}

void insertLine(Lines& lines, size_t nAt, const QByteArray& text, const QByteArray& eol)
{
    if (nAt > 0 && !lines[nAt - 1].raw.endsWith('\n'))
        lines[nAt - 1].raw += eol;
    lines.insert(lines.begin() + std::ptrdiff_t(nAt), parseLine(text + eol));
}

bool removeSection(Lines& lines, const QString& strSection)
{
    std::vector<size_t> doomed;
    bool bInSection = false;
    for (size_t i = 0; i < lines.size(); ++i) {
        const Line& line = lines[i];
        if (line.kind == Line::section)
            bInSection = sameName(line.strName, strSection);
        if (bInSection)
            doomed.push_back(i);
    }
    eraseLines(lines, doomed);
    return !doomed.empty();
}

bool setKey(Lines& lines, const QString& strSection, const QString& strKey, const QByteArray& value,
            const QByteArray& eol)
{
    std::vector<size_t> found = findKeys(lines, strSection, strKey);
    if (!found.empty()) {
        // The first one takes the value; later duplicates go, so that no reader
        // can find an old value.
        Line& line = lines[found.front()];
        const QByteArray raw = line.strName.toUtf8() + '=' + value + lineEnd(line.raw);
        const bool bChanged = raw != line.raw || found.size() > 1;
        if (raw != line.raw)
            line = parseLine(raw);
        found.erase(found.begin());
        eraseLines(lines, found);
        return bChanged;
    }

    const QByteArray text = strKey.toUtf8() + '=' + value;
    auto header = std::find_if(lines.begin(), lines.end(), [&](const Line& line) {
        return line.kind == Line::section && sameName(line.strName, strSection);
    });
    if (header == lines.end()) {
        if (!lines.empty() && !lines.back().bBlank)
            insertLine(lines, lines.size(), {}, eol);
        insertLine(lines, lines.size(), '[' + strSection.toUtf8() + ']', eol);
        insertLine(lines, lines.size(), text, eol);
        return true;
    }
    // After the section's last non-blank line, so blank separators stay below it.
    size_t nAt = size_t(header - lines.begin()) + 1;
    for (size_t i = nAt; i < lines.size() && lines[i].kind != Line::section; ++i) {
        if (!lines[i].bBlank)
            nAt = i + 1;
    }
    insertLine(lines, nAt, text, eol);
    return true;
}

bool breaksLines(const QString& str)
{
    return str.contains(QLatin1Char('\n')) || str.contains(QLatin1Char('\r')) || str.contains(QChar(0));
}

// A value with blanks at an end or in quotes of its own is written in quotes, so
// that reading gives back exactly what was written.
QByteArray encodeValue(const QString& strValue)
{
    const QByteArray value = strValue.toUtf8();
    const bool bOuterBlank = !value.isEmpty() && (isBlank(value.front()) || isBlank(value.back()));
    const bool bQuoted = value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
                         value.back() == value.front();
    return bOuterBlank || bQuoted ? '"' + value + '"' : value;
}

}  // namespace

bool CPrivateProfile::Load(const QString& strPath, QString* pstrError)
{
    ++g_nReads;
    *this = CPrivateProfile();
    QFile file(strPath);
    if (!file.exists())
        return true;
    errno = 0;
    if (!file.open(QIODevice::ReadOnly)) {
        if (pstrError)
            *pstrError = failureText(errno, file.errorString());
        return false;
    }
    QByteArray data = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        if (pstrError)
            *pstrError = file.errorString();
        return false;
    }
    if (data.startsWith(kBom)) {
        m_bBom = true;
        data.remove(0, kBom.size());
    }
    const qsizetype nFirstEnd = data.indexOf('\n');
    if (nFirstEnd >= 0)
        m_eol = nFirstEnd > 0 && data[nFirstEnd - 1] == '\r' ? "\r\n" : "\n";
    qsizetype nStart = 0;
    while (nStart < data.size()) {
        qsizetype nEnd = data.indexOf('\n', nStart);
        nEnd = nEnd < 0 ? data.size() : nEnd + 1;
        m_lines.push_back(parseLine(data.mid(nStart, nEnd - nStart)));
        nStart = nEnd;
    }
    return true;
}

bool CPrivateProfile::Save(const QString& strPath, QString* pstrError) const
{
    const auto fail = [pstrError](int nErrno, const QString& strFallback) {
        if (pstrError)
            *pstrError = failureText(nErrno, strFallback);
        return false;
    };
    errno = 0;
    if (!QDir().mkpath(QFileInfo(strPath).absolutePath()))
        return fail(errno, QString());
    QByteArray data;
    if (m_bBom)
        data += kBom;
    for (const Line& line : m_lines)
        data += line.raw;
    // No direct-write fallback: an unwritable folder fails instead of
    // overwriting the file in place.
    QSaveFile file(strPath);
    errno = 0;
    if (!file.open(QIODevice::WriteOnly))
        return fail(errno, file.errorString());
    errno = 0;
    if (file.write(data) != data.size()) {
        const int nErrno = errno;
        file.cancelWriting();
        return fail(nErrno, file.errorString());
    }
    errno = 0;
    return file.commit() || fail(errno, file.errorString());
}

const QHash<QString, QByteArray>& CPrivateProfile::Index() const
{
    if (m_index)
        return *m_index;
    m_index.emplace();
    const Line* pSection = nullptr;
    for (const Line& line : m_lines) {
        if (line.kind == Line::section)
            pSection = &line;
        else if (pSection && line.kind == Line::key) {
            // The first of duplicate keys counts, also across repeated sections.
            const QString strKey = indexKey(pSection->strName, line.strName);
            if (!m_index->contains(strKey))
                m_index->insert(strKey, line.value);
        }
    }
    return *m_index;
}

QString CPrivateProfile::GetString(const QString& strSection, const QString& strKey,
                                   const QString& strDefault) const
{
    const QHash<QString, QByteArray>& index = Index();
    const auto it = index.constFind(indexKey(trimBlanks(strSection), trimBlanks(strKey)));
    if (it == index.constEnd())
        return strDefault;
    QByteArray value = *it;
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
        value = value.mid(1, value.size() - 2);
    return QString::fromUtf8(value);
}

int CPrivateProfile::GetInt(const QString& strSection, const QString& strKey, int nDefault) const
{
    const QByteArray text = GetString(strSection, strKey, QString()).toUtf8();
    if (text.isEmpty())
        return nDefault;
    qsizetype i = 0;
    while (i < text.size() && isBlank(text[i]))
        ++i;
    const bool bNegative = i < text.size() && text[i] == '-';
    if (i < text.size() && (text[i] == '-' || text[i] == '+'))
        ++i;
    // Held just past the int range, so that overlong numbers saturate.
    const long long nLimit = bNegative ? -(long long)INT_MIN : INT_MAX;
    long long n = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
        n = std::min(n * 10 + (text[i] - '0'), nLimit);
    return int(bNegative ? -n : n);
}

bool CPrivateProfile::Write(const QString& strSection, const std::optional<QString>& strKey,
                            const std::optional<QString>& strValue)
{
    const QString strSectionName = trimBlanks(strSection);
    if (strSectionName.isEmpty() || breaksLines(strSectionName))
        return false;
    QString strKeyName;
    if (strKey) {
        strKeyName = trimBlanks(*strKey);
        if (strKeyName.isEmpty() || breaksLines(strKeyName) || strKeyName.contains(QLatin1Char('=')) ||
            strKeyName.startsWith(QLatin1Char('[')) || strKeyName.startsWith(QLatin1Char(';')))
            return false;
    }
    if (strValue && breaksLines(*strValue))
        return false;

    bool bChanged;
    if (!strKey) {
        bChanged = removeSection(m_lines, strSectionName);
    } else if (!strValue) {
        const std::vector<size_t> found = findKeys(m_lines, strSectionName, strKeyName);
        eraseLines(m_lines, found);
        bChanged = !found.empty();
    } else {
        bChanged = setKey(m_lines, strSectionName, strKeyName, encodeValue(*strValue), m_eol);
    }
    if (bChanged) {
        m_bModified = true;
        m_index.reset();
    }
    return true;
}

int PrivateProfileReadsForTesting()
{
    return g_nReads;
}

QString GetPrivateProfileString(const QString& strSection, const QString& strKey,
                                const QString& strDefault, const QString& strPath)
{
    CPrivateProfile file;
    file.Load(strPath);
    return file.GetString(strSection, strKey, strDefault);
}

int GetPrivateProfileInt(const QString& strSection, const QString& strKey, int nDefault,
                         const QString& strPath)
{
    CPrivateProfile file;
    file.Load(strPath);
    return file.GetInt(strSection, strKey, nDefault);
}

bool WritePrivateProfileString(const QString& strSection, const std::optional<QString>& strKey,
                               const std::optional<QString>& strValue, const QString& strPath)
{
    const CProfileLock lock(strPath);
    CPrivateProfile file;
    return file.Load(strPath) && file.Write(strSection, strKey, strValue) &&
           (!file.IsModified() || file.Save(strPath));
}
