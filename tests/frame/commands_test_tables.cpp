// The command tables as the user meets them: texts, menus, toolbar, keys, pictures.
#include "frame/command_router.h"
#include "frame/command_ui.h"
#include "resources/command_table.h"
#include "resources/icons.h"
#include "resources/string_table.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QSet>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

#include <memory>
#include <vector>

namespace {

// Takes every command and remembers the order they came in.
class CRecordingTarget : public CCmdTarget {
public:
    // Answers true for any id, so the target refuses nothing and the record holds whatever reached
    // it, repeats included.
    bool OnCommand(UINT nID) override
    {
        m_commands.push_back(nID);
        return true;
    }
    // Enables whatever it is asked about, so a test that sends a command is not stopped by a
    // greyed action.
    bool OnUpdateCommand(CCmdUI& cmdUI) override
    {
        cmdUI.Enable(true);
        return true;
    }
    std::vector<UINT> m_commands;
};

// Each test gets its own window, router and command UI, with the recording target in the
// application's place. Members are destroyed in reverse order, so the window goes first, and the
// router and the target are still there while it does.
class CommandsTest : public ::testing::Test {
protected:
    CommandsTest()
    {
        // The router gets a function that returns the target, not the target itself. The lambda
        // captures the fixture, which outlives the router because the router is its member.
        m_router.SetTarget(CCommandRouter::TARGET_APP, [this] { return &m_target; });
        m_pWindow = std::make_unique<QWidget>();
        // The fixture has no delete for this object. It is built on the window, so m_pWindow has
        // to stay alive for as long as m_pUI is used.
        m_pUI = new CCommandUI(m_router, m_pWindow.get());
    }

