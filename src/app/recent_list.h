#pragma once
// A list of recently used paths, most recent first, without duplicates (compared
// without regard to letter case). Slots without an entry hold empty text and
// always come after the filled ones.
#include "platform/win_types.h"

#include <QString>

#include <functional>
#include <vector>

class CProfileSection;
class QAction;
class QMenu;

// What CRecentList::UpdateMenu leaves behind: the position of the last item it
// put in the menu (or of the placeholder) and the menu's item count. A
// position of -1 says the menu holds no item of the list.
struct RecentMenuResult {
    int nLastIndex = -1;
    int nItemCount = 0;
};

class CRecentList {
public:
    // The recent files are ("RecentFile", "File%d"), the recent folders
    // ("RecentFolder", "Folder%d"), both with 10 slots and 30 characters shown.
    CRecentList(UINT nStart, const QString& strSection, const QString& strEntryFormat, int nSize,
                int nMaxDisplayLength);

    int GetSize() const { return int(m_arrNames.size()); }
    // Empty text for an empty slot or an index out of range.
    const QString& operator[](int nIndex) const;

    // Made absolute against the current folder; an equal entry moves to the top,
    // and a new one pushes the oldest out when the list is full.
    void Add(const QString& strPath);
    // Later entries move up; the last slot becomes empty.
    void Remove(int nIndex);

    // Switches the profile to the list's section and adds the keys from the last
    // number down to 1, so that number 1 ends on top. Empty values are skipped.
    void ReadList(CProfileSection& profile);
    // Keys 1 upward from the slots, then what another instance wrote into the
    // file since this list read it (not what it read), as far as the slots go;
    // the keys left over are removed. Made again on the file as it is when the
    // profile flushes. False when a key could not be written.
    bool WriteList(CProfileSection& profile) const;

    // Shows the list in pMenu in place of the item with nAnchorId (and of the
    // items a previous update left there): entry i becomes item nAnchorId + i,
    // "&1 " to "&9 " then "&0 " before its display name. An empty list leaves
    // the placeholder, disabled. Each new item is handed to onNewItem, which
    // connects it to the command it sends. Widget side: needs QtWidgets.
    RecentMenuResult UpdateMenu(QMenu* pMenu, UINT nAnchorId,
                                const std::function<void(QAction*)>& onNewItem = {});

    UINT GetStart() const { return m_nStart; }
    const QString& GetSectionName() const { return m_strSectionName; }
    int GetMaxDisplayLength() const { return m_nMaxDisplayLength; }

private:
    UINT m_nStart;
    QString m_strSectionName;
    QString m_strEntryFormat;
    int m_nMaxDisplayLength;
    std::vector<QString> m_arrNames;
    // Every entry ReadList took from the file: one of them missing from the
    // list was dropped here, and is not taken back from the file.
    std::vector<QString> m_arrRead;
    // The anchor item's text in the first menu updated; null until then.
    QString m_strOriginal;
};
