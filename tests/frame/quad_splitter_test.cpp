/*
 * Drives a CQuadSplitter, four panes divided by a column bar and a row bar, through its public
 * calls and synthetic mouse events, then compares pane rectangles, percentages, visibility, cursor
 * shapes and painted pixels with worked values. Most tests build a fresh splitter with Make, whose
 * factory names each view so that View, Shown and nameOf can identify it later. Expected sizes
 * follow one rule: five pixels come off the width or height, the percentage of the rest is
 * rounded, and two more come off for the first pane's borders. A QApplication must exist before
 * these tests run, because they create widgets.
 */
#include "frame/quad_splitter.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QTest>

#include <climits>
#include <memory>
#include <string>
#include <vector>

namespace {

using EView = CQuadSplitter::EView;

// The returned text is both the object name a view is created with and the key View searches by,
// so the two uses can't drift apart. The expected pane names in the tables below repeat these
// strings and must change with them.
const char* viewName(EView eView)
{
    switch (eView) {
    case CQuadSplitter::VIEW_SOURCE:
        return "source";
    case CQuadSplitter::VIEW_COMPRESSED:
        return "compressed";
    case CQuadSplitter::VIEW_SOURCE_ZOOM:
        return "sourceZoom";
    case CQuadSplitter::VIEW_COMPRESSED_ZOOM:
        return "compressedZoom";
    }
    return "";
}

// A null pane becomes a name that no view has, so a lookup that finds nothing shows up as a failed
// comparison instead of a crash.
std::string nameOf(const QWidget* pWidget)
{
    return pWidget ? pWidget->objectName().toStdString() : "(none)";
}

// A splitter placed as a child of a shown host, so its size is never fitted to a screen.
class SplitterTest : public ::testing::Test {
protected:
    // Builds a new host and splitter on every call, so one test can run many cases. Replacing
    // m_pHost destroys the previous host and its splitter, which means a reference returned by an
    // earlier call is dangling after the next one.
    CQuadSplitter& Make(bool bHorizontal, int nCol, int nRow, QSize size = QSize(1000, 600))
    {
        m_pHost = std::make_unique<QWidget>();
        m_pHost->resize(2200, 1200);
        m_pSplitter = new CQuadSplitter(m_pHost.get());
        // The size is set before Create, and the host is shown only afterwards, so a test starts
        // with a visible splitter. Qt delivers a resize event at once to a visible widget but
        // postpones it for a hidden one, and the tests that resize check the panes straight away.
        m_pSplitter->setGeometry(QRect(QPoint(0, 0), size));
        const bool bOk = m_pSplitter->Create(
            [this](EView eView, QWidget* pParent) {
                m_created.push_back(eView);
                auto* pView = new QWidget(pParent);
                pView->setObjectName(viewName(eView));
                return pView;
            },
            bHorizontal, nCol, nRow);
        EXPECT_TRUE(bOk);
        m_pHost->show();
        return *m_pSplitter;
    }

    // Searches by object name rather than through the splitter's own accessors, so a layout check
    // doesn't depend on GetPane or GetMainView being right. It needs a successful Create, since
    // Shown and the drag test use the result without a null check.
    QWidget* View(EView eView) const
    {
        return m_pSplitter->findChild<QWidget*>(viewName(eView));
    }

    // The pane's rectangle, or an empty one when the pane is hidden.
    QRect Shown(EView eView) const
    {
        QWidget* pView = View(eView);
        return pView->isHidden() ? QRect() : pView->geometry();
    }

    // Sends a full press, move and release in the splitter's own coordinates. The bar moves by the
    // difference between the two points, so a grab at 499 released at 303 shifts it by -196
    // wherever on the bar the press landed.
    void Drag(QPoint ptFrom, QPoint ptTo, Qt::MouseButton button = Qt::LeftButton)
    {
        QTest::mousePress(m_pSplitter, button, {}, ptFrom);
        QTest::mouseMove(m_pSplitter, ptTo);  // a held button makes QTest send the move itself
        QTest::mouseRelease(m_pSplitter, button, {}, ptTo);
    }