    CRecordingTarget m_target;
    CCommandRouter m_router;
    std::unique_ptr<QWidget> m_pWindow;
    CCommandUI* m_pUI = nullptr;
};

// The expected texts in this file are narrow literals in UTF-8; they need this conversion before
// they can be compared with a QString.
QString str(const char* pszUtf8)
{
    return QString::fromUtf8(pszUtf8);
}

// A menu as one line: ids, "|" for a separator, "[title: ...]" for a submenu.
QString describe(const QMenu* pMenu)
{
    QStringList parts;
    for (const QAction* pAction : pMenu->actions()) {
        // The order of the tests matters: separators and submenus are sorted out first, because
        // what is left is printed as its id, and an action without an id in data() would print as
        // 0. Submenus recurse, so a nested one appears in brackets inside its parent.
        if (pAction->isSeparator())
            parts << QStringLiteral("|");
        else if (const QMenu* pSub = pAction->menu())
            parts << QStringLiteral("[%1: %2]").arg(pSub->title(), describe(pSub));
        else
            parts << QString::number(pAction->data().toUInt());
    }
    return parts.join(QLatin1Char(' '));
}

// Every id that the command table of the menus, toolbar and keys lists.
std::vector<UINT> listedIds()
{
    // The ids are written out here and not taken from the table under test, so a command added to
    // or dropped from that table fails the comparison until this list is changed too. Runs of
    // neighbouring ids follow as loops with both ends included: 57616 to 57631 gives the sixteen
    // recent files.
    std::vector<UINT> ids = {57601, 57602, 32812, 57604, 32805, 32806, 57665, 57634, 32804, 57637, 32819, 32783,
                             59392, 59393, 59396, 32801, 32802, 32773, 32782, 32780, 32781, 32772, 32774, 32800,
                             32807, 32810, 32811, 57670, 57664, 32808, 32809};
    for (UINT n = 32813; n <= 32816; ++n)
        ids.push_back(n);
    for (UINT n = 32775; n <= 32778; ++n)
        ids.push_back(n);
    for (UINT n = 57616; n <= 57631; ++n)
        ids.push_back(n);
    for (UINT n = 32784; n <= 32793; ++n)
        ids.push_back(n);
    for (UINT n = 32848; n <= 32857; ++n)
        ids.push_back(n);
    // Our own: the difference view and its scales.
    for (UINT n = 33040; n <= 33045; ++n)
        ids.push_back(n);
    ids.push_back(33050);  // the size curve
    ids.push_back(33051);  // the photo settings
    ids.push_back(33070);  // optimised Huffman tables
    // Our own: fit, the finer reductions, the outline, the split, the heat map.
    for (UINT n = 33080; n <= 33089; ++n)
        ids.push_back(n);
    ids.push_back(33100);  // the output size
    ids.push_back(33120);  // the batch
    return ids;
}

TEST_F(CommandsTest, EveryListedIdHasAnActionWithItsTextsAndNothingElseDoes)
{
    const std::vector<UINT> listed = listedIds();
    const std::vector<UINT> table = CommandIds();
    // Compared as sets, so neither the order nor a repeated id matters, but an id present on one
    // side only fails.
    EXPECT_EQ(QSet<UINT>(table.begin(), table.end()), QSet<UINT>(listed.begin(), listed.end()));
    for (UINT nID : listed) {
        SCOPED_TRACE(nID);
        const QAction* pAction = m_pUI->GetAction(nID);
        // The pointer is used right below, so a missing action ends the test here.
        ASSERT_NE(pAction, nullptr);
        // These actions start with an empty text. The lower bounds of the first two ranges are
        // exclusive because 57616 and 32784 carry a placeholder text, while the tools have none,
        // not even the first one, 32848.
        const bool bRunTimeText = (nID > 57616 && nID <= 57631) || (nID > 32784 && nID <= 32793) ||
                                  (nID >= 32848 && nID <= 32857);
        EXPECT_EQ(pAction->text().isEmpty(), bRunTimeText);
        // The two focus commands have an action text but no string, so their prompt is empty as
        // well.
        const bool bNoString = nID == 32808 || nID == 32809;
        EXPECT_EQ(LoadStringId(nID).isEmpty(), bNoString);
        EXPECT_EQ(pAction->statusTip(), CommandPrompt(nID));
    }
    // x16 is a string only: nothing sends it.
    EXPECT_EQ(m_pUI->GetAction(32779), nullptr);
    // The raw string holds two parts with a newline between them.
    EXPECT_EQ(LoadStringId(32779), str("16倍\nx16"));
}

TEST_F(CommandsTest, EveryCommandsMenuTextPromptAndToolTipAsWritten)
{
    // One row holds the three texts a command shows. They are written out separately because they
    // are not copies of each other: 57604 has another spelling in its menu text than in its
    // prompt, and 32804 shows a key in the menu but none in its tool tip.
    struct Case {
        UINT nID;
        const char* pszMenu;
        const char* pszPrompt;
        const char* pszTip;
    };
    // Commands may share a menu text and still differ in their prompt, as 32813 and 32775 do with
    // x&1. An empty menu text stands for an entry that has no text at the start, and an empty tip
    // for a command that has no tool tip.
    const Case cases[] = {
        {57601, "開く(&O)...\tCtrl+O", "既存のファイルを開く", "開く (Ctrl+O)"},
        {57602, "閉じる(&C)", "作業中のファイルを閉じる", "閉じる"},
        {32812, "すべて閉じる(&L)", "作業中のファイルをすべて閉じる", "すべて閉じる"},
        {57604, "名前を付けて保存(&A)...\tCtrl+S", "名前をつけて保存", "名前をつけて保存 (Ctrl+S)"},
        {32805, "TWAIN入力(&Q)...", "TWAIN機器からの入力", "TWAIN入力"},
        {32806, "TWAIN機器の選択(&S)...", "TWAIN機器の選択", "TWAIN機器の選択"},
        {57616, "最近使ったファイル", "指定のファイルを開く", ""},
        {57617, "", "指定のファイルを開く", ""},
        {57618, "", "指定のファイルを開く", ""},
        {57619, "", "指定のファイルを開く", ""},
        {57620, "", "指定のファイルを開く", ""},
        {57621, "", "指定のファイルを開く", ""},
        {57622, "", "指定のファイルを開く", ""},
        {57623, "", "指定のファイルを開く", ""},
        {57624, "", "指定のファイルを開く", ""},
        {57625, "", "指定のファイルを開く", ""},
        {57626, "", "指定のファイルを開く", ""},
        {57627, "", "指定のファイルを開く", ""},
        {57628, "", "指定のファイルを開く", ""},
        {57629, "", "指定のファイルを開く", ""},
        {57630, "", "指定のファイルを開く", ""},
        {57631, "", "指定のファイルを開く", ""},
        {57665, "終了(&X)", "アプリケーションを終了し、ファイルの保存を指示", "終了"},
        {57634, "コピー(&C)\tCtrl+C", "画像をクリップボードにコピー", "コピー (Ctrl+C)"},
        {32804, "出力画像をコピー(&O)\tCtrl+Shift+C", "圧縮後の画像をクリップボードにコピー", "出力画像をコピー"},
        {57637, "貼り付け(&P)\tCtrl+V", "クリップボードの画像を貼り付け", "貼り付け (Ctrl+V)"},
        {32819, "プログレッシブ(&R)", "プログレッシブ出力", "プログレッシブ"},
        {32783, "グレースケール(&G)", "グレースケール出力", "グレースケール"},
        {59392, "ツール バー(&T)", "ツール バーの 表示/非表示", "ツール バーの表示切り替え"},
        {59393, "ステータス バー(&S)", "ステータス バーの 表示/非表示", "ステータス バーの表示切り替え"},
        {59396, "ファイル切替えタブ(&F)", "ファイル切替えタブの 表示/非表示", "ファイルタブの表示切り替え"},
        {32801, "次のウィンドウ(&N)\tCtrl+Tab", "次のウィンドウを表示", "次のウィンドウ"},
        {32802, "前のウィンドウ(&P)\tCtrl+Shift+Tab", "前のウィンドウを表示", "前のウィンドウ"},
        {32773, "拡大表示(&Z)\tZ", "拡大表示ウィンドウの表示/非表示", "拡大表示 (Z)"},
        {32782, "オリジナル画像(&O)\tW", "オリジナル画像の表示/非表示", "オリジナル画像 (W)"},
        {32780, "水平分割(&H)", "水平分割", "水平分割"},
        {32781, "垂直分割(&V)", "垂直分割", "垂直分割"},
        {32772, "等分割(&M)", "等分割", "等分割"},
        {32774, "拡大位置固定(&L)", "拡大表示位置を固定", "拡大位置固定"},
        {32800, "画像情報(&I)...", "画像情報の表示", "画像情報"},
        {33100, "出力サイズ(&G)...", "画質を確かめ、保存する画像の大きさを選ぶ", "出力サイズ"},
        {32807, "設定(&U)...", "環境設定", "設定"},
        {32810, "ツール登録(&A)...", "外部ツールの登録", "ツール登録"},
        {32811, "ファイル履歴の消去(&C)...", "ファイル/フォルダ履歴の消去", "ファイル履歴の消去"},
        {57670, "ヘルプ(&H)", "解説の表示", "ヘルプ"},
        {57664, "バージョン情報(&A)...", "バージョン情報", "バージョン情報"},
        {32813, "x&1", "画像を等倍表示", "x1"},
        {32814, "x1/&2", "画像を1/2に縮小表示", "x1/2"},
        {32815, "x1/&4", "画像を1/4に縮小表示", "x1/4"},
        {32816, "x1/&8", "画像を1/8に縮小表示", "x1/8"},
        {32775, "x&1", "等倍表示", "x1"},
        {32776, "x&2", "2倍拡大表示", "x2"},
        {32777, "x&4", "4倍拡大表示", "x4"},
        {32778, "x&8", "8倍拡大表示", "x8"},
        {32784, "最近開いたフォルダ", "指定のフォルダを開く", ""},
        {32785, "", "指定のフォルダを開く", ""},
        {32786, "", "指定のフォルダを開く", ""},
        {32787, "", "指定のフォルダを開く", ""},
        {32788, "", "指定のフォルダを開く", ""},
        {32789, "", "指定のフォルダを開く", ""},
        {32790, "", "指定のフォルダを開く", ""},
        {32791, "", "指定のフォルダを開く", ""},
        {32792, "", "指定のフォルダを開く", ""},
        {32793, "", "指定のフォルダを開く", ""},
        {32848, "", "外部ツールの起動", ""},
        {32849, "", "外部ツールの起動", ""},
        {32850, "", "外部ツールの起動", ""},
        {32851, "", "外部ツールの起動", ""},
        {32852, "", "外部ツールの起動", ""},
        {32853, "", "外部ツールの起動", ""},
        {32854, "", "外部ツールの起動", ""},
        {32855, "", "外部ツールの起動", ""},
        {32856, "", "外部ツールの起動", ""},
        {32857, "", "外部ツールの起動", ""},
        {32808, "Next Focus", "", ""},
        {32809, "Prev Focus", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.nID);
        const QAction* pAction = m_pUI->GetAction(c.nID);
        ASSERT_NE(pAction, nullptr);
        EXPECT_EQ(pAction->text(), str(c.pszMenu));
        EXPECT_EQ(pAction->statusTip(), str(c.pszPrompt));
        // The prompt is checked twice, once on the action and once from the lookup function, so
        // the two cannot drift apart.
        EXPECT_EQ(CommandPrompt(c.nID), str(c.pszPrompt));
        EXPECT_EQ(CommandToolTip(c.nID), str(c.pszTip));
    }
}

TEST_F(CommandsTest, MenuBarInOrderWithSeparators)
{
    // Created without a parent, so the test owns the bar and deletes it through the unique_ptr.
    std::unique_ptr<QMenuBar> pBar(m_pUI->CreateMenuBar());
    QStringList menus;
    // menu() is null for a plain action, so this line relies on every top-level entry being a
    // menu.
    for (const QAction* pAction : pBar->actions())
        menus << pAction->menu()->title() + QStringLiteral(": ") + describe(pAction->menu());
    // One string for each menu, in the order of the bar. Moving an entry, or adding or losing a
    // separator, changes the string and fails the test.
    const QStringList expected = {
        str("ファイル(&F): 57601 57602 32812 | 57604 | 32805 32806 | 57616 | 57665 | 33120"),
        str("編集(&E): 57634 32804 57637 | 32819 32783"),
        str("表示(&V): 59392 59393 59396 | 32801 32802 | 32773 32782 | [分割方向(S): 32780 32781] 32772 32774 | 32800 33100 "
            "| [縮小表示(&R): 33080 32813 32814 33081 32815 33082 32816 33083 | 33084 33085 | 33087] 33086 33088 "
            "| 33040 [差分の強調(&E): 33041 33042 33043 33044 33089 | 33045] | 33070"),
        str("ツール(&T): 32807 | 32810 | 32811 | 33050 33051"),
        str("ヘルプ(&H): 57670 57664"),
    };
    EXPECT_EQ(menus, expected);
    // The recent-file placeholder starts greyed.
    EXPECT_FALSE(m_pUI->GetAction(57616)->isEnabled());
    // Where the tools go: the menu holding 32810.
    EXPECT_EQ(m_pUI->FindMenuHolding(pBar.get(), 32810), pBar->actions()[3]->menu());
    // The search goes into submenus and returns the innermost menu: 32781 sits in the split
    // submenu, so that one is found and not the view menu around it.
    EXPECT_EQ(m_pUI->FindMenuHolding(pBar.get(), 32781)->title(), str("分割方向(S)"));
    // 32808 has an action but stands in no menu of the bar, so the result is null.
    EXPECT_EQ(m_pUI->FindMenuHolding(pBar.get(), 32808), nullptr);
}

TEST_F(CommandsTest, ContextMenusByNumberAndPopupName)
{
    // A popup is found by the pair of menu number and name. The last three rows show that one half
    // is not enough: FileTab exists under 173 but not under 134, and SrcView under 134 but not
    // under 128 or 999.
    struct Case {
        UINT nMenu;
        const char* pszPopup;
        const char* pszItems;  // empty: no such popup
    };
    const Case cases[] = {
        {134, "SrcView", "32774 | [縮小表示(Z): 32813 32814 32815 32816 | 33080 33081 33082 33083] | 32780 32781 | 32800"},
        {134, "ZoomView", "32774 | 32775 32776 32777 32778"},
        {134, "dummy", "32808 32809"},
        {168, "FolderList", "32784"},
        {173, "FileTab", "57602 57604 | 32800"},
        {134, "FileTab", ""},
        {128, "SrcView", ""},
        {999, "SrcView", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.nMenu) + " " + c.pszPopup);
        // The caller owns the returned menu even though a parent is passed; deleting it here also
        // takes it off the window.
        std::unique_ptr<QMenu> pMenu(m_pUI->CreateContextMenu(c.nMenu, str(c.pszPopup), m_pWindow.get()));
        // An empty item list means that the result has to be null, and there is nothing to
        // describe then.
        if (!*c.pszItems) {
            EXPECT_EQ(pMenu, nullptr);
            continue;
        }
        ASSERT_NE(pMenu, nullptr);
        EXPECT_EQ(describe(pMenu.get()), str(c.pszItems));
    }
    // By the table above the entries are 57602, 57604, a separator and 32800, which gives the
    // indexes 0, 1 and 3 used below.
    std::unique_ptr<QMenu> pTabMenu(m_pUI->CreateContextMenu(173, QStringLiteral("FileTab"), m_pWindow.get()));
    EXPECT_EQ(pTabMenu->actions()[0]->text(), str("閉じる(&C)"));
    // Save as without its key, yet the same command with the same prompt.
    QAction* pSaveAs = pTabMenu->actions()[1];
    // The menu bar shows this command with a tab and Ctrl+S after the text, so the entry here
    // cannot simply have the same text as the shared action.
    EXPECT_EQ(pSaveAs->text(), str("名前を付けて保存(&A)..."));
    EXPECT_EQ(pSaveAs->statusTip(), str("名前をつけて保存"));
    pSaveAs->trigger();
    // Nothing was sent before the trigger, so the whole record has to be this one id; a command
    // sent twice would fail.
    EXPECT_EQ(m_target.m_commands, std::vector<UINT>({57604}));
    EXPECT_EQ(pTabMenu->actions()[3]->text(), str("画像情報(&I)..."));
}

