/*
 * Drives the tab bar and its tab control as real Qt widgets, with a fake host that records what
 * the tabs ask for and a fake icon source that records which paths were looked up. The fixture
 * places the bar in a shown window; tests then send clicks, wheel turns and direct calls, and
 * compare the selection, the visibility and the host's record. User input and cycling reach the
 * host, while adding, removing and SetCurSel leave its record empty. The fixture owns the entries,
 * since the bar is handed plain pointers. The last two tests build their own bar, without a host.
 */
#include "document/image_entry.h"
#include "frame/file_tab_ctrl.h"
#include "frame/tab_bar.h"
#include "resources/menu_table.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMainWindow>
#include <QPixmap>
#include <QProxyStyle>
#include <QStyleFactory>
#include <QStyleOptionTab>
#include <QTest>
#include <QToolBar>
#include <QWheelEvent>

#include <memory>
#include <string>
#include <vector>

namespace {

// Records what the tabs ask of the frame, in order.
class CFakeTabHost : public CTabBarHost {
public:
    // The index goes into the text, so comparing one list checks which calls came, with which
    // index and in which order. Clicking tab 0 and then tab 1 leaves "select 0", "select 1".
    void SelectEntry(int nIndex) override { m_events.push_back("select " + std::to_string(nIndex)); }
    void TrackPopupMenu(UINT nMenuId, const QString& strPopup, const QPoint& ptScreen,
                        const QRect& rcExclude) override
    {
        // Menu calls share the list with selections, so a test can tell that the selection came
        // before the menu.
        m_events.push_back("menu " + std::to_string(nMenuId) + " " + strPopup.toStdString());
        m_ptMenu = ptScreen;
        m_rcExclude = rcExclude;
        // Read during the call, because the selection seen afterwards could not tell whether it
        // was set before or after the menu was asked for. The value -2 means that no control was
        // attached.
        m_nCurSelAtMenu = m_pTabCtrl ? m_pTabCtrl->GetCurSel() : -2;
    }

