/*
 * Checks a list of tools, each a title, a command and a flags number, first in memory and then as
 * the numbered keys of an ini file's [Tool] section. The file tests write an ini into a temporary
 * folder, load or save through a CProfileSection and mostly compare compact strings. A save goes
 * into the profile object first, so Flush() has to come before the file itself is read. Loading
 * and saving both close gaps, so the numbers run from 0 to Items-1.
 */
#include "app/tool_array.h"
#include "app/ini_files.h"
#include "app/private_profile.h"
#include "app/profile_section.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <QStringList>

namespace {

// "title:command:flags" for each entry, in order.
QStringList describe(const CToolArray& tools)
{
    QStringList out;
    for (int i = 0; i < tools.GetSize(); ++i) {
        const ToolEntry* pTool = tools.GetAt(i);
        out << pTool->m_strTitle + ':' + pTool->m_strCommand + ':' + QString::number(pTool->m_nFlags);
    }
    return out;
}

// Appends to what the list already holds and returns the same list, so a call can stand inside
// another, as in Copy() below. Each command is made from its title: "c" gets /bin/c, with flags 0.
CToolArray& fill(CToolArray& tools, const QStringList& titles)
{
    for (const QString& strTitle : titles)
        tools.Add(strTitle, "/bin/" + strTitle, 0);
    return tools;
}

QStringList titles(const CToolArray& tools)
{
    QStringList out;
    for (int i = 0; i < tools.GetSize(); ++i)
        out << tools.GetAt(i)->m_strTitle;
    return out;
}

QString toolKey(const QString& strPath, const QString& strKey)
{
    // The default marks a missing key and keeps it apart from a key with an empty value. Reading
    // by path, past the CProfileSection, shows what has reached the file.
    return GetPrivateProfileString("Tool", strKey, "<absent>", strPath);
}

}  // namespace

TEST(ToolArray, EditingOperations)
{
    CToolArray tools;
    EXPECT_EQ(tools.Add("a", "/bin/a", 2), 0);
    EXPECT_EQ(tools.Add("b", "/bin/b", 3), 1);
    fill(tools, {"c", "d"});
    // With four entries the valid indexes are 0 to 3; on either side of them GetAt() gives null.
    EXPECT_EQ(tools.GetAt(4), nullptr);
    EXPECT_EQ(tools.GetAt(-1), nullptr);

    // A move returns the entry's new index, or -1 with the order unchanged when it is at the end
    // or out of range. MoveUp(2) on a, b, c, d lifts c over b and gives 1.
    EXPECT_EQ(tools.MoveUp(0), -1);
    EXPECT_EQ(tools.MoveUp(4), -1);
    EXPECT_EQ(tools.MoveUp(2), 1);
    EXPECT_EQ(titles(tools), QStringList({"a", "c", "b", "d"}));
    EXPECT_EQ(tools.MoveDown(3), -1);
    EXPECT_EQ(tools.MoveDown(-1), -1);
    EXPECT_EQ(tools.MoveDown(0), 1);
    EXPECT_EQ(titles(tools), QStringList({"c", "a", "b", "d"}));
    EXPECT_EQ(describe(tools)[1], "a:/bin/a:2");  // the record moves whole

    tools.RemoveAt(-1, 2);
    tools.RemoveAt(1, 0);
    EXPECT_EQ(tools.GetSize(), 4);
    tools.RemoveAt(1, 2);
    EXPECT_EQ(titles(tools), QStringList({"c", "d"}));
    tools.RemoveAt(1, 5);  // more than there are: up to the end
    EXPECT_EQ(titles(tools), QStringList({"c"}));

    CToolArray copy;
    fill(copy, {"old"});
    copy.Copy(fill(tools, {"e"}));
    EXPECT_EQ(describe(copy), describe(tools));
    tools.GetAt(0)->m_strTitle = "changed";
    EXPECT_EQ(titles(copy), QStringList({"c", "e"}));  // copies, not shared records
    // Copying a list onto itself must not empty it, as clearing the target before reading the
    // source would.
    copy.Copy(copy);
    EXPECT_EQ(titles(copy), QStringList({"c", "e"}));

    tools.RemoveAll();
    EXPECT_EQ(tools.GetSize(), 0);
}

TEST(ToolArray, LoadSkipsIncompleteNumbersWithoutGaps)
{
    const QString strPath = MakeTempDir() + "/vellmn.ini";
    ASSERT_TRUE(WriteFileBytes(strPath,
                               "[Tool]\n"
                               "Items=6\n"
                               "Title0=Viewer\nCommand0=/usr/bin/viewer\nFlags0=2\n"
                               "Title1=\nCommand1=/usr/bin/empty-title\n"
                               "Command2=/usr/bin/no-title\n"
                               "Title3=No command\n"
                               "Title4=Editor\nCommand4=/usr/bin/editor\n"
                               "Title5=Odd\nCommand5=odd\nFlags5=9\n"
                               "Title6=Past Items\nCommand6=/usr/bin/past\n"));
    CProfileSection profile("Settings", strPath);
    CToolArray tools;
    fill(tools, {"stale"});
    tools.LoadTools(profile);
    // Items=6 covers 0 to 5, so Title6 is left out. Number 1 has an empty title, 2 has none and 3
    // lacks a command; the other three close up. The missing Flags4 reads as 0, and 9 is kept as
    // it stands.
    EXPECT_EQ(describe(tools), QStringList({"Viewer:/usr/bin/viewer:2", "Editor:/usr/bin/editor:0", "Odd:odd:9"}));
    // LoadTools() switches the profile from Settings to Tool and leaves it there.
    EXPECT_EQ(profile.GetSection(), "Tool");

    // Each load a batch of its own, reading the file as it is then.
    const auto loadAgain = [&] {
        CProfileSection fresh("Tool", strPath);
        tools.LoadTools(fresh);
    };
    ASSERT_TRUE(WriteFileBytes(strPath, "[Tool]\nItems=-4\nTitle0=a\nCommand0=b\n"));
    loadAgain();
    EXPECT_EQ(tools.GetSize(), 0);

    // A hand-edited count of billions must not mean billions of reads.
    ASSERT_TRUE(WriteFileBytes(strPath, "[Tool]\nItems=2147483647\nTitle0=a\nCommand0=b\n"));
    loadAgain();
    EXPECT_EQ(describe(tools), QStringList({"a:b:0"}));
}