TEST_F(CommandsTest, ToolBarButtonsPicturesAndDropDown)
{
    QToolBar* pBar = m_pUI->CreateToolBar(m_pWindow.get());
    QStringList buttons;
    QList<QImage> pictures;
    for (QAction* pAction : pBar->actions()) {
        // Separators have no id, tip or picture, so they are noted and skipped before those
        // checks.
        if (pAction->isSeparator()) {
            buttons << QStringLiteral("|");
            continue;
        }
        buttons << QString::number(pAction->data().toUInt());
        EXPECT_FALSE(pAction->toolTip().isEmpty());
        EXPECT_EQ(pAction->toolTip(), CommandToolTip(pAction->data().toUInt()));
        // An action can stand in a menu as well as on the toolbar; with this flag off, its picture
        // shows on the button only.
        EXPECT_FALSE(pAction->isIconVisibleInMenu());
        const QImage picture = pAction->icon().pixmap(16, 16).toImage();
        EXPECT_EQ(picture.size(), QSize(16, 16));
        // QImage compares pixel by pixel, so each picture is held against those of all the buttons
        // before it.
        EXPECT_FALSE(pictures.contains(picture)) << "two buttons share a picture";
        pictures << picture;
    }
    EXPECT_EQ(buttons.join(QLatin1Char(' ')), QStringLiteral("57601 57604 | 57634 57637 | 32773 32782 | 32819 32783 | 33040 33088 33050 33070 33120"));

    // Found by the bar, and expected to be the button of 57601. In MenuButtonPopup mode the arrow
    // opens the menu while a click on the rest of the button still runs the default action.
    QToolButton* pOpen = m_pUI->GetDropDownButton(pBar);
    ASSERT_NE(pOpen, nullptr);
    EXPECT_EQ(pOpen->defaultAction(), m_pUI->GetAction(57601));
    EXPECT_EQ(pOpen->popupMode(), QToolButton::MenuButtonPopup);
}

