/*
 * Reads, changes and rewrites INI text line by line, keeping each line's raw bytes so that
 * untouched ones survive a save. Load splits the file into records through parseLine; GetString
 * and GetInt look values up in a hash that Index builds from those records; Write edits the
 * records and drops the hash; Save joins the raw bytes again. Since raw alone reaches the disk, a
 * line given new text is parsed anew, which keeps its name and value in step. The free functions
 * at the end run this cycle once per call.
 */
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

using IniLine = CPrivateProfile::IniLine;
using IniFile = CPrivateProfile::IniFile;

const QByteArray kBom("\xEF\xBB\xBF");
std::atomic<int> g_nReads{0};

bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

// Working on bytes is sound for UTF-8: the bytes of a multi-byte character are all 0x80 or above,
// so none can be mistaken for a space or a tab.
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

// Empty for a last line that has no line feed. A carriage return without a line feed is no line
// end and stays in the text.
QByteArray lineEnd(const QByteArray& raw)
{
    if (raw.endsWith("\r\n"))
        return "\r\n";
    return raw.endsWith('\n') ? "\n" : "";
}

// Whatever is neither a section nor a key (comments, blank lines, stray text) keeps kind other,
// and only its raw bytes matter.
IniLine parseLine(const QByteArray& raw)
{
    IniLine line;
    line.raw = raw;
    const QByteArray text = trimBlanks(raw.left(raw.size() - lineEnd(raw).size()));
    line.bBlank = text.isEmpty();
    if (text.startsWith('[')) {
        // The last bracket closes the name, so "[a]b]" names the section "a]b", and text after
        // that bracket is ignored. Without a closing bracket the line is tried as a key like any
        // other.
        const qsizetype nClose = text.lastIndexOf(']');
        if (nClose > 0) {
            line.kind = IniLine::section;
            line.strName = QString::fromUtf8(trimBlanks(text.mid(1, nClose - 1)));
            return line;
        }
    }
    // Must come before the search for "=", or ";a=1" would become a key named ";a".
    if (text.startsWith(';'))
        return line;
    // text starts with no blank, so a positive index leaves a non-empty name.
    const qsizetype nEq = text.indexOf('=');
    // The first "=" divides the line: "a = b = c" gives the name "a" and the value "b = c". A line
    // starting with "=" has no name and stays other.
    if (nEq > 0) {
        line.kind = IniLine::key;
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

// False, with the reason in pstrError: the system's words for errno when the
// failing call set it, else Qt's.
bool fail(QString* pstrError, int nErrno, const QString& strQtReason)
{
    if (pstrError)
        *pstrError = nErrno != 0 ? QString::fromLocal8Bit(std::strerror(nErrno)) : strQtReason;
    return false;
}

// A missing file loads as an empty one.
bool loadIni(const QString& strPath, IniFile& ini, QString* pstrError)
{
    // Counted before the existence test, so a load of a missing file counts too.
    ++g_nReads;
    QFile file(strPath);
    if (!file.exists())
        return true;
    // A call that succeeds need not reset errno, so it is cleared before each step; otherwise fail
    // could report the reason of some earlier, unrelated error.
    errno = 0;
    if (!file.open(QIODevice::ReadOnly))
        return fail(pstrError, errno, file.errorString());
    errno = 0;
    QByteArray data = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return fail(pstrError, errno, file.errorString());
    // Left in place, the mark would stand before the first "[" and hide that section. bBom makes
    // saveIni put it back.
    if (data.startsWith(kBom)) {
        ini.bBom = true;
        data.remove(0, kBom.size());
    }
    // The first line end decides what inserted lines get; a file without one keeps the platform's
    // default from IniFile.
    const qsizetype nFirstEnd = data.indexOf('\n');
    if (nFirstEnd >= 0)
        ini.eol = nFirstEnd > 0 && data[nFirstEnd - 1] == '\r' ? "\r\n" : "\n";
    // Each slice runs through its line feed, and the last takes what remains. The slices leave no
    // gap, so joining their raw bytes gives the data back.
    qsizetype nStart = 0;
    while (nStart < data.size()) {
        qsizetype nEnd = data.indexOf('\n', nStart);
        nEnd = nEnd < 0 ? data.size() : nEnd + 1;
        ini.lines.push_back(parseLine(data.mid(nStart, nEnd - nStart)));
        nStart = nEnd;
    }
    return true;
}

bool saveIni(const QString& strPath, const IniFile& ini, QString* pstrError)
{
    errno = 0;
    if (!QDir().mkpath(QFileInfo(strPath).absolutePath()))
        return fail(pstrError, errno, QString());
    QByteArray data;
    if (ini.bBom)
        data += kBom;
    for (const IniLine& line : ini.lines)
        data += line.raw;
    // No direct-write fallback: an unwritable folder fails instead of
    // overwriting the file in place.
    QSaveFile file(strPath);
    errno = 0;
    if (!file.open(QIODevice::WriteOnly))
        return fail(pstrError, errno, file.errorString());
    errno = 0;
    if (file.write(data) != data.size()) {
        // Saved first, because cancelWriting may make system calls of its own that change errno.
        const int nErrno = errno;
        file.cancelWriting();
        return fail(pstrError, nErrno, file.errorString());
    }
    errno = 0;
    // The new contents go to a temporary file, and only commit renames it over strPath. Every
    // earlier return leaves the old file in place.
    return file.commit() || fail(pstrError, errno, file.errorString());
}

// Calls fn(index) for every key line named strKey inside a section named strSection.
template <class Fn>
void forEachKey(const IniFile& ini, const QString& strSection, const QString& strKey, Fn fn)
{
    // Each section line decides anew, so a section that appears twice is searched in both places,
    // and keys above the first section are never matched.
    bool bInSection = false;
    for (size_t i = 0; i < ini.lines.size(); ++i) {
        const IniLine& line = ini.lines[i];
        if (line.kind == IniLine::section)
            bInSection = sameName(line.strName, strSection);
        else if (bInSection && line.kind == IniLine::key && sameName(line.strName, strKey))
            fn(i);
    }
}

std::vector<size_t> findKeys(const IniFile& ini, const QString& strSection, const QString& strKey)
{
    std::vector<size_t> found;
    forEachKey(ini, strSection, strKey, [&](size_t i) { found.push_back(i); });
    return found;
}

void eraseLines(IniFile& ini, const std::vector<size_t>& indices)
{
    for (auto it = indices.rbegin(); it != indices.rend(); ++it)
        ini.lines.erase(ini.lines.begin() + std::ptrdiff_t(*it));
}

void ensureLineEnd(IniFile& ini, size_t nIndex)
{
    QByteArray& raw = ini.lines[nIndex].raw;
    if (!raw.endsWith('\n'))
        raw += ini.eol;
}

// nAt may equal the line count, which appends. The line before may be the file's last and lack a
// line end; without the repair "a=1" and "b=2" would run together as "a=1b=2".
void insertLine(IniFile& ini, size_t nAt, const QByteArray& text)
{
    if (nAt > 0)
        ensureLineEnd(ini, nAt - 1);
    ini.lines.insert(ini.lines.begin() + std::ptrdiff_t(nAt), parseLine(text + ini.eol));
}

// Takes the header and everything up to the next section, comments and blank lines included, for
// each section of that name. False when there was none.
bool removeSection(IniFile& ini, const QString& strSection)
{
    std::vector<size_t> doomed;
    bool bInSection = false;
    for (size_t i = 0; i < ini.lines.size(); ++i) {
        const IniLine& line = ini.lines[i];
        if (line.kind == IniLine::section)
            bInSection = sameName(line.strName, strSection);
        if (bInSection)
            doomed.push_back(i);
    }
    eraseLines(ini, doomed);
    return !doomed.empty();
}

bool setKey(IniFile& ini, const QString& strSection, const QString& strKey, const QByteArray& value)
{
    std::vector<size_t> found = findKeys(ini, strSection, strKey);
    if (!found.empty()) {
        // The first one takes the value; later duplicates go, so that no reader
        // can find an old value.
        IniLine& line = ini.lines[found.front()];
        // Keeps the name's spelling and the line end found in the file, but not the blanks around
        // "=": writing 12 to "Width = 10\r\n" gives "Width=12\r\n". Rewriting the same 10
        // therefore still counts as a change, to "Width=10\r\n".
        const QByteArray raw = line.strName.toUtf8() + '=' + value + lineEnd(line.raw);
        const bool bChanged = raw != line.raw || found.size() > 1;
        if (raw != line.raw)
            line = parseLine(raw);
        found.erase(found.begin());
        eraseLines(ini, found);
        return bChanged;
    }

    const QByteArray text = strKey.toUtf8() + '=' + value;
    // With repeated sections a new key goes into the first, the one found here.
    auto header = std::find_if(ini.lines.begin(), ini.lines.end(), [&](const IniLine& line) {
        return line.kind == IniLine::section && sameName(line.strName, strSection);
    });
    if (header == ini.lines.end()) {
        // Sets the new section apart with one blank line, unless the file is empty or already ends
        // in a blank one.
        if (!ini.lines.empty() && !ini.lines.back().bBlank)
            insertLine(ini, ini.lines.size(), {});
        insertLine(ini, ini.lines.size(), '[' + strSection.toUtf8() + ']');
        insertLine(ini, ini.lines.size(), text);
        return true;
    }
    // After the section's last non-blank line, so blank separators stay below it.
    size_t nAt = size_t(header - ini.lines.begin()) + 1;
    // For the lines "[A]", "a=1", "", "[B]" and section A, nAt starts at 1, becomes 2 after "a=1",
    // and stays there past the blank line. The new key lands between "a=1" and the blank line.
    for (size_t i = nAt; i < ini.lines.size() && ini.lines[i].kind != IniLine::section; ++i) {
        if (!ini.lines[i].bBlank)
            nAt = i + 1;
    }
    insertLine(ini, nAt, text);
    return true;
}

// A NUL is refused along with the line breaks.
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
    // GetString removes one outer pair, so text that already has a matching pair needs another:
    // "x" in quotes is stored with two quotes on each side. A lone quote character is shorter than
    // a pair and is stored as it is.
    const bool bQuoted = value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
                         value.back() == value.front();
    return bOuterBlank || bQuoted ? '"' + value + '"' : value;
}

}  // namespace