    std::vector<std::string> m_events;
    QPoint m_ptMenu;
    QRect m_rcExclude;
    int m_nCurSelAtMenu = -2;
    // Not owned. SetUp fills it in once the control exists.
    CFileTabCtrl* m_pTabCtrl = nullptr;
};

// Hands out a new distinct icon per lookup and remembers the paths asked;
// answers a null icon while m_nFailures lasts.
struct CIconLookups {
    // The returned function captures this object, so the object must outlive the control that
    // keeps the function. In the fixture it is declared before the window and so destroyed after
    // it.
    CFileTabCtrl::IconSource Source()
    {
        return [this](const QString& strPath) {
            // Recorded before the failure check, so a lookup that answers a null icon also counts
            // as a path asked.
            m_paths.push_back(strPath.toStdString());
            if (m_nFailures > 0) {
                --m_nFailures;
                return QIcon();
            }
            QPixmap pixmap(16, 16);
            // The hue moves 40 degrees with each lookup: the first icon gets 40, the third 120,
            // and the ninth comes back round to 0.
            pixmap.fill(QColor::fromHsv(int(m_paths.size()) * 40 % 360, 255, 255));
            return QIcon(pixmap);
        };
    }
    std::vector<std::string> m_paths;
    int m_nFailures = 0;
};

// The entry carries just a name, a path and an origin; no picture is loaded. The caller owns it
// and has to keep it while a tab refers to it.
std::unique_ptr<ImageEntry> makeEntry(const QString& strName, const QString& strPath = QString(),
                                      int nSource = SOURCE_FILE)
{
    auto pEntry = std::make_unique<ImageEntry>();
    pEntry->m_strName = strName;
    pEntry->m_strPath = strPath;
    pEntry->m_nSource = nSource;
    return pEntry;
}

// The bar under a toolbar row of a shown main window, as the frame places it.
class FileTabsTest : public ::testing::Test {
protected:
    // The control is made before the icon source and the host's pointer are set, as both need it,
    // and the source is in place before a test adds its first tab. A failed ASSERT here keeps the
    // test body from running.
    void SetUp() override
    {
        m_pWindow = std::make_unique<QMainWindow>();
        m_pWindow->resize(800, 500);
        auto* pToolBar = m_pWindow->addToolBar(QStringLiteral("tools"));
        pToolBar->addAction(QStringLiteral("open"));
        // Puts the tab bar on a row of its own under the "tools" row.
        m_pWindow->addToolBarBreak();
        // The window is the bar's parent and deletes it, so m_pBar and m_pTabs hold just as long
        // as m_pWindow.
        m_pBar = new CTabBar(&m_host, m_pWindow.get());
        m_pWindow->addToolBar(Qt::TopToolBarArea, m_pBar);
        ASSERT_TRUE(m_pBar->CreateTabControl());
        // Starts hidden, so that the tests can see the bar appear by itself with the second tab.
        m_pBar->hide();
        m_pTabs = m_pBar->GetTabCtrl();
        ASSERT_NE(m_pTabs, nullptr);
        m_pTabs->SetIconSource(m_lookups.Source());
        m_host.m_pTabCtrl = m_pTabs;
        m_pWindow->setCentralWidget(new QWidget);
        m_pWindow->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_pWindow.get()));
    }

    // Adds one tab per name ("name.ext"), as the document adds its pictures.
    void AddTabs(std::initializer_list<const char*> names)
    {
        for (const char* pszName : names) {
            const QString strName = QString::fromUtf8(pszName);
            m_entries.push_back(makeEntry(strName, QStringLiteral("/pics/") + strName));
            // The index is taken from the size of m_entries, so this holds only while tabs and
            // entries are in step. A test that empties the bar has to clear m_entries too before
            // it calls this again.
            EXPECT_EQ(m_pBar->AddFileTab(m_entries.back().get()), int(m_entries.size()) - 1);
        }
        settle();
    }

    // Runs the pending events, layout requests among them, so that visibility and geometry are
    // current when a test reads them.
    void settle() { QApplication::processEvents(); }

    QPoint TabCenter(int nTab) const { return m_pTabs->tabRect(nTab).center(); }

    // Sends the event straight to the control, wherever the real pointer is. A delta of 120 is one
    // notch; a negative one turns the wheel towards the user.
    void Wheel(int nDelta)
    {
        const QPointF pt = TabCenter(0);
        QWheelEvent event(pt, m_pTabs->mapToGlobal(pt), QPoint(), QPoint(0, nDelta), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(m_pTabs, &event);
    }

    // The host and the lookups are declared before the window, so they are destroyed after it and
    // the bar's pointers to them stay valid during teardown.
    CFakeTabHost m_host;
    CIconLookups m_lookups;
    std::unique_ptr<QMainWindow> m_pWindow;
    CTabBar* m_pBar = nullptr;
    CFileTabCtrl* m_pTabs = nullptr;
    // Owns the entries whose plain pointers went to the bar.
    std::vector<std::unique_ptr<ImageEntry>> m_entries;
};