TEST_F(CommandsTest, ToolBarButtonClickRunsItsCommand)
{
    QToolBar* pBar = m_pUI->CreateToolBar(m_pWindow.get());
    // The click needs a button with a real place on the screen, so the window and the bar get a
    // size and are shown first.
    m_pWindow->resize(400, 40);
    pBar->resize(400, 30);
    m_pWindow->show();
    // The idle pass comes before the click, since a greyed button would ignore the mouse and leave
    // the record empty.
    m_router.OnIdle();
    // Null unless this very action is on the bar, so the line also shows that the toolbar uses the
    // shared action.
    QWidget* pPaste = pBar->widgetForAction(m_pUI->GetAction(57637));
    ASSERT_NE(pPaste, nullptr);
    QTest::mouseClick(pPaste, Qt::LeftButton);
    EXPECT_EQ(m_target.m_commands, std::vector<UINT>({57637}));
}

// --- keys ---

struct KeyCase {
    const char* pszName;
    // Held as an int and cast back to Qt::Key where the key is sent.
    int nKey;
    Qt::KeyboardModifiers modifiers;
    UINT nExpected;  // 0: nothing is sent
};

const Qt::KeyboardModifiers kCtrl = Qt::ControlModifier;
const Qt::KeyboardModifiers kShift = Qt::ShiftModifier;
const Qt::KeyboardModifiers kCtrlShift = Qt::ControlModifier | Qt::ShiftModifier;

