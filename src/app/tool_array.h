#pragma once
// The registered external tools, in menu order, and their Tool section of the
// INI file. Only the first kToolLimit are reachable from the menu and the keys;
// the rest stay registered and are saved.
#include <QString>

#include <memory>
#include <vector>

class CProfileSection;

// How the launch hands the picture to the tool; any other stored value is
// launched like ToolArgNone.
enum : int {
    ToolArgNone = 0,
    ToolArgSourceFile = 1,
    ToolArgTempBitmap = 2,
    ToolArgClipboard = 3,
};

constexpr int kToolLimit = 10;

class ToolEntry {
public:
    ToolEntry() = default;
    ToolEntry(const QString& strTitle, const QString& strCommand, int nFlags)
        : m_strTitle(strTitle), m_strCommand(strCommand), m_nFlags(nFlags)
    {
    }
    virtual ~ToolEntry() = default;

    QString m_strTitle;    // shown in the Tools menu and the registration list
    QString m_strCommand;  // the program: a full path, or whatever the user typed
    int m_nFlags = ToolArgNone;
};

class CToolArray {
public:
    CToolArray() = default;
    CToolArray(const CToolArray&) = delete;
    CToolArray& operator=(const CToolArray&) = delete;

    int GetSize() const { return int(m_arrTools.size()); }
    // Null for an index out of range.
    ToolEntry* GetAt(int nIndex) const;

    void RemoveAll() { m_arrTools.clear(); }
    // Appends; the new entry's index.
    int Add(const QString& strTitle, const QString& strCommand, int nFlags);
    // Replaces this list by copies of the other's entries.
    void Copy(const CToolArray& other);
    // The entry's new index, or -1 when it cannot move that way.
    int MoveUp(int nIndex);
    int MoveDown(int nIndex);
    // Deletes up to nCount entries from nIndex on; a negative index does nothing.
    void RemoveAt(int nIndex, int nCount = 1);

    // Replaces the list by the Tool section's entries: a number whose title or
    // command is missing or empty is skipped, and the rest close up.
    void LoadTools(CProfileSection& profile);
    // Writes every entry under 0 upward and removes the keys of the numbers the
    // section held beyond the new count. False when a key could not be written.
    bool SaveTools(CProfileSection& profile) const;

private:
    std::vector<std::unique_ptr<ToolEntry>> m_arrTools;
};