TEST_F(FileTabsTest, TabsFollowTheEntriesWithNamesAndIcons)
{
    m_entries.push_back(makeEntry("a.JPG", "/pics/a.JPG"));
    m_entries.push_back(makeEntry("クリップボード1", "/pics/pasted.png", SOURCE_CLIPBOARD));
    m_entries.push_back(makeEntry("b.jpg", "/pics/b.jpg"));
    m_entries.push_back(makeEntry("スキャナ1", "/pics/scan.bmp", SOURCE_TWAIN));
    m_entries.push_back(makeEntry("R&D.jpeg", "/pics/R&D.jpeg"));
    for (const auto& pEntry : m_entries)
        m_pBar->AddFileTab(pEntry.get());

    struct Expected {
        const char* pszText;
        int nImage;
    };
    // Origins give icons 1 and 2 whatever the name; ".JPG" and ".jpg" share one.
    const Expected expected[] = {
        {"a.JPG", 3}, {"クリップボード1", 1}, {"b.jpg", 3}, {"スキャナ1", 2}, {"R&&D.jpeg", 4},
    };
    ASSERT_EQ(m_pTabs->GetItemCount(), int(std::size(expected)));
    for (int n = 0; n < int(std::size(expected)); ++n) {
        SCOPED_TRACE(n);
        // "&" is shown as itself, not taken for a mnemonic.
        EXPECT_EQ(m_pTabs->tabText(n), QString::fromUtf8(expected[n].pszText));
        EXPECT_EQ(m_pTabs->GetItemImage(n), expected[n].nImage);
        // The cache key identifies one icon, so this shows that the tab uses the very icon at that
        // index of the list and not one that merely looks alike.
        EXPECT_EQ(m_pTabs->tabIcon(n).cacheKey(), m_pTabs->GetImageList().at(expected[n].nImage).cacheKey());
    }
    // Five tabs cause two lookups: b.jpg finds "jpg" already cached, and the clipboard and scanner
    // tabs do not ask, though their paths have extensions.
    EXPECT_EQ(m_lookups.m_paths, (std::vector<std::string>{"/pics/a.JPG", "/pics/R&D.jpeg"}));
    // Indices 0 to 2 are there before any lookup; jpg adds 3 and jpeg adds 4, which makes five.
    EXPECT_EQ(m_pTabs->GetImageList().size(), 5);
    // The newest tab is selected, and the frame hears nothing of what it did itself.
    EXPECT_EQ(m_pTabs->GetCurSel(), 4);
    EXPECT_TRUE(m_host.m_events.empty());
}

TEST_F(FileTabsTest, ExtensionIconsAreCachedPerLowerCasedExtension)
{
    struct Case {
        const char* pszPath;
        int nImage;
        bool bLookup;
    };
    // The text after the last dot is what counts, so archive.tar.GZ and other.gz share index 6.
    const Case cases[] = {
        {"/p/one.JPG", 3, true},
        {"/p/two.jpg", 3, false},
        {"/p/three.jpeg", 4, true},  // jpg and jpeg are two keys
        {"/p/README", 5, true},      // no extension: the empty key
        {"/p/LICENSE", 5, false},
        {"/p/photos.2024/NOTES", 5, false},  // a dot in a folder is no extension
        {"/p/archive.tar.GZ", 6, true},
        {"/p/other.gz", 6, false},
    };
    // Running total of the lookups expected so far; the table ends at 4. It is compared after each
    // path, so an unwanted lookup for a cached extension fails on its own row.
    size_t nLookups = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszPath);
        EXPECT_EQ(m_pTabs->GetExtensionIcon(QString::fromUtf8(c.pszPath)), c.nImage);
        if (c.bLookup) {
            ++nLookups;
            ASSERT_EQ(m_lookups.m_paths.size(), nLookups);
            EXPECT_EQ(m_lookups.m_paths.back(), c.pszPath);
        }
        EXPECT_EQ(m_lookups.m_paths.size(), nLookups);
    }
}

TEST_F(FileTabsTest, MissingIconFallsBackToTheFileIconWithoutCaching)
{
    // The first two lookups fail and answer icon 0. "tif" stays uncached, so c.tif asks again and
    // gets index 3, and d.TIF is then served without a lookup.
    m_lookups.m_nFailures = 2;
    EXPECT_EQ(m_pTabs->GetExtensionIcon("/p/a.tif"), 0);
    EXPECT_EQ(m_pTabs->GetExtensionIcon("/p/b.tif"), 0);
    EXPECT_EQ(m_pTabs->GetExtensionIcon("/p/c.tif"), 3);
    EXPECT_EQ(m_pTabs->GetExtensionIcon("/p/d.TIF"), 3);
    EXPECT_EQ(m_lookups.m_paths, (std::vector<std::string>{"/p/a.tif", "/p/b.tif", "/p/c.tif"}));
    EXPECT_EQ(m_pTabs->GetImageList().size(), 4);

    // A file tab with no icon shows icon 0.
    m_lookups.m_nFailures = 1;
    auto pEntry = makeEntry("x.webp", "/p/x.webp");
    // A new extension is needed here: "tif" is cached by now and would not reach the failing
    // source.
    ASSERT_EQ(m_pBar->AddFileTab(pEntry.get()), 0);
    EXPECT_EQ(m_pTabs->GetItemImage(0), 0);
}