// The digits follow the keyboard row and not their value: 1 gives 32848, 9 gives 32856 and 0 comes
// last with 32857. Qt reports Tab with Shift as Key_Backtab, so those rows use that key and keep
// the shift modifier. Two rows may name the same command, as Ctrl+C and Ctrl+Insert do. The rows
// with 0 add, drop or swap a modifier of a known key.
const KeyCase kKeyCases[] = {
    {"Ctrl+1 first tool", Qt::Key_1, kCtrl, 32848},
    {"Ctrl+9 ninth tool", Qt::Key_9, kCtrl, 32856},
    {"Ctrl+0 tenth tool", Qt::Key_0, kCtrl, 32857},
    {"Ctrl+keypad 1 is another key", Qt::Key_1, kCtrl | Qt::KeypadModifier, 0},
    {"1 alone", Qt::Key_1, Qt::NoModifier, 0},
    {"Ctrl+C", Qt::Key_C, kCtrl, 57634},
    {"Ctrl+Insert", Qt::Key_Insert, kCtrl, 57634},
    {"Ctrl+Shift+C", Qt::Key_C, kCtrlShift, 32804},
    {"Ctrl+O", Qt::Key_O, kCtrl, 57601},
    {"Ctrl+S", Qt::Key_S, kCtrl, 57604},
    {"Ctrl+V", Qt::Key_V, kCtrl, 57637},
    {"Shift+Insert", Qt::Key_Insert, kShift, 57637},
    {"Tab", Qt::Key_Tab, Qt::NoModifier, 32808},
    {"Shift+Tab", Qt::Key_Backtab, kShift, 32809},
    {"Ctrl+Tab", Qt::Key_Tab, kCtrl, 32801},
    {"Ctrl+Shift+Tab", Qt::Key_Backtab, kCtrlShift, 32802},
    {"W", Qt::Key_W, Qt::NoModifier, 32782},
    {"Z", Qt::Key_Z, Qt::NoModifier, 32773},
    {"D difference view", Qt::Key_D, Qt::NoModifier, 33040},
    {"Shift+D next scale", Qt::Key_D, kShift, 33045},
    {"Ctrl+D", Qt::Key_D, kCtrl, 0},
    {"Ctrl+W", Qt::Key_W, kCtrl, 0},
    {"Ctrl+Z", Qt::Key_Z, kCtrl, 0},
    {"Shift+Z", Qt::Key_Z, kShift, 0},
    {"Alt+W", Qt::Key_W, Qt::AltModifier, 0},
};

