/*
 * Checks how a recent list shows itself in a menu: the item carrying a given command id is the
 * anchor, and UpdateMenu puts the numbered entries in its place. The tests fill a list, build a
 * small menu around an anchor, update it and compare texts, ids and the returned positions. The
 * same list is also updated several times, because the placeholder text it picks up on the first
 * update has to return once the list is empty.
 */
#include "app/app_fakes.h"
#include "app/recent_list.h"
#include "resources/command_ids.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QPointer>
#include <QStringList>

namespace {

// The list holds ten entries, and a displayed path may have up to 30 characters.
CRecentList fileList()
{
    return CRecentList(0, "RecentFile", "File%d", 10, 30);
}

// Added oldest first, so the first path given ends on top.
void fill(CRecentList& list, const QStringList& paths)
{
    // Add puts a path on top, so the walk goes from the last path to the first. The index is
    // signed, which lets the loop end at -1 and makes an empty list do nothing.
    for (qsizetype i = paths.size() - 1; i >= 0; --i)
        list.Add(paths[i]);
}

// A File menu as the frame builds it: the anchor is the command's shared
// action, owned by the window, not by the menu.
struct FileMenu {
    QObject owner;
    QMenu menu;
    // A QPointer turns null when its object is deleted, so a test can tell an anchor taken out of
    // the menu from one destroyed with it.
    QPointer<QAction> pAnchor;

    FileMenu()
    {
        menu.addAction("開く(&O)...")->setData(ID_FILE_OPEN);
        menu.addSeparator();
        // This text and the disabled state are what the menu shows while the list has no entries.
        pAnchor = new QAction("最近使ったファイル", &owner);
        pAnchor->setData(ID_FILE_MRU_FIRST);
        pAnchor->setEnabled(false);
        menu.addAction(pAnchor);
        menu.addSeparator();
        menu.addAction("終了(&X)")->setData(ID_APP_EXIT);
    }

    // Texts of the items between the two separators.
    QStringList recentTexts() const
    {
        QStringList texts;
        const QList<QAction*> items = menu.actions();
        // Items 0 and 1 are the open command and the first separator, so the recent items start at
        // 2 and run up to the next separator.
        for (qsizetype i = 2; i < items.size() && !items[i]->isSeparator(); ++i)
            texts << items[i]->text();
        return texts;
    }
};

}  // namespace