    std::unique_ptr<QWidget> m_pHost;
    // Owned by m_pHost as a Qt child, so it must not be deleted here and lives only as long as
    // that host.
    CQuadSplitter* m_pSplitter = nullptr;
    // Filled by the factory in Make and not cleared there, so a test that calls Make repeatedly
    // and checks the order has to empty it first.
    std::vector<EView> m_created;
};

using Percents = std::pair<int, int>;

// The creation order is the same in both orientations; only the grid position changes. Horizontal
// puts the zoom views in column 1 beside their main views, vertical puts them in row 1 below.
// GetMainView and GetZoomView take 0 for source and 1 for compressed and must give the same view
// either way.
TEST_F(SplitterTest, CreatesTheViewsInOrderAndFindsThemInBothOrientations)
{
    using V = CQuadSplitter;
    struct Case {
        const char* name;
        bool bHorizontal;
        std::vector<EView> order;
        // Indexed by row, then column, like the arguments of GetPane.
        const char* panes[2][2];
    } cases[] = {
        {"horizontal",
         true,
         {V::VIEW_SOURCE, V::VIEW_COMPRESSED, V::VIEW_SOURCE_ZOOM, V::VIEW_COMPRESSED_ZOOM},
         {{"source", "sourceZoom"}, {"compressed", "compressedZoom"}}},
        {"vertical",
         false,
         {V::VIEW_SOURCE, V::VIEW_COMPRESSED, V::VIEW_SOURCE_ZOOM, V::VIEW_COMPRESSED_ZOOM},
         {{"source", "compressed"}, {"sourceZoom", "compressedZoom"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_created.clear();
        CQuadSplitter& splitter = Make(c.bHorizontal, 50, 50);
        EXPECT_EQ(m_created, c.order);
        EXPECT_EQ(splitter.IsHorizontal(), c.bHorizontal);
        for (int nRow = 0; nRow < 2; ++nRow)
            for (int nCol = 0; nCol < 2; ++nCol)
                EXPECT_EQ(nameOf(splitter.GetPane(nRow, nCol)), c.panes[nRow][nCol]) << nRow << nCol;
        EXPECT_EQ(nameOf(splitter.GetMainView(0)), "source");
        EXPECT_EQ(nameOf(splitter.GetMainView(1)), "compressed");
        EXPECT_EQ(nameOf(splitter.GetZoomView(0)), "sourceZoom");
        EXPECT_EQ(nameOf(splitter.GetZoomView(1)), "compressedZoom");
    }
}

TEST_F(SplitterTest, AViewThatCannotBeMadeFailsCreationAndLeavesNoViews)
{
    QWidget host;
    // The host on the stack is the parent and deletes the splitter when the test ends.
    auto* pSplitter = new CQuadSplitter(&host);
    pSplitter->resize(400, 300);
    // Never created: changing the orientation does nothing.
    pSplitter->SetOrientation(false);
    EXPECT_TRUE(pSplitter->IsHorizontal());

    // The factory fails on the zoom view of the source, after other views may already exist, so
    // this also checks that views made before the failure are removed.
    const bool bOk = pSplitter->Create(
        [](EView eView, QWidget* pParent) -> QWidget* {
            return eView == CQuadSplitter::VIEW_SOURCE_ZOOM ? nullptr : new QWidget(pParent);
        },
        true, 50, 50);
    EXPECT_FALSE(bOk);
    // The views have to be gone by the time Create returns. A deferred deletion would still leave
    // them among the children here.
    EXPECT_TRUE(pSplitter->findChildren<QWidget*>().isEmpty());
    EXPECT_EQ(pSplitter->GetMainView(0), nullptr);
    pSplitter->SetOrientation(false);
    EXPECT_TRUE(pSplitter->IsHorizontal());
}

// Worked example for 101x57 at 33/67: 96 * 33 / 100 rounds to 32, less 2 gives width 30, and 52 *
// 67 / 100 rounds to 35, less 2 gives height 33. The second column starts at 30 + 6 = 36 and runs
// to one pixel before the edge, so it is 101 - 36 - 1 = 64 wide. A pane whose width or height
// comes out at zero or less is hidden, as at 6x6, where one usable pixel can't even cover the
// borders.
TEST_F(SplitterTest, PanesAreLaidOutFromThePercentages)
{
    struct Case {
        const char* name;
        QSize size;
        bool bHorizontal;
        int nCol, nRow;
        QRect source, compressed, sourceZoom, compressedZoom;  // empty: hidden
    } cases[] = {
        {"1000x600 at 50/50", {1000, 600}, true, 50, 50,
         {1, 1, 496, 296}, {1, 302, 496, 297}, {502, 1, 497, 296}, {502, 302, 497, 297}},
        {"vertical 50/50", {1000, 600}, false, 50, 50,
         {1, 1, 496, 296}, {502, 1, 497, 296}, {1, 302, 496, 297}, {502, 302, 497, 297}},
        {"odd size 101x57 at 33/67", {101, 57}, true, 33, 67,
         {1, 1, 30, 33}, {1, 39, 30, 17}, {36, 1, 64, 33}, {36, 39, 64, 17}},
        {"zoom column hidden at 100", {1000, 600}, true, 100, 50,
         {1, 1, 993, 296}, {1, 302, 993, 297}, {}, {}},
        {"source row hidden at 0", {1000, 600}, true, 50, 0,
         {}, {1, 6, 496, 593}, {}, {502, 6, 497, 593}},
        {"zoom row hidden at 100 when vertical", {1000, 600}, false, 50, 100,
         {1, 1, 496, 593}, {502, 1, 497, 593}, {}, {}},
        {"beyond 100 fills, below 0 hides", {1000, 600}, true, 150, -20,
         {}, {1, 6, 993, 593}, {}, {}},
        {"huge percentages do not overflow", {1000, 600}, true, INT_MAX, INT_MIN,
         {}, {1, 6, 993, 593}, {}, {}},
        {"too small for any pane", {6, 6}, true, 50, 50, {}, {}, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CQuadSplitter& splitter = Make(c.bHorizontal, c.nCol, c.nRow, c.size);
        EXPECT_EQ(Shown(CQuadSplitter::VIEW_SOURCE), c.source);
        EXPECT_EQ(Shown(CQuadSplitter::VIEW_COMPRESSED), c.compressed);
        EXPECT_EQ(Shown(CQuadSplitter::VIEW_SOURCE_ZOOM), c.sourceZoom);
        EXPECT_EQ(Shown(CQuadSplitter::VIEW_COMPRESSED_ZOOM), c.compressedZoom);
        // Without a drag the percentages stay as given, out of range or not.
        EXPECT_EQ(splitter.GetSplitPercents(), Percents(c.nCol, c.nRow));
    }
}

// The panes are recomputed from the stored percentages at each size, not scaled from their
// previous pixels, so going to 2000x1000 and back gives exactly the 30/70 layout with no rounding
// drift.
TEST_F(SplitterTest, ResizingKeepsTheProportions)
{
    CQuadSplitter& splitter = Make(true, 30, 70);
    splitter.resize(2000, 1000);
    // MulDiv(1995, 30, 100) - 2 and MulDiv(995, 70, 100) - 2
    EXPECT_EQ(Shown(CQuadSplitter::VIEW_SOURCE), QRect(1, 1, 597, 695));
    // The second column starts at 597 + 6 = 603 and the second row at 695 + 6 = 701; each then
    // takes what is left up to the one-pixel border.
    EXPECT_EQ(Shown(CQuadSplitter::VIEW_COMPRESSED_ZOOM), QRect(603, 701, 1396, 298));
    splitter.resize(1000, 600);
    EXPECT_EQ(Shown(CQuadSplitter::VIEW_SOURCE).size(), QSize(297, 415));
    EXPECT_EQ(splitter.GetSplitPercents(), Percents(30, 70));
}

// A dragged size is turned back into a percentage of the largest first pane, 993 across and 593
// down. Moving the column bar from 499 to 303 makes the width 496 - 196 = 300, and 300 * 100 / 993
// rounds to 30. Moving the row bar from 299 to 401 makes the height 296 + 102 = 398, which
// measures as 67. Sizes stop at 0 and at the largest value, so a drag far outside gives 100 and 0.
TEST_F(SplitterTest, DraggingTheBarsMovesThePanesAndIsMeasuredLater)
{
    // At 1000x600 and 50/50 the column bar covers x 497..501 and the row bar y 297..301.
    struct Case {
        const char* name;
        int nCol, nRow;
        QPoint ptFrom, ptTo;
        Qt::MouseButton button;
        QSize sourceCell;  // width of column 0, height of row 0 after the drag
        bool bAdjusted;
        Percents percents;
    } cases[] = {
        {"column bar to 300", 50, 50, {499, 100}, {303, 100}, Qt::LeftButton, {300, 296}, true, {30, 50}},
        {"row bar", 50, 50, {100, 299}, {100, 401}, Qt::LeftButton, {496, 398}, true, {50, 67}},
        {"crossing moves both bars", 50, 50, {499, 299}, {303, 401}, Qt::LeftButton, {300, 398}, true, {30, 67}},
        {"past the edge stops at it", 50, 50, {499, 299}, {5000, -300}, Qt::LeftButton, {993, 0}, true, {100, 0}},
        {"hidden column's bar drags back out", 0, 50, {3, 100}, {303, 100}, Qt::LeftButton, {300, 296}, true, {30, 50}},
        {"hidden zoom column's bar at the right edge", 100, 50, {996, 100}, {503, 100}, Qt::LeftButton, {500, 296}, true, {50, 50}},
        {"press off the bars", 50, 50, {0, 100}, {303, 100}, Qt::LeftButton, {496, 296}, false, {50, 50}},
        {"right button", 50, 50, {499, 100}, {303, 100}, Qt::RightButton, {496, 296}, false, {50, 50}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CQuadSplitter& splitter = Make(true, c.nCol, c.nRow);
        Drag(c.ptFrom, c.ptTo, c.button);
        // The source view is laid out whether shown or not.
        EXPECT_EQ(View(CQuadSplitter::VIEW_SOURCE)->geometry().size(), c.sourceCell);
        // One zero dimension is enough to hide the view: the drag past the edge leaves it 993 wide
        // and 0 high.
        EXPECT_EQ(View(CQuadSplitter::VIEW_SOURCE)->isHidden(), c.sourceCell.isEmpty());
        // The flag has to be read before GetSplitPercents, because that call measures the dragged
        // panes, stores the result and clears the flag. The last check confirms the clearing.
        EXPECT_EQ(splitter.IsUserAdjusted(), c.bAdjusted);
        EXPECT_EQ(splitter.GetSplitPercents(), c.percents);
        EXPECT_FALSE(splitter.IsUserAdjusted());
    }
}

// Calling GetSplitPercents in the middle of a drag clears the flag without ending the drag. The
// press, the move and the release each set it again, so a caller that polls between events still
// learns of later changes.
TEST_F(SplitterTest, EveryStepOfADragMarksTheSplitAsAdjusted)
{
    CQuadSplitter& splitter = Make(true, 50, 50);
    QTest::mousePress(&splitter, Qt::LeftButton, {}, QPoint(499, 100));
    EXPECT_TRUE(splitter.IsUserAdjusted());
    EXPECT_EQ(splitter.GetSplitPercents(), Percents(50, 50));
    EXPECT_FALSE(splitter.IsUserAdjusted());
    QTest::mouseMove(&splitter, QPoint(303, 100));
    EXPECT_TRUE(splitter.IsUserAdjusted());
    EXPECT_EQ(Shown(CQuadSplitter::VIEW_SOURCE).width(), 300);  // the panes follow the bar
    EXPECT_EQ(splitter.GetSplitPercents(), Percents(30, 50));
    QTest::mouseRelease(&splitter, Qt::LeftButton, {}, QPoint(303, 100));
    EXPECT_TRUE(splitter.IsUserAdjusted());
}

// An operation that lays the panes out again must first convert a pending drag to percentages, or
// the bar would jump back to its position before the drag. EqualSplit is the exception, since it
// replaces both percentages anyway.
TEST_F(SplitterTest, ADragSurvivesResizesTogglesAndOrientation)
{
    {
        SCOPED_TRACE("resize");
        CQuadSplitter& splitter = Make(true, 50, 50);
        Drag({499, 100}, {303, 100});
        splitter.resize(2000, 600);
        EXPECT_FALSE(splitter.IsUserAdjusted());
        // MulDiv(300, 100, 993) = 30, then MulDiv(1995, 30, 100) - 2
        EXPECT_EQ(Shown(CQuadSplitter::VIEW_SOURCE).width(), 597);
        EXPECT_EQ(splitter.GetSplitPercents(), Percents(30, 50));
    }
    {
        SCOPED_TRACE("zoom toggled off and on");
        CQuadSplitter& splitter = Make(true, 50, 50);
        Drag({499, 100}, {303, 100});
        // Hiding the zoom column must save the dragged 30, not the 50 given at creation, for the
        // second toggle to restore it.
        splitter.ToggleZoomViews();
        splitter.ToggleZoomViews();
        EXPECT_EQ(splitter.GetSplitPercents(), Percents(30, 50));
    }
    {
        SCOPED_TRACE("orientation");
        CQuadSplitter& splitter = Make(true, 50, 50);
        Drag({499, 100}, {303, 100});
        splitter.SetOrientation(false);
        // The dragged column share becomes the row share, so 30/50 turns into 50/30.
        EXPECT_EQ(splitter.GetSplitPercents(), Percents(50, 30));
        EXPECT_EQ(Shown(CQuadSplitter::VIEW_SOURCE).height(), 177);  // MulDiv(595, 30, 100) - 2
    }
    {
        SCOPED_TRACE("equal split discards it");
        CQuadSplitter& splitter = Make(true, 50, 50);
        Drag({499, 100}, {303, 100});
        splitter.EqualSplit();
        EXPECT_FALSE(splitter.IsUserAdjusted());
        EXPECT_EQ(Shown(CQuadSplitter::VIEW_SOURCE).width(), 496);
        EXPECT_EQ(splitter.GetSplitPercents(), Percents(50, 50));
    }
}

// Hiding works by moving a percentage to its limit: 100 on the zoom axis, 0 on the source axis.
// The zoom axis is the column when horizontal and the row when vertical, and the source axis is
// the other one. Toggling back restores the earlier value, or 50 if that value would leave the
// views hidden. For "SVZ" from 100/100, S gives 100/0, V exchanges them to 0/100, and Z finds the
// zoom row hidden and brings it back at 50.
TEST_F(SplitterTest, LayoutCommandsDrivePercentagesAndVisibility)
{
    // Z zoom toggle, S source toggle, E equal split, H and V orientation.
    struct Case {
        const char* name;
        bool bHorizontal;
        int nCol, nRow;
        // Commands run from left to right, one letter each. A letter without a case in the switch
        // below is ignored.
        const char* ops;
        Percents percents;
        bool bZoomShown, bSourceShown;
    } cases[] = {
        {"zoom hidden", true, 70, 40, "Z", {100, 40}, false, true},
        {"zoom shown again at its old size", true, 70, 40, "ZZ", {70, 40}, true, true},
        {"zoom hidden at start shows at 50", true, 100, 40, "Z", {50, 40}, true, true},
        {"vertical zoom axis is the row", false, 70, 40, "Z", {70, 100}, false, true},
        {"vertical zoom back", false, 70, 40, "ZZ", {70, 40}, true, true},
        {"source hidden", true, 70, 40, "S", {70, 0}, true, false},
        {"source shown again at its old size", true, 70, 40, "SS", {70, 40}, true, true},
        {"source hidden at start shows at 50", true, 70, 0, "S", {70, 50}, true, true},
        {"vertical source axis is the column", false, 70, 40, "S", {0, 40}, true, false},
        {"vertical source back", false, 70, 40, "SS", {70, 40}, true, true},
        {"equal split brings the source back", true, 70, 40, "SE", {50, 50}, true, true},
        {"equal split brings the zoom back", false, 70, 40, "ZE", {50, 50}, true, true},
        {"orientation exchanges the percentages", true, 70, 40, "V", {40, 70}, true, true},
        {"and back", true, 70, 40, "VH", {70, 40}, true, true},
        {"same orientation changes nothing", true, 70, 40, "H", {70, 40}, true, true},
        {"zoom saved at 100 becomes 50", true, 100, 100, "SVZ", {0, 50}, true, false},
        {"source saved at 0 becomes 50", true, 0, 0, "ZVS", {50, 100}, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CQuadSplitter& splitter = Make(c.bHorizontal, c.nCol, c.nRow);
        for (const char* p = c.ops; *p; ++p) {
            switch (*p) {
            case 'Z': splitter.ToggleZoomViews(); break;
            case 'S': splitter.ToggleSourcePanes(); break;
            case 'E': splitter.EqualSplit(); break;
            case 'H': splitter.SetOrientation(true); break;
            case 'V': splitter.SetOrientation(false); break;
            }
        }
        EXPECT_EQ(splitter.GetSplitPercents(), c.percents);
        EXPECT_EQ(splitter.IsZoomShown(), c.bZoomShown);
        EXPECT_EQ(splitter.IsSourceShown(), c.bSourceShown);
        EXPECT_EQ(splitter.GetZoomView(1)->isHidden(), !c.bZoomShown);
        EXPECT_EQ(splitter.GetMainView(0)->isHidden(), !c.bSourceShown);
        // The zoom view of the source lies where the two hidden strips cross, so hiding either one
        // hides it. The compressed main view lies in neither and stays visible in each case.
        EXPECT_EQ(splitter.GetZoomView(0)->isHidden(), !c.bZoomShown || !c.bSourceShown);
        EXPECT_FALSE(splitter.GetMainView(1)->isHidden());
    }
}

// Starting from 70/40, the exchange gives 40/70. Across, 995 * 40 / 100 - 2 is 396; down, 595 * 70
// / 100 rounds to 417, less 2 is 415. The second column and row then start at 402 and 421.
TEST_F(SplitterTest, OrientationMovesTheViewsWithTheirProportions)
{
    CQuadSplitter& splitter = Make(true, 70, 40);
    splitter.SetOrientation(false);
    EXPECT_EQ(nameOf(splitter.GetPane(0, 1)), "compressed");
    EXPECT_EQ(nameOf(splitter.GetPane(1, 0)), "sourceZoom");
    EXPECT_EQ(nameOf(splitter.GetMainView(1)), "compressed");
    EXPECT_EQ(nameOf(splitter.GetZoomView(0)), "sourceZoom");
    // The source takes 40 % across, the main views 70 % down.
    EXPECT_EQ(Shown(CQuadSplitter::VIEW_SOURCE), QRect(1, 1, 396, 415));
    EXPECT_EQ(Shown(CQuadSplitter::VIEW_COMPRESSED), QRect(402, 1, 597, 415));
    EXPECT_EQ(Shown(CQuadSplitter::VIEW_SOURCE_ZOOM), QRect(1, 421, 396, 178));
    EXPECT_EQ(Shown(CQuadSplitter::VIEW_COMPRESSED_ZOOM), QRect(402, 421, 597, 178));
}

// The points sit on the first and last pixels of the bars, 497 and 501 across and 297 and 301
// down, so an off-by-one in the hit test shows. One splitter serves all cases, so the arrow cases
// after the crossing also check that the cursor is reset when the mouse leaves a bar.
TEST_F(SplitterTest, TheCursorShowsWhichBarsADragWouldMove)
{
    CQuadSplitter& splitter = Make(true, 50, 50);
    struct Case {
        const char* name;
        QPoint pt;
        Qt::CursorShape shape;
    } cases[] = {
        {"column bar", {497, 100}, Qt::SplitHCursor},
        {"row bar", {100, 301}, Qt::SplitVCursor},
        {"crossing", {501, 297}, Qt::SizeAllCursor},
        {"outer border", {0, 100}, Qt::ArrowCursor},
        {"beside the column bar", {502, 0}, Qt::ArrowCursor},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // No button is held here, so the move is built by hand and sent directly to the splitter,
        // which handles it before the cursor is read.
        QMouseEvent move(QEvent::MouseMove, QPointF(c.pt), splitter.mapToGlobal(QPointF(c.pt)),
                         Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(&splitter, &move);
        EXPECT_EQ(splitter.cursor().shape(), c.shape);
    }
}

// With the zoom column at 100 the source pane covers x 1 to 993 and y 1 to 296, so its border lies
// at 0 and 994 across and at 0 and 297 down. Top and left use the dark colour, right and bottom
// the light one, which gives the sunken look. The sampled points are all outside the child views,
// so the splitter's own painting is what gets compared.
TEST_F(SplitterTest, PanesHaveSunkenBordersAndHiddenPanesNone)
{
    CQuadSplitter& splitter = Make(true, 100, 50);
    const QImage image = splitter.grab().toImage();
    const QRgb rgbShadow = splitter.palette().color(QPalette::Dark).rgb();
    const QRgb rgbHighlight = splitter.palette().color(QPalette::Light).rgb();
    const QRgb rgbFace = splitter.palette().color(QPalette::Button).rgb();
    // If the palette gave these roles equal colours, the pixel checks couldn't tell a border from
    // its opposite or from the bar, so the test stops here instead of passing without meaning.
    ASSERT_NE(rgbShadow, rgbHighlight);
    ASSERT_NE(rgbFace, rgbShadow);
    struct Case {
        const char* name;
        QPoint pt;
        QRgb rgb;
    } cases[] = {
        {"source top", {100, 0}, rgbShadow},
        {"source left", {0, 100}, rgbShadow},
        {"source right", {994, 100}, rgbHighlight},
        {"source bottom", {100, 297}, rgbHighlight},
        {"compressed top", {100, 301}, rgbShadow},
        {"bar face", {100, 299}, rgbFace},
        {"hidden zoom column draws no border", {996, 100}, rgbFace},
    };
    for (const Case& c : cases)
        EXPECT_EQ(image.pixel(c.pt), c.rgb) << c.name;
}

}  // namespace