TEST_F(CommandsTest, KeysSendTheirCommandsWithExactlyTheirModifiers)
{
    m_pWindow->show();
    for (const KeyCase& c : kKeyCases) {
        SCOPED_TRACE(c.pszName);
        // One target serves all rows, so the command of the row before has to go first.
        m_target.m_commands.clear();
        QTest::keyClick(m_pWindow.get(), Qt::Key(c.nKey), c.modifiers);
        // The whole record is compared, so a key that sends its command twice fails as well.
        if (c.nExpected)
            EXPECT_EQ(m_target.m_commands, std::vector<UINT>({c.nExpected}));
        else
            EXPECT_TRUE(m_target.m_commands.empty());
    }
}

TEST_F(CommandsTest, KeysComeBeforeTheFocusedEditBox)
{
    auto* pEdit = new QLineEdit(m_pWindow.get());
    // A second box gives Qt's own Tab handling somewhere to move the focus to; without it the
    // focus check below would prove little.
    auto* pOther = new QLineEdit(m_pWindow.get());
    m_pWindow->show();
    m_pWindow->activateWindow();
    // QApplication::focusWidget() is null while no window of the program is active, so the test
    // waits for that before it relies on the focus.
    ASSERT_TRUE(QTest::qWaitForWindowActive(m_pWindow.get()));
    pEdit->setFocus();
    // Z, Ctrl+C and Tab all mean something to an edit box or to Qt, yet each has to end up as a
    // command. The 5 has no command and has to pass through.
    QTest::keyClick(pEdit, Qt::Key_Z);
    QTest::keyClick(pEdit, Qt::Key_C, Qt::ControlModifier);
    QTest::keyClick(pEdit, Qt::Key_Tab);
    QTest::keyClick(pEdit, Qt::Key_5);
    EXPECT_EQ(m_target.m_commands, std::vector<UINT>({32773, 57634, 32808}));
    // Tab went to the focus command, not to Qt's focus chain; the digit was typed.
    EXPECT_EQ(QApplication::focusWidget(), pEdit);
    // Just the digit: the Z sent above became a command and was not typed as well.
    EXPECT_EQ(pEdit->text(), QStringLiteral("5"));
    EXPECT_TRUE(pOther->text().isEmpty());
}