TEST_F(FileTabsTest, ClickingATabSelectsItsEntry)
{
    // The last tab added is current, so the click on tab 0 is a real change.
    AddTabs({"a.jpg", "b.jpg", "c.jpg"});
    QTest::mouseClick(m_pTabs, Qt::LeftButton, {}, TabCenter(0));
    EXPECT_EQ(m_pTabs->GetCurSel(), 0);
    QTest::mouseClick(m_pTabs, Qt::LeftButton, {}, TabCenter(0));  // already current
    QTest::mouseClick(m_pTabs, Qt::LeftButton, {}, TabCenter(1));
    // Three clicks give two events, as the click on the tab that was already current is not
    // reported.
    EXPECT_EQ(m_host.m_events, (std::vector<std::string>{"select 0", "select 1"}));
}

TEST_F(FileTabsTest, WheelStepsWithoutWrappingOnlyWhileFocused)
{
    AddTabs({"a.jpg", "b.jpg", "c.jpg"});
    // A selection made by the program is not reported, which is why the list checked at the end
    // starts with "select 1".
    m_pTabs->SetCurSel(0);

    Wheel(-120);  // not focused: the wheel switches nothing
    EXPECT_EQ(m_pTabs->GetCurSel(), 0);

    // A widget has the focus only in an active window, so activation is waited for before setFocus
    // is checked.
    m_pWindow->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(m_pWindow.get()));
    m_pTabs->setFocus();
    ASSERT_TRUE(m_pTabs->hasFocus());

    struct Step {
        int nDelta;  // positive: turned away from the user
        int nCurSel;
    };
    // Starting at 0, the turn away stays there; three turns towards the user give 1, 2 and 2;
    // three turns back give 1, 0 and 0. The three turns against an end change nothing, so seven
    // turns leave four events.
    const Step steps[] = {{120, 0}, {-120, 1}, {-120, 2}, {-120, 2}, {120, 1}, {120, 0}, {120, 0}};
    for (const Step& step : steps) {
        Wheel(step.nDelta);
        EXPECT_EQ(m_pTabs->GetCurSel(), step.nCurSel);
    }
    EXPECT_EQ(m_host.m_events, (std::vector<std::string>{"select 1", "select 2", "select 1", "select 0"}));
}

