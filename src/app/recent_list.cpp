#include "app/recent_list.h"

#include "app/profile_section.h"
#include "platform/file_paths.h"

#include <QDir>

#include <algorithm>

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

QString CRecentList::KeyName(int nNumber) const
{
    return QString(m_strEntryFormat).replace(QStringLiteral("%d"), QString::number(nNumber));
}

void CRecentList::ReadList(CProfileSection& profile)
{
    profile.SetSection(m_strSectionName);
    for (int n = GetSize(); n >= 1; --n) {
        QString strPath;
        if (profile.GetString(KeyName(n), QString(), strPath) > 0)
            Add(strPath);
    }
}

bool CRecentList::WriteList(CProfileSection& profile) const
{
    profile.SetSection(m_strSectionName);
    bool bOk = true;
    for (int n = 1; n <= GetSize(); ++n) {
        const QString& strPath = m_arrNames[size_t(n - 1)];
        if (strPath.isEmpty()) {
            bOk &= profile.WriteString(KeyName(n), std::nullopt);
        } else if (!profile.WriteString(KeyName(n), strPath)) {
            // A path the file cannot hold (a line break in it) must not leave an
            // older entry under its number.
            profile.WriteString(KeyName(n), std::nullopt);
            bOk = false;
        }
    }
    return bOk;
}
