/*
 * Checks CRecentList, a list of paths with a fixed number of slots and the newest on top, first in
 * memory and then through an ini file. The file tests share one path: ReadList fills the list from
 * numbered keys through a CProfileSection, Add and Remove change it, WriteList merges it back, and
 * a second list reads the outcome. Flush has to come before a test looks at the file itself, since
 * until then the changes may be held by the profile only.
 */
#include "app/recent_list.h"
#include "app/ini_files.h"
#include "app/private_profile.h"
#include "app/profile_section.h"
#include "platform/file_paths.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QStringList>

namespace {

// Reads by index up to GetSize, which counts the empty slots too; that is why the expected lists
// have to be padded to the full ten.
QStringList entries(const CRecentList& list)
{
    QStringList names;
    for (int i = 0; i < list.GetSize(); ++i)
        names << list[i];
    return names;
}

// The ten slots: the given entries, then empty ones.
QStringList withEmptySlots(QStringList names)
{
    while (names.size() < 10)
        names << QString();
    return names;
}

// Ten slots under the keys Folder1 to Folder10; the number takes the place of %d.
CRecentList folderList()
{
    return CRecentList(0, "RecentFolder", "Folder%d", 10, 30);
}

}  // namespace

TEST(RecentList, AddMovesToTopWithoutDuplicatesAndDropsTheOldest)
{
    CRecentList list = folderList();
    EXPECT_EQ(entries(list), withEmptySlots({}));
    for (int i = 1; i <= 10; ++i)
        list.Add(QString("/f%1").arg(i));
    EXPECT_EQ(entries(list), withEmptySlots({"/f10", "/f9", "/f8", "/f7", "/f6", "/f5", "/f4", "/f3", "/f2", "/f1"}));

    list.Add("/f4");  // again: it moves to the top
    EXPECT_EQ(entries(list), withEmptySlots({"/f4", "/f10", "/f9", "/f8", "/f7", "/f6", "/f5", "/f3", "/f2", "/f1"}));
    list.Add("/f1");  // in the last slot
    EXPECT_EQ(entries(list), withEmptySlots({"/f1", "/f4", "/f10", "/f9", "/f8", "/f7", "/f6", "/f5", "/f3", "/f2"}));
    list.Add("/f11");  // the eleventh pushes the oldest out
    EXPECT_EQ(entries(list), withEmptySlots({"/f11", "/f1", "/f4", "/f10", "/f9", "/f8", "/f7", "/f6", "/f5", "/f3"}));
    // The trailing slash is dropped before comparing and the empty path is ignored, so neither
    // call moves anything: /f11 stays on top with /f1 below it.
    list.Add("/f11/");  // the same folder
    list.Add("");
    EXPECT_EQ(list[0], "/f11");
    EXPECT_EQ(list[1], "/f1");
    // Both sides just outside the valid range 0 to 9 give an empty string instead of failing.
    EXPECT_EQ(list[10], QString());
    EXPECT_EQ(list[-1], QString());
}

TEST(RecentList, PathsAreComparedAsTheFileSystemDoes)
{
    const QString strDir = MakeTempDir();
    ASSERT_TRUE(QDir(strDir).mkpath("pics"));
    // The link makes two different strings lead to one folder. Adding the second replaces the
    // first, and the list keeps the spelling added last.
    ASSERT_TRUE(QFile::link(strDir + "/pics", strDir + "/link"));
    CRecentList list = folderList();
    list.Add(strDir + "/pics");
    list.Add(strDir + "/link");  // the same folder under another name
    EXPECT_EQ(entries(list), withEmptySlots({strDir + "/link"}));

    // Names that differ only in case: one folder only where the file system ignores case.
    list.Add("/nowhere/Pics");
    list.Add("/nowhere/pics");
    if (PathCaseSensitivity() == Qt::CaseSensitive)
        EXPECT_EQ(entries(list), withEmptySlots({"/nowhere/pics", "/nowhere/Pics", strDir + "/link"}));
    else
        EXPECT_EQ(entries(list), withEmptySlots({"/nowhere/pics", strDir + "/link"}));
}

TEST(RecentList, AddMakesPathsAbsolute)
{
    const QString strDir = MakeTempDir();
    const QString strOld = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(strDir));
    // Asked for again rather than taken from strDir, because the system may report the directory
    // under another path, for example when the temporary folder is reached through a link.
    const QString strBase = QDir::currentPath();
    CRecentList list = folderList();
    list.Add("pics/a.jpg");
    list.Add("./pics/../b.jpg");
    // The current directory belongs to the whole process, so it is put back before the checks; the
    // entries must already be absolute by then.
    QDir::setCurrent(strOld);
    EXPECT_EQ(entries(list), withEmptySlots({strBase + "/b.jpg", strBase + "/pics/a.jpg"}));
}

TEST(RecentList, RemoveClosesTheGap)
{
    CRecentList list = folderList();
    for (const char* psz : {"/c", "/b", "/a"})
        list.Add(psz);
    list.Remove(1);
    EXPECT_EQ(entries(list), withEmptySlots({"/a", "/c"}));
    // Index 5 is an empty slot, -1 and 10 lie outside the list; none of them may disturb the two
    // entries.
    list.Remove(5);
    list.Remove(-1);
    list.Remove(10);
    EXPECT_EQ(entries(list), withEmptySlots({"/a", "/c"}));
    // Only two entries are left, so the later rounds remove from an empty list.
    for (int i = 0; i < 10; ++i)
        list.Remove(0);
    EXPECT_EQ(entries(list), withEmptySlots({}));
}

