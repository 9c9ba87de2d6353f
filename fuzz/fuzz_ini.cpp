// The INI file with every key the program reads and writes: what start-up
// reads (recent files and folders, the open and save folders, the settings,
// the photo settings, the tool list, the window's placement, the output size), then a save of
// all of it as the dialogs and the exit write it, then a reload, which must
// give back what was saved.
#include "app/app_settings.h"
#include "app/photo_settings.h"
#include "app/profile_section.h"
#include "app/recent_list.h"
#include "app/tool_array.h"
#include "fuzz_support.h"
#include "resize/output_size.h"

#include <array>
#include <utility>
#include <vector>

namespace {

using Pair = std::pair<int, int>;

// One snapshot of everything the program keeps in the INI file. load fills it, save writes it out,
// and operator== decides whether a reload gave back the same, so a new setting is tested only once
// it is in all three.
struct Stored {
    CAppSettings settings;
    CPhotoSettings photo;
    std::vector<std::array<QString, 2>> tools;
    std::vector<int> toolFlags;
    std::vector<QString> recentFiles, recentFolders;
    QString strOpenPath, strSavePath;
    OutputSize outputSize;
    // The -1 pairs are handed to GetPair in load as the fallback for a missing key; the split's
    // 50, 50 is repeated there as a literal, so the two must change together.
    Pair position{-1, -1}, size{-1, -1}, split{50, 50};
    int nShowCmd = 1;
    int bHorizontalSplit = 1;