TEST_F(CommandsTest, KeysInADialogOfTheWindowSendNothing)
{
    m_pWindow->show();
    // Lives on the stack with the window as its parent. It is destroyed at the end of the test,
    // before the fixture's window, so the parent does not delete it a second time.
    QDialog dialog(m_pWindow.get());
    auto* pEdit = new QLineEdit(&dialog);
    dialog.show();
    pEdit->setFocus();
    // W and Ctrl+0 send 32782 and 32857 in the main window itself, so an empty record shows that
    // the dialog makes the difference.
    QTest::keyClick(pEdit, Qt::Key_W);
    QTest::keyClick(pEdit, Qt::Key_0, Qt::ControlModifier);
    EXPECT_TRUE(m_target.m_commands.empty());
    // The W was typed, in lower case as no Shift was held; Ctrl+0 added nothing.
    EXPECT_EQ(pEdit->text(), QStringLiteral("w"));
}

// --- pictures ---

// Drawn pixels and clear pixels in every 16 x 16 cell, and no two cells alike.
void expectDistinctPictures(const QImage& strip, int nCount)
{
    // The strip is one row of cells, so eight pictures make it 128 x 16. A failed ASSERT leaves
    // only this helper, and the calling test goes on.
    ASSERT_EQ(strip.size(), QSize(16 * nCount, 16));
    QList<QImage> cells;
    for (int i = 0; i < nCount; ++i) {
        SCOPED_TRACE(i);
        // One common format for all cells, so that the comparison and the alpha test see the same
        // kind of pixel.
        const QImage cell = strip.copy(i * 16, 0, 16, 16).convertToFormat(QImage::Format_ARGB32);
        int nOpaque = 0;
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x)
                nOpaque += qAlpha(cell.pixel(x, y)) == 255;
        // Only fully opaque pixels count. More than 40 of the 256 have to be drawn and at least
        // one has to be not fully opaque, which refuses both an empty cell and a filled square.
        EXPECT_GT(nOpaque, 40);
        EXPECT_LT(nOpaque, 256);
        EXPECT_FALSE(cells.contains(cell));
        cells << cell;
    }
}