TEST_F(FileTabsTest, RightClickSelectsFirstThenShowsTheMenuBelowTheTab)
{
    AddTabs({"a.jpg", "b.jpg", "c.jpg"});
    ASSERT_EQ(m_pTabs->GetCurSel(), 2);

    QTest::mouseClick(m_pTabs, Qt::RightButton, {}, TabCenter(0));
    const std::string strMenu = "menu " + std::to_string(IDR_MENU_FILE_TAB) + " FileTab";
    EXPECT_EQ(m_host.m_events, (std::vector<std::string>{"select 0", strMenu}));
    EXPECT_EQ(m_host.m_nCurSelAtMenu, 0);
    EXPECT_EQ(m_pTabs->GetCurSel(), 0);

    const QRect rcTab = m_pTabs->tabRect(0);
    const QPoint ptTopLeft = m_pTabs->mapToGlobal(rcTab.topLeft());
    // Two pixels are added at the left and top, one at the right and bottom. A tab at screen
    // position 100,50 of 80x20 gives a rectangle at 98,48 of 83x23, and the menu opens at 98,71,
    // the first row below it.
    const QRect rcExpected(ptTopLeft - QPoint(2, 2), rcTab.size() + QSize(3, 3));
    EXPECT_EQ(m_host.m_rcExclude, rcExpected);
    EXPECT_EQ(m_host.m_ptMenu, QPoint(rcExpected.left(), rcExpected.bottom() + 1));
    // Neither the main window's bar menu nor any other popup follows.
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);

    // On the current tab: the menu only.
    m_host.m_events.clear();
    QTest::mouseClick(m_pTabs, Qt::RightButton, {}, TabCenter(0));
    EXPECT_EQ(m_host.m_events, (std::vector<std::string>{strMenu}));

    // Beside the tabs: nothing.
    m_host.m_events.clear();
    const QRect rcLast = m_pTabs->tabRect(2);
    // Makes sure there is free room at the right of the last tab; otherwise the click below would
    // miss the control.
    ASSERT_LT(rcLast.right() + 20, m_pTabs->width());
    QTest::mouseClick(m_pTabs, Qt::RightButton, {}, QPoint(rcLast.right() + 10, rcLast.center().y()));
    EXPECT_TRUE(m_host.m_events.empty());
    EXPECT_EQ(m_pTabs->GetCurSel(), 0);
}

TEST_F(FileTabsTest, BarHeightFollowsTheFirstTab)
{
    AddTabs({"a.jpg", "b.jpg"});
    ASSERT_TRUE(m_pBar->isVisible());
    // Worked out anew at each call, so the same lambda gives the right height after the font has
    // changed. A tab at y 2 that is 24 high asks for 35.
    const auto expectedHeight = [this] {
        const QRect rcTab = m_pTabs->tabRect(0);
        return rcTab.y() + rcTab.height() + 9;
    };
    EXPECT_EQ(m_pBar->CalcFixedLayout().height(), expectedHeight());
    EXPECT_EQ(m_pBar->height(), expectedHeight());
    // The control fills the bar from its place on, within the bar.
    EXPECT_EQ(m_pTabs->geometry().right(), m_pBar->width() - 1);
    // QRect counts its right and bottom edges as the last pixels inside, hence the width and the
    // height less 1.
    EXPECT_EQ(m_pTabs->geometry().bottom(), m_pBar->height() - 1);

    const int nSmallHeight = m_pBar->height();
    QFont font = m_pBar->font();
    // Three times the size makes the tabs clearly taller. No layout call follows, so the bar has
    // to notice the new font by itself.
    font.setPointSizeF(font.pointSizeF() * 3);
    m_pBar->setFont(font);
    settle();
    EXPECT_GT(m_pBar->height(), nSmallHeight);
    EXPECT_EQ(m_pBar->height(), expectedHeight());
}

TEST_F(FileTabsTest, BarShowsWithTheSecondTabAndHidesWithTheLast)
{
    AddTabs({"a.jpg"});
    EXPECT_FALSE(m_pBar->isVisible());
    AddTabs({"b.jpg"});
    EXPECT_TRUE(m_pBar->isVisible());

    // Hidden by the user, it comes back with the next tab.
    m_pBar->hide();
    AddTabs({"c.jpg"});
    EXPECT_TRUE(m_pBar->isVisible());

    // When the first tab goes, the next one moves to index 0, so 0 is the answer twice. One tab is
    // then left and the bar still shows: it appears at two tabs but goes only with the last.
    EXPECT_EQ(m_pBar->RemoveFileTab(0), 0);
    EXPECT_EQ(m_pBar->RemoveFileTab(0), 0);
    EXPECT_TRUE(m_pBar->isVisible());
    EXPECT_EQ(m_pBar->RemoveFileTab(0), -1);
    EXPECT_FALSE(m_pBar->isVisible());
    EXPECT_EQ(m_pTabs->GetItemCount(), 0);
    EXPECT_TRUE(m_host.m_events.empty());
}