    // The two settings objects are compared member by member, so a member left out of this list
    // can be lost in saving without the fuzzer noticing.
    bool operator==(const Stored& o) const
    {
        const CAppSettings& a = settings;
        const CAppSettings& b = o.settings;
        return a.m_defaultParams == b.m_defaultParams && a.m_bEnableDownSampling == b.m_bEnableDownSampling &&
               a.m_bUseSusiePlugin == b.m_bUseSusiePlugin && a.m_bUseSusiePath == b.m_bUseSusiePath &&
               a.m_strSPIPath == b.m_strSPIPath && a.m_bClearClipboard == b.m_bClearClipboard &&
               a.m_nClearClipboardSize == b.m_nClearClipboardSize && photo.m_bAutoRotate == o.photo.m_bAutoRotate &&
               photo.m_bStripMetadata == o.photo.m_bStripMetadata && photo.m_bStripGps == o.photo.m_bStripGps &&
               tools == o.tools && toolFlags == o.toolFlags && recentFiles == o.recentFiles &&
               recentFolders == o.recentFolders && strOpenPath == o.strOpenPath && strSavePath == o.strSavePath &&
               outputSize == o.outputSize && position == o.position && size == o.size && split == o.split && nShowCmd == o.nShowCmd &&
               bHorizontalSplit == o.bHorizontalSplit;
    }
};

// Both load and save build their lists here and in recentFolderList, which keeps section, key
// pattern and limits the same for reading and writing.
CRecentList recentFileList()
{
    return CRecentList(0, QStringLiteral("RecentFile"), QStringLiteral("File%d"), 10, 30);
}

CRecentList recentFolderList()
{
    return CRecentList(0, QStringLiteral("RecentFolder"), QStringLiteral("Folder%d"), 10, 30);
}

std::vector<QString> namesOf(const CRecentList& list)
{
    std::vector<QString> names;
    for (int i = 0; i < list.GetSize(); ++i)
        names.push_back(list[i]);
    return names;
}

// In the order start-up reads them.
Stored load(const QString& strPath)
{
    Stored s;
    CProfileSection profile(QStringLiteral("RecentFile"), strPath);
    CRecentList files = recentFileList();
    CRecentList folders = recentFolderList();
    files.ReadList(profile);
    folders.ReadList(profile);
    s.recentFiles = namesOf(files);
    s.recentFolders = namesOf(folders);
    profile.SetSection(QStringLiteral("RecentFolder"));
    // The member is both fallback and result: still empty here, it stands for a missing key.
    profile.GetString(QStringLiteral("OpenPath"), s.strOpenPath, s.strOpenPath);
    profile.GetString(QStringLiteral("SavePath"), s.strSavePath, s.strSavePath);
    s.settings.Load(profile);
    s.photo.Load(profile);
    profile.SetSection(QStringLiteral("Output"));
    QString strOutputSize;
    profile.GetString(QStringLiteral("Size"), QString(), strOutputSize);
    // Text that ParseOutputSize refuses turns into a default OutputSize instead of stopping the
    // load, so the save then writes that default's text.
    s.outputSize = ParseOutputSize(strOutputSize).value_or(OutputSize());
    CToolArray tools;
    tools.LoadTools(profile);
    for (int i = 0; i < tools.GetSize(); ++i) {
        // Title and command go into tools and the flags into toolFlags at the same index; save
        // relies on the two having equal length.
        s.tools.push_back({tools.GetAt(i)->m_strTitle, tools.GetAt(i)->m_strCommand});
        s.toolFlags.push_back(tools.GetAt(i)->m_nFlags);
    }
    profile.SetSection(QStringLiteral("Window"));
    s.position = profile.GetPair(QStringLiteral("Position"), s.position.first, s.position.second);
    s.size = profile.GetPair(QStringLiteral("Size"), s.size.first, s.size.second);
    s.nShowCmd = profile.GetInt(QStringLiteral("ShowCmd"), s.nShowCmd);
    // Any nonzero number counts as 1: a 7 in the input loads as 1, is saved as 1 and compares
    // equal after the reload.
    s.bHorizontalSplit = profile.GetInt(QStringLiteral("HolizontalSplit"), 1) != 0 ? 1 : 0;
    s.split = profile.GetPair(QStringLiteral("Split"), 50, 50);
    return s;
}

// False when a key could not be written.
bool save(const Stored& s, const QString& strPath)
{
    CProfileSection profile(QStringLiteral("Settings"), strPath);
    // A failure in the settings skips the photo settings, while the &= steps below still run after
    // a failure and only carry it to the result.
    bool bOk = s.settings.Save(profile) && s.photo.Save(profile);
    CToolArray tools;
    for (size_t i = 0; i < s.tools.size(); ++i)
        tools.Add(s.tools[i][0], s.tools[i][1], s.toolFlags[i]);
    bOk &= tools.SaveTools(profile);
    profile.SetSection(QStringLiteral("Window"));
    bOk &= profile.WritePair(QStringLiteral("Position"), s.position.first, s.position.second);
    bOk &= profile.WritePair(QStringLiteral("Size"), s.size.first, s.size.second);
    bOk &= profile.WriteInt(QStringLiteral("ShowCmd"), s.nShowCmd);
    bOk &= profile.WriteInt(QStringLiteral("HolizontalSplit"), s.bHorizontalSplit);
    bOk &= profile.WritePair(QStringLiteral("Split"), s.split.first, s.split.second);
    profile.SetSection(QStringLiteral("RecentFolder"));
    bOk &= profile.WriteString(QStringLiteral("OpenPath"), s.strOpenPath);
    bOk &= profile.WriteString(QStringLiteral("SavePath"), s.strSavePath);
    CRecentList folders = recentFolderList();
    CRecentList files = recentFileList();
    // Names go in from last to first: A, B, C is added as C, B, A. Order counts in operator==, so
    // A must be back in front after the reload.
    for (auto it = s.recentFolders.rbegin(); it != s.recentFolders.rend(); ++it)
        folders.Add(*it);
    for (auto it = s.recentFiles.rbegin(); it != s.recentFiles.rend(); ++it)
        files.Add(*it);
    bOk &= folders.WriteList(profile);
    bOk &= files.WriteList(profile);
    profile.SetSection(QStringLiteral("Output"));
    bOk &= profile.WriteString(QStringLiteral("Size"), FormatOutputSize(s.outputSize));
    return bOk;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize)
{
    QuietMessageBoxes();
    const QString strPath = WriteScratchFile(pData, nSize, "ini");
    // The comparison starts from what load made of the input, not from its raw bytes, so values
    // that load replaces or normalises are no mismatch.
    const Stored loaded = load(strPath);
    // The save goes over the input's own file, so whatever it leaves there of the old keys is seen
    // by the second load. A save that reports failure ends the check, since the file may then hold
    // only part of the values.
    if (save(loaded, strPath) && !(load(strPath) == loaded))
        __builtin_trap();  // what was saved must come back
    return 0;
}