TEST(CommandTexts, AScreenReaderSaysTheMenuTextWithoutKeysOrMarker)
{
    // The text ends at the tab, so a text that is only a key becomes empty. A single & is dropped
    // and a doubled one is kept as one: in "&&&Z" the first two give & and the third marks the Z,
    // which makes "&Z". A lone & at the end is dropped too.
    const struct {
        const char* pszMenuText;
        const char* pszSaid;
    } cases[] = {
        {"開く(&O)...\tCtrl+O", "開く(O)..."},
        {"x1/&2", "x1/2"},
        {"次の強調(&N)\tShift+D", "次の強調(N)"},
        {"A && B(&C)", "A & B(C)"},
        {"&&&Z", "&Z"},
        {"end&", "end"},
        {"\tCtrl+Tab", ""},
        {"", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszMenuText);
        EXPECT_EQ(AccessibleMenuText(QString::fromUtf8(c.pszMenuText)), QString::fromUtf8(c.pszSaid));
    }
}

TEST(CommandPictures, ToolBarAndTabBitmaps)
{
    expectDistinctPictures(LoadBitmapResource(IDB_TOOLBAR_256), 8);
    expectDistinctPictures(LoadBitmapResource(IDB_TAB_ICONS), 3);

    const QImage sixteen = LoadBitmapResource(IDB_TOOLBAR_16).convertToFormat(QImage::Format_ARGB32);
    expectDistinctPictures(sixteen, 8);
    // Collects the distinct colours of the strip. Fully clear pixels are left out, since their
    // colour cannot be seen.
    QSet<QRgb> colours;
    for (int y = 0; y < sixteen.height(); ++y)
        for (int x = 0; x < sixteen.width(); ++x)
            if (qAlpha(sixteen.pixel(x, y)) != 0)
                colours.insert(sixteen.pixel(x, y));
    EXPECT_LE(colours.size(), 16);

    // An unknown id gives a null image, which the caller can test for.
    EXPECT_TRUE(LoadBitmapResource(999).isNull());
}

TEST(CommandPictures, ApplicationIconInSeveralSizes)
{
    const QIcon icon = LoadIconResource(IDI_MAINFRAME);
    const QList<QSize> sizes = icon.availableSizes();
    for (int n : {16, 32, 48, 256}) {
        SCOPED_TRACE(n);
        // The size has to be listed and not only be delivered by pixmap(), because QIcon can also
        // scale a larger picture down to the size asked for.
        EXPECT_TRUE(sizes.contains(QSize(n, n)));
        const QImage image = icon.pixmap(n, n).toImage().convertToFormat(QImage::Format_ARGB32);
        EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0);                // rounded corner
        EXPECT_EQ(qAlpha(image.pixel(n / 2, n / 2)), 255);      // drawn middle
    }
    // As with the bitmaps, an id without an icon gives a null object.
    EXPECT_TRUE(LoadIconResource(1).isNull());
}

}  // namespace