// Starting from a fresh object clears the modified flag and the index too. After a failed load the
// object is empty, as loadIni stores nothing until the whole file has been read.
bool CPrivateProfile::Load(const QString& strPath, QString* pstrError)
{
    *this = CPrivateProfile();
    return loadIni(strPath, m_ini, pstrError);
}

// Being const, it does not clear IsModified; only Load does.
bool CPrivateProfile::Save(const QString& strPath, QString* pstrError) const
{
    return saveIni(strPath, m_ini, pstrError);
}

// The result refers to m_index, so it holds only until the next Load or changing Write.
const QHash<QString, QByteArray>& CPrivateProfile::Index() const
{
    if (m_index)
        return *m_index;
    m_index.emplace();
    // Points into m_ini.lines, which nothing alters during this loop. Keys met while it is still
    // null belong to no section and are left out.
    const IniLine* pSection = nullptr;
    for (const IniLine& line : m_ini.lines) {
        if (line.kind == IniLine::section)
            pSection = &line;
        else if (pSection && line.kind == IniLine::key) {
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
    // Names are trimmed here just as in Write, so both find the same key however the caller spaced
    // them.
    const QHash<QString, QByteArray>& index = Index();
    const auto it = index.constFind(indexKey(trimBlanks(strSection), trimBlanks(strKey)));
    if (it == index.constEnd())
        return strDefault;
    QByteArray value = *it;
    // Both quotes must be of the same kind. The size test keeps a value of a single quote
    // character from counting as its own pair.
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
        value = value.mid(1, value.size() - 2);
    return QString::fromUtf8(value);
}

// Goes through GetString, so a quoted number is read as well. "12px" gives 12, and "-" or "px"
// gives 0 rather than nDefault.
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

// All names and the value are checked before the first edit, so a refusal leaves the object
// untouched. True means the request was acceptable, not that something changed: removing a missing
// key also gives true.
bool CPrivateProfile::Write(const QString& strSection, const std::optional<QString>& strKey,
                            const std::optional<QString>& strValue)
{
    const QString strSectionName = trimBlanks(strSection);
    if (strSectionName.isEmpty() || breaksLines(strSectionName))
        return false;
    QString strKeyName;
    if (strKey) {
        strKeyName = trimBlanks(*strKey);
        // Such a key would be read back as something else: "=" would cut the name short, a leading
        // "[" could make a section and a leading ";" a comment.
        if (strKeyName.isEmpty() || breaksLines(strKeyName) || strKeyName.contains(QLatin1Char('=')) ||
            strKeyName.startsWith(QLatin1Char('[')) || strKeyName.startsWith(QLatin1Char(';')))
            return false;
    }
    if (strValue && breaksLines(*strValue))
        return false;

    bool bChanged;
    if (!strKey)
        bChanged = removeSection(m_ini, strSectionName);
    else if (!strValue)
        bChanged = [&] {
            const std::vector<size_t> found = findKeys(m_ini, strSectionName, strKeyName);
            eraseLines(m_ini, found);
            return !found.empty();
        }();
    else
        bChanged = setKey(m_ini, strSectionName, strKeyName, encodeValue(*strValue));
    // The index holds copies of the values and would go stale after an edit. A write that changes
    // nothing keeps it, and leaves the file with no need of a save.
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

// The result of Load can be ignored: an unreadable file leaves the object empty, so strDefault
// comes back.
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
    // Declared first, so it is released last: the read, the change and the save all happen under
    // one lock, and no other process taking it can write in between.
    const CProfileLock lock(strPath);
    CPrivateProfile file;
    // The chain stops at the first failure. An unreadable file is thus never replaced by one
    // holding only the new key.
    return file.Load(strPath) && file.Write(strSection, strKey, strValue) &&
           (!file.IsModified() || file.Save(strPath));
}