TEST(RecentListMenu, DisplayNamesFollowTheFolderAndLengthRules)
{
    const QString strCur = MakeTempDir();
    // The first two cases depend on which folder is current, since an entry lying directly in it
    // is shown by name alone.
    CCurrentFolder current(strCur);
    struct Case {
        const char* pszName;
        QString strEntry;
        QString strShown;
    };
    // Folders are added from the right while the text stays within 30 characters.
    // "/home/.../trip/IMG_0001.jpg" has 27, and "/summer" would make it 34. If even the name does
    // not fit, the head goes too: "/data/.../" takes 10 and the name 27, so the name stands alone,
    // and it may then exceed 30. Ampersands are doubled because a single one marks a mnemonic in a
    // menu text.
    const Case cases[] = {
        {"in the current folder: name only", strCur + "/photo.jpg", "photo.jpg"},
        {"current folder in other letter case", strCur.toUpper() + "/Shot.JPG", "Shot.JPG"},
        {"short path elsewhere kept whole", "/srv/pics/a.jpg", "/srv/pics/a.jpg"},
        {"exactly 30 characters kept whole", "/srv/abcdefghij/klmnopq/rs.jpg", "/srv/abcdefghij/klmnopq/rs.jpg"},
        {"long path: root, first folder, the tail that fits",
         "/home/user/pictures/2024/summer/trip/IMG_0001.jpg", "/home/.../trip/IMG_0001.jpg"},
        {"only the name fits beside the head", "/home/user/pictures/2024/IMG_20240815_1.jpg",
         "/home/.../IMG_20240815_1.jpg"},
        {"name too long for the head: the name alone", "/data/a/b/IMG_20240815_123456_HDR.jpg",
         "IMG_20240815_123456_HDR.jpg"},
        {"no folder to leave out: the name alone", "/data/an_image_with_a_long_name_here.jpg",
         "an_image_with_a_long_name_here.jpg"},
        {"ampersands show as themselves", "/srv/A&B/R&&D.jpg", "/srv/A&&B/R&&&&D.jpg"},
        {"an abbreviated path keeps its ampersands too", "/home/x/y/z/w/v/u/t/s/Tom&Jerry.jpg",
         "/home/.../u/t/s/Tom&&Jerry.jpg"},
    };
    for (const Case& c : cases) {
        CRecentList list = fileList();
        list.Add(c.strEntry);
        FileMenu m;
        list.UpdateMenu(&m.menu, ID_FILE_MRU_FIRST);
        EXPECT_EQ(m.recentTexts(), QStringList({"&1 " + c.strShown})) << c.pszName;
    }

    // Only the current folder itself counts, not a folder below or above it.
    for (const QString& strEntry : {strCur + "/sub/a.jpg", QFileInfo(strCur).absolutePath() + "/a.jpg"}) {
        CRecentList list = fileList();
        list.Add(strEntry);
        FileMenu m;
        list.UpdateMenu(&m.menu, ID_FILE_MRU_FIRST);
        // The temporary folder's path differs from run to run, so the exact abbreviation is
        // unknown here and the test just rules out the bare name.
        EXPECT_NE(m.recentTexts(), QStringList({"&1 a.jpg"})) << strEntry.toStdString();
    }
}

TEST(RecentListMenu, TenEntriesNumberedOneToNineThenZero)
{
    CRecentList list = fileList();
    QStringList paths;
    for (int i = 0; i < 10; ++i)
        paths << QString("/pics/f%1.jpg").arg(i);
    fill(list, paths);

    FileMenu m;
    std::vector<UINT> handedOver;
    // The callback receives each new item with its command id already set, which the lambda relies
    // on when it reads the data.
    const RecentMenuResult result = list.UpdateMenu(
        &m.menu, ID_FILE_MRU_FIRST, [&](QAction* pItem) { handedOver.push_back(pItem->data().toUInt()); });
    QStringList expected;
    // The mnemonic digit is the position modulo 10, so the tenth entry gets 0: (9 + 1) % 10.
    for (int i = 0; i < 10; ++i)
        expected << QString("&%1 /pics/f%2.jpg").arg((i + 1) % 10).arg(i);
    EXPECT_EQ(m.recentTexts(), expected);

    const QList<QAction*> items = m.menu.actions();
    // The menu starts with 5 items; the anchor goes and ten entries come, which makes 5 - 1 + 10 =
    // 14. The entries fill positions 2 to 11, hence the last index checked below.
    ASSERT_EQ(items.size(), 14);
    std::vector<UINT> ids;
    for (int i = 2; i < 12; ++i) {
        ids.push_back(items[i]->data().toUInt());
        EXPECT_TRUE(items[i]->isEnabled()) << i;
        EXPECT_EQ(items[i]->statusTip(), "指定のファイルを開く") << i;
    }
    std::vector<UINT> expectedIds;
    for (UINT n = 0; n < 10; ++n)
        expectedIds.push_back(ID_FILE_MRU_FIRST + n);
    EXPECT_EQ(ids, expectedIds);
    EXPECT_EQ(handedOver, expectedIds);
    EXPECT_EQ(result.nLastIndex, 11);
    EXPECT_EQ(result.nItemCount, 14);
    EXPECT_EQ(items[13]->data().toUInt(), UINT(ID_APP_EXIT));
    // The shared action left the menu but lives on with its owner.
    ASSERT_FALSE(m.pAnchor.isNull());
    EXPECT_FALSE(m.menu.actions().contains(m.pAnchor.data()));
}

