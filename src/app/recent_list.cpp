#include "app/recent_list.h"

#include "app/private_profile.h"
#include "app/profile_section.h"
#include "platform/file_paths.h"

#include <QDir>

#include <algorithm>
#include <iterator>

CRecentList::CRecentList(UINT nStart, const QString& strSection, const QString& strEntryFormat, int nSize,
                         int nMaxDisplayLength)
    : m_nStart(nStart),
      m_strSectionName(strSection),
      m_strEntryFormat(strEntryFormat),
      m_nMaxDisplayLength(nMaxDisplayLength),
      m_arrNames(size_t(std::max(nSize, 1)))
{
}

const QString& CRecentList::operator[](int nIndex) const
{
    static const QString strNone;
    return nIndex >= 0 && nIndex < GetSize() ? m_arrNames[size_t(nIndex)] : strNone;
}

void CRecentList::Add(const QString& strPath)
{
    // An empty path would otherwise become the current folder.
    if (strPath.isEmpty())
        return;
    const QString strFull = QDir::cleanPath(QDir::current().absoluteFilePath(strPath));
    // The last slot is not searched: a match there is pushed out and re-added,
    // which ends the same way.
    int i = 0;
    while (i < GetSize() - 1 && !IsSameFile(m_arrNames[size_t(i)], strFull))
        ++i;
    for (; i > 0; --i)
        m_arrNames[size_t(i)] = m_arrNames[size_t(i - 1)];
    m_arrNames[0] = strFull;
}

void CRecentList::Remove(int nIndex)
{
    if (nIndex < 0 || nIndex >= GetSize())
        return;
    m_arrNames.erase(m_arrNames.begin() + nIndex);
    m_arrNames.emplace_back();
}

namespace {

QString keyName(const QString& strFormat, int nNumber)
{
    return QString(strFormat).replace(QStringLiteral("%d"), QString::number(nNumber));
}

bool holds(const std::vector<QString>& paths, const QString& strPath)
{
    return std::any_of(paths.begin(), paths.end(), [&](const QString& str) { return IsSameFile(str, strPath); });
}

}  // namespace

void CRecentList::ReadList(CProfileSection& profile)
{
    profile.SetSection(m_strSectionName);
    for (int n = GetSize(); n >= 1; --n) {
        QString strPath;
        if (profile.GetString(keyName(m_strEntryFormat, n), QString(), strPath) > 0) {
            Add(strPath);
            m_arrRead.push_back(m_arrNames[0]);
        }
    }
}

bool CRecentList::WriteList(CProfileSection& profile) const
{
    profile.SetSection(m_strSectionName);
    // Runs again on the file as it is at the write: entries another instance put
    // there follow ours, except those this list read and has dropped since.
    return profile.Change([strSection = m_strSectionName, strFormat = m_strEntryFormat, names = m_arrNames,
                           read = m_arrRead](CPrivateProfile& file) {
        std::vector<QString> merged;
        std::copy_if(names.begin(), names.end(), std::back_inserter(merged),
                     [](const QString& str) { return !str.isEmpty(); });
        for (size_t n = 1; n <= names.size() && merged.size() < names.size(); ++n) {
            const QString strPath = file.GetString(strSection, keyName(strFormat, int(n)), QString());
            if (!strPath.isEmpty() && !holds(read, strPath) && !holds(merged, strPath))
                merged.push_back(strPath);
        }
        bool bOk = true;
        for (size_t n = 1; n <= names.size(); ++n) {
            const QString strKey = keyName(strFormat, int(n));
            if (n > merged.size()) {
                bOk &= file.Write(strSection, strKey, std::nullopt);
            } else if (!file.Write(strSection, strKey, merged[n - 1])) {
                // A path the file cannot hold (a line break in it) must not leave an
                // older entry under its number.
                file.Write(strSection, strKey, std::nullopt);
                bOk = false;
            }
        }
        return bOk;
    });
}
