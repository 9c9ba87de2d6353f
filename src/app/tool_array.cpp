/*
 * Holds an ordered list of external tools and moves it to and from numbered keys (Title0,
 * Command0, Flags0 and so on) in one INI section. Loading packs the usable numbers together, so an
 * entry's index may differ from its number in the file until the next save. Saving hands value
 * copies of the list to a callback that does the writing inside the profile's change step. The
 * array owns its entries: a pointer from GetAt dies when its entry is removed or the list is
 * reloaded or replaced.
 */
#include "app/tool_array.h"

#include "app/private_profile.h"
#include "app/profile_section.h"

#include <algorithm>
#include <utility>

namespace {

const QString kSection = QStringLiteral("Tool");
const QString kItemsKey = QStringLiteral("Items");

// A hand-edited Items of millions would stall start-up and every save: numbers
// from here on are neither read nor cleaned up.
constexpr int kMaxStoredItems = 1024;

QString numbered(const char* pszName, int nIndex)
{
    return QLatin1String(pszName) + QString::number(nIndex);
}

}  // namespace

ToolEntry* CToolArray::GetAt(int nIndex) const
{
    return nIndex >= 0 && nIndex < GetSize() ? m_arrTools[size_t(nIndex)].get() : nullptr;
}

int CToolArray::Add(const QString& strTitle, const QString& strCommand, int nFlags)
{
    m_arrTools.push_back(std::make_unique<ToolEntry>(strTitle, strCommand, nFlags));
    return GetSize() - 1;
}

void CToolArray::Copy(const CToolArray& other)
{
    // Without this test RemoveAll would empty the source before it is read.
    if (&other == this)
        return;
    RemoveAll();
    for (const auto& pTool : other.m_arrTools) {
        if (pTool)
            Add(pTool->m_strTitle, pTool->m_strCommand, pTool->m_nFlags);
    }
}

int CToolArray::MoveUp(int nIndex)
{
    if (nIndex < 1 || nIndex >= GetSize())
        return -1;
    // Swaps the owning pointers, not the entries, so a pointer from GetAt still points to the same
    // tool at its new index.
    std::swap(m_arrTools[size_t(nIndex)], m_arrTools[size_t(nIndex - 1)]);
    return nIndex - 1;
}

int CToolArray::MoveDown(int nIndex)
{
    // An empty list gives a limit of -1, so index 0 is refused there too.
    if (nIndex < 0 || nIndex >= GetSize() - 1)
        return -1;
    std::swap(m_arrTools[size_t(nIndex)], m_arrTools[size_t(nIndex + 1)]);
    return nIndex + 1;
}

void CToolArray::RemoveAt(int nIndex, int nCount)
{
    if (nIndex < 0 || nIndex >= GetSize() || nCount <= 0)
        return;
    // Clamping to what is left avoids adding a huge nCount to nIndex: with 5 entries, index 3 and
    // count 10, the end is 3 + 2 = 5.
    const int nEnd = nIndex + std::min(nCount, GetSize() - nIndex);
    m_arrTools.erase(m_arrTools.begin() + nIndex, m_arrTools.begin() + nEnd);
}

void CToolArray::LoadTools(CProfileSection& profile)
{
    RemoveAll();
    profile.SetSection(kSection);
    // A negative count simply skips the loop.
    const int nItems = std::min(profile.GetInt(kItemsKey, 0), kMaxStoredItems);
    for (int i = 0; i < nItems; ++i) {
        QString strTitle, strCommand;
        if (profile.GetString(numbered("Title", i), QString(), strTitle) == 0)
            continue;
        if (profile.GetString(numbered("Command", i), QString(), strCommand) == 0)
            continue;
        // With Items=3 and no Title1, numbers 0 and 2 become indexes 0 and 1.
        Add(strTitle, strCommand, profile.GetInt(numbered("Flags", i), 0));
    }
}

bool CToolArray::SaveTools(CProfileSection& profile) const
{
    profile.SetSection(kSection);
    std::vector<ToolEntry> tools;
    for (const auto& pTool : m_arrTools)
        tools.push_back(*pTool);
    // The old count is the file's at the write, whichever process wrote it last.
    return profile.Change([tools](CPrivateProfile& file) {
        const auto write = [&file](const QString& strKey, const std::optional<QString>& strValue) {
            return file.Write(kSection, strKey, strValue);
        };
        // Must be read before Items is overwritten below, or the numbers of a longer old list
        // could not be found and removed.
        const int nOld = std::min(file.GetInt(kSection, kItemsKey, 0), kMaxStoredItems);
        const int nNew = int(tools.size());
        bool bOk = write(kItemsKey, QString::number(nNew));
        // With 5 old entries and 3 new ones, 0 to 2 are written and 3 and 4 removed.
        for (int i = 0; i < std::max(nOld, nNew); ++i) {
            if (i < nNew) {
                const ToolEntry& tool = tools[size_t(i)];
                const bool bWritten = write(numbered("Title", i), tool.m_strTitle) &&
                                      write(numbered("Command", i), tool.m_strCommand) &&
                                      write(numbered("Flags", i), QString::number(tool.m_nFlags));
                // A text the file cannot hold (a line break in a dropped path) must not
                // pair the other keys with an older entry's: the number is then skipped.
                if (!bWritten) {
                    // Removing the title is enough, because LoadTools skips a number without one.
                    write(numbered("Title", i), std::nullopt);
                    bOk = false;
                }
            } else {
                // Unlike &&, &= still attempts the remaining removals after one has failed.
                bOk &= write(numbered("Title", i), std::nullopt);
                bOk &= write(numbered("Command", i), std::nullopt);
                bOk &= write(numbered("Flags", i), std::nullopt);
            }
        }
        return bOk;
    });
}