TEST(RecentListMenu, EmptyingTheListLeavesOnlyTheDisabledPlaceholder)
{
    // The same list and menu go through growing, shrinking and emptying, so every update has to
    // find the items that the previous one left.
    CRecentList list = fileList();
    FileMenu m;

    // Empty from the start: the placeholder stays, disabled.
    RecentMenuResult result = list.UpdateMenu(&m.menu, ID_FILE_MRU_FIRST);
    EXPECT_EQ(m.recentTexts(), QStringList({"最近使ったファイル"}));
    EXPECT_FALSE(m.menu.actions()[2]->isEnabled());
    EXPECT_EQ(result.nLastIndex, 2);
    EXPECT_EQ(result.nItemCount, 5);

    fill(list, {"/a/1.jpg", "/a/2.jpg", "/a/3.jpg"});
    list.UpdateMenu(&m.menu, ID_FILE_MRU_FIRST);
    EXPECT_EQ(m.recentTexts(), QStringList({"&1 /a/1.jpg", "&2 /a/2.jpg", "&3 /a/3.jpg"}));

    // Fewer entries: no leftovers from the longer list.
    list.Remove(2);
    // The higher index went first, because removing an entry moves the ones below it up.
    list.Remove(1);
    list.UpdateMenu(&m.menu, ID_FILE_MRU_FIRST);
    EXPECT_EQ(m.recentTexts(), QStringList({"&1 /a/1.jpg"}));

    list.Remove(0);
    result = list.UpdateMenu(&m.menu, ID_FILE_MRU_FIRST);
    EXPECT_EQ(m.recentTexts(), QStringList({"最近使ったファイル"}));
    EXPECT_FALSE(m.menu.actions()[2]->isEnabled());
    // The placeholder carries the first id again, so that a later update can find its place by it.
    EXPECT_EQ(m.menu.actions()[2]->data().toUInt(), UINT(ID_FILE_MRU_FIRST));
    EXPECT_EQ(result.nItemCount, 5);
}

TEST(RecentListMenu, PlaceholderIsReadOnceAndMenusWithoutTheAnchorAreLeftAlone)
{
    CRecentList list(0, "RecentFolder", "Folder%d", 10, 30);
    QMenu first;
    first.addAction("最近開いたフォルダ")->setData(ID_FOLDER_MRU_FIRST);
    // The list is empty but still notes the anchor's text at this first update.
    list.UpdateMenu(&first, ID_FOLDER_MRU_FIRST);

    // A pop-up loaded afresh, whose anchor somebody renamed: the first text comes back.
    QMenu second;
    second.addAction("other")->setData(ID_FOLDER_MRU_FIRST);
    list.UpdateMenu(&second, ID_FOLDER_MRU_FIRST);
    ASSERT_EQ(second.actions().size(), 1);
    EXPECT_EQ(second.actions()[0]->text(), "最近開いたフォルダ");
    EXPECT_FALSE(second.actions()[0]->isEnabled());

    // With an entry present there is something to insert, so the untouched menu below is down to
    // the absent anchor and not to an empty list.
    list.Add("/srv/pics");
    QMenu unrelated;
    unrelated.addAction("x")->setData(ID_FILE_OPEN);
    const RecentMenuResult result = list.UpdateMenu(&unrelated, ID_FOLDER_MRU_FIRST);
    // An index of -1 says that no anchor was found, while the count still gives the menu's real
    // size. A null menu is accepted and reports -1 too.
    EXPECT_EQ(result.nLastIndex, -1);
    EXPECT_EQ(result.nItemCount, 1);
    EXPECT_EQ(unrelated.actions()[0]->text(), "x");
    EXPECT_EQ(list.UpdateMenu(nullptr, ID_FOLDER_MRU_FIRST).nLastIndex, -1);
}