TEST_F(FileTabsTest, RemovalAnswersTheTabToShowNext)
{
    // nRemove is a tab's index, or -1 for all tabs. nResult is the tab to show next; -1 comes back
    // when no tab is left and also when the index names no tab.
    struct Case {
        const char* pszName;
        int nCurrent;
        int nRemove;
        int nResult;
        int nCount;
        const char* pszLeft;  // the remaining names, in order
    };
    const Case cases[] = {
        {"last, current", 2, 2, 1, 2, "a b"},
        {"first", 2, 0, 0, 2, "b c"},
        {"middle", 0, 1, 1, 2, "a c"},
        {"no such tab", 1, 3, -1, 3, "a b c"},
        {"all", 1, -1, -1, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszName);
        // The tabs left by the case before go first, then the entries they point to. Both must be
        // empty, because AddTabs expects indices from 0.
        m_pBar->RemoveFileTab(-1);
        m_entries.clear();
        AddTabs({"a", "b", "c"});
        m_pTabs->SetCurSel(c.nCurrent);

        EXPECT_EQ(m_pBar->RemoveFileTab(c.nRemove), c.nResult);
        ASSERT_EQ(m_pTabs->GetItemCount(), c.nCount);
        QStringList left;
        for (int n = 0; n < m_pTabs->GetItemCount(); ++n)
            left << m_pTabs->tabText(n);
        EXPECT_EQ(left.join(u' '), QString::fromUtf8(c.pszLeft));
        // An answer of -1 names no tab, so there is no selection to compare.
        if (c.nResult >= 0) {
            EXPECT_EQ(m_pTabs->GetCurSel(), c.nResult);
        }
        EXPECT_EQ(m_pBar->isVisible(), c.nCount > 0);
    }
    EXPECT_TRUE(m_host.m_events.empty());
}

TEST_F(FileTabsTest, CyclingWrapsOnlyWhenAsked)
{
    struct Case {
        const char* pszName;
        int nCount;
        int nCurrent;
        bool bPrevious;
        bool bWrap;
        int nExpected;  // -1: nothing happens
    };
    const Case cases[] = {
        {"next", 3, 1, false, false, 2},
        {"next at the end", 3, 2, false, false, -1},
        {"next at the end, wrapping", 3, 2, false, true, 0},
        {"previous", 3, 1, true, false, 0},
        {"previous at the start", 3, 0, true, false, -1},
        {"previous at the start, wrapping", 3, 0, true, true, 2},
        {"one tab, wrapping", 1, 0, false, true, -1},
    };
    // The tabs are added without AddTabs, since m_entries keeps growing from case to case and its
    // size no longer matches the tab index.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszName);
        m_pBar->RemoveFileTab(-1);
        for (int n = 0; n < c.nCount; ++n) {
            m_entries.push_back(makeEntry(QString::number(n)));
            m_pBar->AddFileTab(m_entries.back().get());
        }
        m_pTabs->SetCurSel(c.nCurrent);
        m_host.m_events.clear();

        m_pBar->CycleFileTab(c.bPrevious, c.bWrap);
        if (c.nExpected < 0) {
            EXPECT_EQ(m_pTabs->GetCurSel(), c.nCurrent);
            EXPECT_TRUE(m_host.m_events.empty());
        } else {
            EXPECT_EQ(m_pTabs->GetCurSel(), c.nExpected);
            // Cycling reports to the host, unlike SetCurSel, because the frame still has to show
            // the picture.
            EXPECT_EQ(m_host.m_events, (std::vector<std::string>{"select " + std::to_string(c.nExpected)}));
        }
    }
}

// Reads the options a tab is drawn with; QTabBar keeps the call protected.
struct CTabOptions : QTabBar {
    // Naming the protected method through the derived class passes the access check, while the
    // pointer's type remains a member of QTabBar. It can therefore be called on a plain tab bar
    // without a cast.
    static QStyleOptionTab Of(const QTabBar& tabs, int nTab)
    {
        QStyleOptionTab opt;
        (tabs.*(&CTabOptions::initStyleOption))(&opt, nTab);
        return opt;
    }
};

