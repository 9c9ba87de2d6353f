/*
 * Gives each section object a private view of an INI file and a list of edits still to be saved.
 * File loads or borrows the parsed copy at the first read and brings it up to date with the edits;
 * Change records an edit and applies it at once when a copy exists. Flush replays the list on a
 * newly loaded file under the lock, so the view used for reading is not what gets saved. Borrowed
 * copies are duplicated before a change, and the first failed flush is remembered for the whole
 * process.
 */
#include "app/profile_section.h"

#include "app/private_profile.h"
#include "app/profile_lock.h"
#include "platform/file_paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <climits>

namespace {

QString& iniPathOverride()
{
    static QString strPath;
    return strPath;
}

// The copy a sharing section lends to the sections made while it lives.
struct SharedCopy {
    QString strPath;
    std::weak_ptr<CPrivateProfile> pFile;
};
// The weak pointer does not keep the copy alive: once its last section lets go, lock() gives null
// and File parses the file again.
SharedCopy g_shared;

struct WriteFailures {
    std::optional<ProfileWriteFailure> first;
    bool bTaken = false;
};
WriteFailures g_failures;

// The set that isspace accepts in the C locale: space, tab, line feed, vertical tab, form feed and
// carriage return.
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
    // Failing here leaves nOut alone, which is how GetPair keeps a default.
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

// The path is settled now; an override set later does not move this section to another file.
CProfileSection::CProfileSection(const QString& strSection, const QString& strPath)
    : m_strSection(strSection), m_strPath(strPath.isEmpty() ? GetIniPath() : strPath)
{
}

// The result has nowhere to go here, but Flush keeps a failure for TakeFirstWriteFailure.
CProfileSection::~CProfileSection()
{
    Flush();
}

// File comes first, so that there is a copy to lend, with the edits made so far already in it.
void CProfileSection::Share()
{
    File();
    g_shared = {m_strPath, m_pFile};
}

// On return m_nApplied equals m_edits.size(). Const readers call this, so the copy and the count
// are mutable.
CPrivateProfile& CProfileSection::File() const
{
    if (!m_pFile) {
        if (g_shared.strPath == m_strPath)
            m_pFile = g_shared.pFile.lock();
        if (!m_pFile) {
            // Unreadable reads as empty: every key keeps its default.
            m_pFile = std::make_shared<CPrivateProfile>();
            m_pFile->Load(m_strPath);
        }
    }
    // Edits made before the first read were only queued; they are applied now, in order, so that
    // reads see them.
    if (m_nApplied < m_edits.size()) {
        // Another section may be reading the shared copy.
        if (m_pFile.use_count() > 1)
            m_pFile = std::make_shared<CPrivateProfile>(*m_pFile);
        for (; m_nApplied < m_edits.size(); ++m_nApplied)
            m_edits[m_nApplied](*m_pFile);
    }
    return *m_pFile;
}

int CProfileSection::GetInt(const QString& strKey, int nDefault) const
{
    return File().GetInt(m_strSection, strKey, nDefault);
}

int CProfileSection::GetFlag(const QString& strKey, int nDefault) const
{
    return GetInt(strKey, nDefault) != 0 ? 1 : 0;
}

int CProfileSection::GetString(const QString& strKey, const QString& strDefault, QString& strText) const
{
    // The empty default makes a missing key and an empty value look alike, and both then take
    // strDefault.
    const QString strValue = File().GetString(m_strSection, strKey, QString());
    // strDefault may be strText itself.
    if (strValue.isEmpty()) {
        strText = strDefault;
        return 0;
    }
    strText = strValue;
    return int(strValue.toUtf8().size());
}

std::pair<int, int> CProfileSection::GetPair(const QString& strKey, int nDefault1, int nDefault2) const
{
    const QByteArray text = File().GetString(m_strSection, strKey, QString()).toUtf8();
    std::pair<int, int> result(nDefault1, nDefault2);
    qsizetype i = 0;
    // "10" or "10,x" changes only the first number, and ",5" changes neither. The comma must
    // follow the first number directly: "10 ,5" keeps the second default.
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
    // Captured by value, as the edit runs again at Flush, when the caller's strings may be gone
    // and SetSection may have named another section.
    return Change([strSection = m_strSection, strKey, strText](CPrivateProfile& file) {
        return file.Write(strSection, strKey, strText);
    });
}

bool CProfileSection::WritePair(const QString& strKey, int nFirst, int nSecond)
{
    return WriteString(strKey, QString::number(nFirst) + QLatin1Char(',') + QString::number(nSecond));
}

bool CProfileSection::Change(const Edit& edit)
{
    // A batch that only writes need not parse the file here. The edit runs on an empty file merely
    // to get its return value.
    if (!m_pFile) {
        m_edits.push_back(edit);
        CPrivateProfile empty;
        return edit(empty);
    }
    // Applies any edits still waiting, so that the new one comes last and the count below stays
    // right.
    File();
    if (m_pFile.use_count() > 1)
        m_pFile = std::make_shared<CPrivateProfile>(*m_pFile);
    m_edits.push_back(edit);
    ++m_nApplied;
    return edit(*m_pFile);
}

bool CProfileSection::Flush()
{
    // A batch of reads takes no lock and does not touch the disk here.
    if (m_edits.empty())
        return true;
    // A new load, not m_pFile, which may be older than another process's last write; saving that
    // one would undo the write.
    auto pFile = std::make_shared<CPrivateProfile>();
    QString strReason;
    bool bOk;
    {
        const CProfileLock lock(m_strPath);
        bOk = pFile->Load(m_strPath, &strReason);
        if (bOk) {
            for (const Edit& edit : m_edits)
                edit(*pFile);
            bOk = !pFile->IsModified() || pFile->Save(m_strPath, &strReason);
        }
    }
    if (bOk) {
        // Later reads of this section see the merged file, including what others wrote.
        m_pFile = pFile;
    } else {
        if (!g_failures.first)
            g_failures.first = ProfileWriteFailure{m_strPath, strReason};
        // Must run before the list is cleared: it applies edits the copy has not had yet.
        File();  // later reads still see what the batch wrote
    }
    m_edits.clear();
    m_nApplied = 0;
    return bOk;
}

std::optional<ProfileWriteFailure> TakeFirstWriteFailure()
{
    if (g_failures.bTaken)
        return std::nullopt;
    // Set only once there is a failure to hand over, so asking too early does not use up the one
    // report.
    g_failures.bTaken = g_failures.first.has_value();
    return g_failures.first;
}

void ForgetWriteFailuresForTesting()
{
    g_failures = {};
}

QString IniPathForExecutable(const QString& strExePath)
{
    // Only the file name's extension counts: a dot in a folder name is no extension.
    const QString strExe = QDir::fromNativeSeparators(strExePath);
    // In "/opt/a.b/prog" the name starts at 9 and the last dot is at 6, so ".ini" is appended. The
    // strict comparison also keeps a leading dot from counting: ".prog" becomes ".prog.ini".
    const qsizetype nNameStart = strExe.lastIndexOf(QLatin1Char('/')) + 1;
    const qsizetype nDot = strExe.lastIndexOf(QLatin1Char('.'));
    const QString strIni = (nDot > nNameStart ? strExe.left(nDot) : strExe) + QStringLiteral(".ini");

    // A portable install opts in by creating the file; a writable folder alone
    // is no sign (root writes to a system install's, ~/.local is the user's).
    if (QFileInfo(strIni).isFile())
        return strIni;
    return UserConfigHome() + QStringLiteral("/vellumine/") + QFileInfo(strIni).fileName();
}

QString GetIniPath()
{
    const QString& strOverride = iniPathOverride();
    return strOverride.isEmpty() ? IniPathForExecutable(QCoreApplication::applicationFilePath()) : strOverride;
}

void SetIniPathOverride(const QString& strPath)
{
    iniPathOverride() = strPath;
}