TEST(RecentList, ReadsBottomUpAndWritesBackFromNumberOne)
{
    const QString strPath = MakeTempDir() + "/vellmn.ini";
    ASSERT_TRUE(WriteFileBytes(strPath,
                               "[RecentFile]\n"
                               "File3=/a.jpg\n"
                               "[RecentFolder]\n"
                               "Folder1=/pics/A\n"
                               "Folder2=\n"
                               "Folder4=/other\n"
                               "Folder7=/pics/A\n"
                               "OpenPath=/pics/A\n"));
    CProfileSection profile("RecentFile", strPath);
    CRecentList files(0, "RecentFile", "File%d", 10, 30);
    CRecentList folders = folderList();
    // The profile was opened on RecentFile; each ReadList moves it to the section of its own list,
    // so one profile serves both.
    files.ReadList(profile);
    folders.ReadList(profile);
    EXPECT_EQ(profile.GetSection(), "RecentFolder");
    EXPECT_EQ(entries(files), withEmptySlots({"/a.jpg"}));
    // Reading from the highest number down, each entry goes on top: Folder7 gives /pics/A, Folder4
    // puts /other above it, the empty Folder2 is skipped, and Folder1 lifts /pics/A to the top
    // again.
    EXPECT_EQ(entries(folders), withEmptySlots({"/pics/A", "/other"}));

    folders.Add("/new");
    EXPECT_TRUE(files.WriteList(profile));
    EXPECT_TRUE(folders.WriteList(profile));
    ASSERT_TRUE(profile.Flush());
    // Numbers are closed up, so File3 becomes File1, and Folder4 and Folder7 vanish. Folder1 and
    // Folder2 are rewritten where they stood, while the new key Folder3 goes to the end of the
    // section, after OpenPath, which is not the list's and stays.
    EXPECT_EQ(ReadFileBytes(strPath),
              "[RecentFile]\n"
              "File1=/a.jpg\n"
              "[RecentFolder]\n"
              "Folder1=/new\n"
              "Folder2=/pics/A\n"
              "OpenPath=/pics/A\n"
              "Folder3=/other\n");

    CRecentList again = folderList();
    again.ReadList(profile);
    EXPECT_EQ(entries(again), entries(folders));
}

TEST(RecentList, FullListOfJapaneseNamesRoundTrips)
{
    const QString strPath = MakeTempDir() + "/vellmn.ini";
    CRecentList list(0, "RecentFile", "File%d", 10, 30);
    // Two more than the list holds: numbers 1 and 2 fall out and 12 ends on top.
    for (int i = 1; i <= 12; ++i)
        list.Add(QString::fromUtf8("/写真/ｶﾒﾗ %1/画像.jpg").arg(i));
    CProfileSection profile("RecentFile", strPath);
    ASSERT_TRUE(list.WriteList(profile));
    CRecentList again(0, "RecentFile", "File%d", 10, 30);
    again.ReadList(profile);
    EXPECT_EQ(entries(again), entries(list));
    EXPECT_EQ(again[0], QString::fromUtf8("/写真/ｶﾒﾗ 12/画像.jpg"));
}

TEST(RecentList, PathTheFileCannotHoldLeavesNoOlderEntryBehind)
{
    const QString strPath = MakeTempDir() + "/vellmn.ini";
    ASSERT_TRUE(WriteFileBytes(strPath, "[RecentFile]\nFile1=/old.jpg\n"));
    CRecentList list(0, "RecentFile", "File%d", 10, 30);
    CProfileSection profile("RecentFile", strPath);
    list.ReadList(profile);
    list.Remove(0);
    // A line break would split the entry over two lines of the ini file, so WriteList has to
    // refuse this path and report it.
    list.Add("/line\nbreak.jpg");
    EXPECT_FALSE(list.WriteList(profile));
    QString strText;
    EXPECT_EQ(profile.GetString("File1", "none", strText), 0);
    CRecentList again(0, "RecentFile", "File%d", 10, 30);
    again.ReadList(profile);
    EXPECT_EQ(entries(again), withEmptySlots({}));
}

TEST(RecentList, WritingKeepsAnotherInstancesEntriesAfterOurs)
{
    const QString strPath = MakeTempDir() + "/vellmn.ini";
    ASSERT_TRUE(WriteFileBytes(strPath, "[RecentFile]\nFile1=/a.jpg\nFile2=/b.jpg\n"));
    CRecentList list(0, "RecentFile", "File%d", 4, 30);
    {
        // This profile ends with the block, so the write below goes through one opened after the
        // other instance changed the file.
        CProfileSection profile("RecentFile", strPath);
        list.ReadList(profile);
    }
    list.Remove(1);  // /b.jpg, dropped here
    list.Add("/c.jpg");

    // Meanwhile another instance wrote its own list.
    ASSERT_TRUE(WriteFileBytes(strPath, "[RecentFile]\nFile1=/d.jpg\nFile2=/b.jpg\nFile3=/a.jpg\nFile4=/e.jpg\n"
                                        "[RecentFolder]\nFolder1=/f\n"));
    CProfileSection profile("RecentFile", strPath);
    // Ours is /c.jpg, /a.jpg. From the file /d.jpg is added, /b.jpg is left out because it was
    // removed here, /a.jpg is there already, and /e.jpg takes the last of the four slots.
    EXPECT_TRUE(list.WriteList(profile));
    ASSERT_TRUE(profile.Flush());
    CRecentList again(0, "RecentFile", "File%d", 4, 30);
    again.ReadList(profile);
    // Ours first, then theirs, once each; not what this list dropped.
    EXPECT_EQ(entries(again), QStringList({"/c.jpg", "/a.jpg", "/d.jpg", "/e.jpg"}));
    EXPECT_EQ(GetPrivateProfileString("RecentFolder", "Folder1", "", strPath), "/f");
}