// A style draws the label in its text rectangle, clipped to it: the rectangle
// must hold the whole text, right of the icon, inside the tab. Each style runs
// as itself and inside a proxy, as a platform theme's style wraps it (qt6ct).
TEST(FileTabBar, LabelsFitTheirTabsUnderEveryStyle)
{
    // The style belongs to the whole application, so it is put back at the end; tests run later in
    // the process would otherwise get the last one tried.
    const QString strOldStyle = QApplication::style()->name();
    for (const QString& strStyle : QStyleFactory::keys()) {
        for (const bool bProxied : {false, true}) {
            // QApplication takes ownership of the style it is given, and a proxy takes ownership
            // of the one it wraps, so nothing is deleted here.
            QStyle* pStyle = QStyleFactory::create(strStyle);
            QApplication::setStyle(bProxied ? new QProxyStyle(pStyle) : pStyle);
            for (const char* pszName : {"photo.jpg", "ひまわり畑の夕暮れ_2026-08-14_DSC01234.jpeg"}) {
                const std::string strCase = strStyle.toStdString() + (bProxied ? " in a proxy, " : ", ") + pszName;
                QMainWindow window;
                auto* pBar = new CTabBar(nullptr, &window);
                window.addToolBar(Qt::TopToolBarArea, pBar);
                ASSERT_TRUE(pBar->CreateTabControl());
                CFileTabCtrl* pTabs = pBar->GetTabCtrl();
                EXPECT_EQ(pTabs->style(), QApplication::style()) << strCase;
                const auto pFile = makeEntry(QString::fromUtf8(pszName), QStringLiteral("/pics/x.jpg"));
                // A second tab brings the bar into view, and its origin gives it a fixed icon
                // instead of a looked-up one.
                const auto pPasted = makeEntry(QStringLiteral("a.jpg"), QString(), SOURCE_CLIPBOARD);
                pBar->AddFileTab(pFile.get());
                pBar->AddFileTab(pPasted.get());
                window.resize(900, 300);
                window.show();
                ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
                for (int nTab = 0; nTab < pTabs->count(); ++nTab) {
                    const QStyleOptionTab opt = CTabOptions::Of(*pTabs, nTab);
                    const QRect rcText = pTabs->style()->subElementRect(QStyle::SE_TabBarTabText, &opt, pTabs);
                    const QRect rcTab = pTabs->tabRect(nTab);
                    // Measured with mnemonics interpreted, so that a doubled "&&" counts as the
                    // single character drawn.
                    const int nTextWidth =
                        pTabs->fontMetrics().size(Qt::TextShowMnemonic, pTabs->tabText(nTab)).width();
                    const std::string strTab = strCase + ", tab " + std::to_string(nTab);
                    EXPECT_EQ(opt.text, pTabs->tabText(nTab)) << strTab << ": elided";
                    EXPECT_GE(rcText.width(), nTextWidth) << strTab;
                    EXPECT_GE(rcText.left(), rcTab.left() + opt.iconSize.width()) << strTab << ": over the icon";
                    EXPECT_LE(rcText.right(), rcTab.right()) << strTab;
                }
            }
        }
    }
    QApplication::setStyle(strOldStyle);
}

TEST(FileTabBar, WithoutATabControl)
{
    // CreateTabControl is not called. Adding answers -1, removing hands the given index back
    // unchanged, and cycling has merely to return.
    CTabBar bar(nullptr);
    auto pEntry = makeEntry("a.jpg", "/p/a.jpg");
    EXPECT_EQ(bar.AddFileTab(pEntry.get()), -1);
    EXPECT_EQ(bar.RemoveFileTab(2), 2);
    EXPECT_EQ(bar.RemoveFileTab(-1), -1);
    bar.CycleFileTab(false, true);
}

}  // namespace