TEST(ToolArray, LoadReadsTheFileOnce)
{
    // Many tools in a large file cost one parse, not one per key.
    QByteArray ini = "[Settings]\nFiller=" + QByteArray(100000, 'f') + "\n[Tool]\nItems=50\n";
    for (int i = 0; i < 50; ++i)
        ini += QStringLiteral("Title%1=T%1\nCommand%1=/bin/t%1\nFlags%1=%2\n").arg(i).arg(i % 4).toUtf8();
    const QString strPath = MakeTempDir() + "/vellmn.ini";
    ASSERT_TRUE(WriteFileBytes(strPath, ini));
    CProfileSection profile("Tool", strPath);
    CToolArray tools;
    // Only the difference counts, since earlier tests may already have raised the counter.
    const int nReadsBefore = PrivateProfileReadsForTesting();
    tools.LoadTools(profile);
    EXPECT_EQ(PrivateProfileReadsForTesting() - nReadsBefore, 1);
    ASSERT_EQ(tools.GetSize(), 50);
    EXPECT_EQ(describe(tools)[49], "T49:/bin/t49:1");

    // The caller's own reads come from the same copy.
    EXPECT_EQ(profile.GetInt("Items", 0), 50);
    EXPECT_EQ(PrivateProfileReadsForTesting() - nReadsBefore, 1);
}

TEST(ToolArray, SaveRenumbersAndRemovesStaleKeys)
{
    const QString strPath = MakeTempDir() + "/vellmn.ini";
    ASSERT_TRUE(WriteFileBytes(strPath,
                               "[Tool]\n"
                               "Items=4\n"
                               "Title0=A\nCommand0=/a\nFlags0=1\n"
                               "Title1=B\nCommand1=/b\nFlags1=1\n"
                               "Title2=C\nCommand2=/c\nFlags2=1\n"
                               "Title3=D\nCommand3=/d\nFlags3=1\n"
                               "Title9=Beyond\n"
                               "[Window]\nSplit=40,60\n"));
    CProfileSection profile("Settings", strPath);
    CToolArray tools;
    tools.Add("New", "/new", ToolArgClipboard);
    tools.Add("Second", "/second", ToolArgNone);
    EXPECT_TRUE(tools.SaveTools(profile));
    ASSERT_TRUE(profile.Flush());

    EXPECT_EQ(toolKey(strPath, "Items"), "2");
    EXPECT_EQ(toolKey(strPath, "Title0"), "New");
    EXPECT_EQ(toolKey(strPath, "Command0"), "/new");
    EXPECT_EQ(toolKey(strPath, "Flags0"), "3");
    EXPECT_EQ(toolKey(strPath, "Flags1"), "0");
    // The old count was 4 and the new one is 2, so numbers 2 and 3 lose their three keys.
    for (const char* pszKey : {"Title2", "Command2", "Flags2", "Title3", "Command3", "Flags3"})
        EXPECT_EQ(toolKey(strPath, pszKey), "<absent>") << pszKey;
    EXPECT_EQ(toolKey(strPath, "Title9"), "Beyond");  // beyond the old count: never read, left alone
    EXPECT_EQ(GetPrivateProfileString("Window", "Split", "", strPath), "40,60");

    CToolArray loaded;
    loaded.LoadTools(profile);
    EXPECT_EQ(describe(loaded), describe(tools));

    // Growing writes the new numbers; an empty list keeps only Items=0.
    tools.Add("Third", "/third", ToolArgTempBitmap);
    EXPECT_TRUE(tools.SaveTools(profile));
    ASSERT_TRUE(profile.Flush());
    EXPECT_EQ(toolKey(strPath, "Title2"), "Third");
    // The file now has Items=3, so saving an empty list clears numbers 0 to 2.
    CToolArray().SaveTools(profile);
    ASSERT_TRUE(profile.Flush());
    EXPECT_EQ(toolKey(strPath, "Items"), "0");
    for (const char* pszKey : {"Title0", "Command1", "Flags2"})
        EXPECT_EQ(toolKey(strPath, pszKey), "<absent>") << pszKey;
}

TEST(ToolArray, UnwritableCommandDropsTheWholeNumber)
{
    const QString strPath = MakeTempDir() + "/vellmn.ini";
    ASSERT_TRUE(WriteFileBytes(strPath, "[Tool]\nItems=1\nTitle0=Old\nCommand0=/old\n"));
    CProfileSection profile("Tool", strPath);
    CToolArray tools;
    // An ini value ends with its line, so a command with a line break cannot be stored and
    // SaveTools() reports false.
    tools.Add("New", "/dropped\nname", 0);
    EXPECT_FALSE(tools.SaveTools(profile));
    CToolArray loaded;
    // No Flush() comes before this load, so it must see the changes still held in the same profile
    // object.
    loaded.LoadTools(profile);
    EXPECT_EQ(loaded.GetSize(), 0);  // not "New" paired with "/old"
}
