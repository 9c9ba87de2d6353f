/*
 * Sends mouse, wheel, key and menu events to a pair of linked picture views and checks what they
 * do to scrolling, reduction and the zoom centre. Requests that leave the views end up in a fake
 * frame, whose lists and flags the tests read back. Two units are in play: scroll positions count
 * reduced pixels, while the zoom centre and a record's m_ptScroll count full-size pixels, so
 * expected values are often multiplied by the reduction. ScrollToPosition moves one view and
 * SyncPartnerScroll carries that to the other; drags and scroll bars move both by themselves.
 */
#include "views/view_fakes.h"
#include "views/view_cursors.h"
#include "resources/command_ids.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <bit>
#include <QContextMenuEvent>
#include <QCursor>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>

namespace {

// GoogleTest builds a new fixture for each test, so the lists in the fake frame start without
// entries from an earlier test.
class SourceViewTest : public ::testing::Test {
protected:
    // Large enough to scroll in both views at every reduction.
    ImageEntry* OpenLarge() { return m_w.Open(MakePattern(2400, 1800)); }
    void SetReduction(int nReduction)
    {
        // The reduction has to be a power of two and the command ids consecutive: 1, 2, 4 and 8
        // have 0, 1, 2 and 3 trailing zero bits, which are the offsets from ID_VIEW_REDUCE_1.
        const UINT nId = ID_VIEW_REDUCE_1 + UINT(std::countr_zero(unsigned(nReduction)));
        // A failed ASSERT leaves only this helper; the calling test carries on with the old
        // reduction.
        ASSERT_TRUE(m_w.m_doc.OnCommand(nId));
    }
    static QWidget* Client(CVellumineView* pView) { return pView->viewport(); }
    // The whole sequence a double click delivers.
    static void DoubleClick(QWidget* pTarget, Qt::MouseButton button, const QPoint& pt)
    {
        QTest::mouseClick(pTarget, button, {}, pt);
        QTest::mouseDClick(pTarget, button, {}, pt);
        QTest::mouseRelease(pTarget, button, {}, pt);
    }
    // Sent straight to the view, as the platform delivers a wheel turn.
    static void Wheel(QWidget* pTarget, int nDelta, Qt::KeyboardModifiers mods)
    {
        const QPointF pt(10, 10);
        // The turn is given as an angle only, with an empty pixel delta; 120 is one notch of an
        // ordinary wheel.
        QWheelEvent event(pt, pTarget->mapToGlobal(pt), QPoint(), QPoint(0, nDelta), Qt::NoButton, mods,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(pTarget, &event);
    }

    CViewWindow m_w;
    // Refers into m_w, so it has to be declared after it.
    CFakeViewFrame& m_frame = m_w.m_frame;
};

TEST_F(SourceViewTest, ShowingARecordSetsSizesAndReadout)
{
    OpenLarge();
    SetReduction(4);
    for (CVellumineView* pView : std::initializer_list<CVellumineView*>{m_w.m_pSource, m_w.m_pCompressed}) {
        EXPECT_EQ(pView->GetReduction(), 4);
        // 2400 x 1800 divided by 4.
        EXPECT_EQ(pView->GetScrollSize(), QSize(600, 450));
        // Page a tenth of the size, line a tenth of the page.
        QScrollBar* pBar = pView->verticalScrollBar();
        EXPECT_EQ(pBar->maximum(), 450 - pView->viewport()->height());
        EXPECT_EQ(pBar->singleStep(), 4);
        pBar->setValue(0);
        pBar->triggerAction(QAbstractSlider::SliderPageStepAdd);
        EXPECT_EQ(pBar->value(), 45);
    }
    // back() on an empty vector is undefined, hence the ASSERT before it.
    ASSERT_FALSE(m_frame.m_readouts.empty());
    EXPECT_EQ(m_frame.m_readouts.back(), 4);

    // With no record left the views must fall back to reduction 1 and not keep the 4 set above.
    m_w.m_doc.CloseAll();
    EXPECT_EQ(m_w.m_pSource->GetScrollSize(), QSize(0, 0));
    EXPECT_EQ(m_w.m_pSource->GetReduction(), 1);
}

TEST_F(SourceViewTest, LeavingStoresTheFullSizePositionAndReturningRestoresIt)
{
    ImageEntry* pFirst = OpenLarge();
    SetReduction(2);
    m_w.m_pSource->ScrollToPosition({30, 40});
    m_w.m_pSource->SyncPartnerScroll();
    // Opening a second picture makes it current, which is what makes the views leave the first
    // one.
    ImageEntry* pSecond = m_w.Open(MakePattern(300, 200));
    // (30, 40) at reduction 2 is (60, 80) at full size; coming back divides by 2 again.
    EXPECT_EQ(pFirst->m_ptScroll, QPoint(60, 80));
    EXPECT_EQ(m_w.m_pSource->GetScrollPosition(), QPoint(0, 0));
    EXPECT_EQ(pSecond->m_nReduction, 1);

    m_w.m_doc.SetCurrent(0);
    EXPECT_EQ(m_w.m_pSource->GetScrollPosition(), QPoint(30, 40));
    EXPECT_EQ(m_w.m_pCompressed->GetScrollPosition(), QPoint(30, 40));
}

TEST_F(SourceViewTest, ReturningToTheEndOfTheRangeShowsTheSamePlace)
{
    OpenLarge();
    QScrollBar* pH = m_w.m_pSource->horizontalScrollBar();
    QScrollBar* pV = m_w.m_pSource->verticalScrollBar();
    const QPoint ptEnd(pH->maximum(), pV->maximum());
    ASSERT_GT(ptEnd.x(), 0);
    m_w.m_pSource->ScrollToPosition(ptEnd);
    m_w.m_pSource->SyncPartnerScroll();
    // A picture that fits: the scroll bars go away.
    m_w.Open(MakePattern(40, 30));
    // Lets the layout hide the bars. The viewport is larger without them, so a range computed now
    // ends before ptEnd, and a position restored against it would be cut short.
    QApplication::processEvents();
    ASSERT_FALSE(pH->isVisible());

    // At reduction 1 the stored full-size position equals the scroll position.
    EXPECT_EQ(m_w.m_doc.GetEntry(0)->m_ptScroll, ptEnd);
    m_w.m_doc.SetCurrent(0);
    EXPECT_EQ(m_w.m_pSource->GetScrollPosition(), ptEnd);
    QApplication::processEvents();  // the bars are laid out again
    // Checked again after the layout, because a late change of range could still move the view.
    EXPECT_EQ(m_w.m_pSource->GetScrollPosition(), ptEnd);
    EXPECT_EQ(QPoint(pH->maximum(), pV->maximum()), ptEnd);
}

TEST_F(SourceViewTest, ChangingTheReductionKeepsThePlaceInThePicture)
{
    ImageEntry* pEntry = OpenLarge();
    SetReduction(2);
    m_w.m_pSource->ScrollToPosition({300, 200});
    m_w.m_pSource->SyncPartnerScroll();
    SetReduction(4);
    // (300, 200) at reduction 2 is (600, 400) at full size, and that divided by 4 is (150, 100).
    EXPECT_EQ(m_w.m_pSource->GetScrollPosition(), QPoint(150, 100));
    EXPECT_EQ(m_w.m_pCompressed->GetScrollPosition(), QPoint(150, 100));
    EXPECT_EQ(pEntry->m_ptScroll, QPoint(600, 400));
}

TEST_F(SourceViewTest, PointingMovesTheCentreAtEveryReduction)
{
    OpenLarge();
    for (CVellumineView* pView : std::initializer_list<CVellumineView*>{m_w.m_pSource, m_w.m_pCompressed}) {
        for (int nReduction : {1, 2, 4, 8}) {
            SCOPED_TRACE(nReduction);
            SetReduction(nReduction);
            // A scroll offset that is not zero shows whether it is added before the
            // multiplication.
            pView->ScrollToPosition({20, 10});
            QTest::mouseMove(Client(pView), {0, 0});  // a move needs a new position
            // Taken after the first move, so that only the second one can raise the count.
            const int nBefore = m_frame.m_nZoomInvalidations;
            QTest::mouseMove(Client(pView), {100, 50});
            // Pointer (100, 50) plus scroll (20, 10) is (120, 60); at reduction 8 the centre is
            // (960, 480).
            EXPECT_EQ(m_frame.m_ptZoomCenter, QPoint(120, 60) * nReduction);
            EXPECT_GT(m_frame.m_nZoomInvalidations, nBefore);
            EXPECT_EQ(pView->GetCursorId(), IDC_ZOOM_FOLLOW);
        }
    }
}

TEST_F(SourceViewTest, FixedCentreIgnoresPointing)
{
    OpenLarge();
    m_frame.m_bZoomFixed = true;
    // A centre that neither move below would produce, so an unwanted update shows.
    m_frame.m_ptZoomCenter = {7, 8};
    const int nBefore = m_frame.m_nZoomInvalidations;
    QTest::mouseMove(Client(m_w.m_pSource), {100, 50});
    QTest::mouseMove(Client(m_w.m_pSource), {120, 60});
    EXPECT_EQ(m_frame.m_ptZoomCenter, QPoint(7, 8));
    EXPECT_EQ(m_frame.m_nZoomInvalidations, nBefore);
    EXPECT_EQ(m_w.m_pSource->GetCursorId(), IDC_ZOOM_FIXED);
}

TEST_F(SourceViewTest, MiddleClickAndDoubleClickToggleTheFixedFlag)
{
    OpenLarge();
    SetReduction(4);
    m_w.m_pCompressed->ScrollToPosition({20, 10});
    // Pointing at (100, 50) would give (480, 240) here, so an unchanged (7, 8) proves that the
    // press did not point.
    m_frame.m_ptZoomCenter = {7, 8};
    QWidget* pClient = Client(m_w.m_pCompressed);

    QTest::mousePress(pClient, Qt::MiddleButton, {}, {100, 50});
    QTest::mouseRelease(pClient, Qt::MiddleButton, {}, {100, 50});
    EXPECT_TRUE(m_frame.m_bZoomFixed);
    EXPECT_EQ(m_frame.m_ptZoomCenter, QPoint(7, 8));  // fixing keeps the centre
    EXPECT_EQ(m_w.m_pCompressed->GetCursorId(), IDC_ZOOM_FIXED);
    // The zoom window has to repaint even though the centre stays where it was.
    EXPECT_TRUE(m_w.m_pZoom->IsUpdatePending());

    // Unfixing jumps to the pixel under the pointer at once.
    DoubleClick(pClient, Qt::LeftButton, {30, 40});
    EXPECT_FALSE(m_frame.m_bZoomFixed);
    // ((20 + 30) * 4, (10 + 40) * 4).
    EXPECT_EQ(m_frame.m_ptZoomCenter, QPoint(200, 200));
    EXPECT_EQ(m_w.m_pCompressed->GetCursorId(), IDC_ZOOM_FOLLOW);
    // A left press starts a drag, so the double click's last release must have ended it.
    EXPECT_FALSE(m_w.m_pCompressed->IsDragging());

    // One command for the middle click and one for the whole double click; its single clicks add
    // none.
    EXPECT_EQ(m_frame.m_commands, (std::vector<UINT>{32774, 32774}));
}

TEST_F(SourceViewTest, DragScrollsOnlyTheAxesThatDoNotFitAndTheOtherViewFollows)
{
    // 150 wide fits the 220-pixel client; 1000 high does not.
    m_w.Open(MakePattern(150, 1000));
    QWidget* pClient = Client(m_w.m_pSource);
    m_frame.m_ptZoomCenter = {1, 2};
    m_w.m_pSource->ScrollToPosition({0, 30});

    QTest::mousePress(pClient, Qt::LeftButton, {}, {50, 100});
    EXPECT_TRUE(m_w.m_pSource->IsDragging());
    EXPECT_EQ(m_w.m_pSource->GetCursorId(), IDC_HAND_DRAG);
    QTest::mouseMove(pClient, {10, 40});
    // Horizontally the same sum gives 50 - 10 = 40, but the picture fits that way and x stays 0.
    EXPECT_EQ(m_w.m_pSource->GetScrollPosition(), QPoint(0, 90));  // anchor (50, 130) - (10, 40)
    EXPECT_EQ(m_w.m_pCompressed->GetScrollPosition(), QPoint(0, 90));
    // The anchor asks for 130 + 2000 = 2130, far past the end, so the position stops at the
    // maximum.
    QTest::mouseMove(pClient, {10, -2000});
    EXPECT_EQ(m_w.m_pSource->GetScrollPosition().y(), m_w.m_pSource->verticalScrollBar()->maximum());
    EXPECT_EQ(m_frame.m_ptZoomCenter, QPoint(1, 2));  // dragging does not point
    QTest::mouseRelease(pClient, Qt::LeftButton, {}, {10, -2000});
    EXPECT_FALSE(m_w.m_pSource->IsDragging());
    EXPECT_EQ(m_w.m_pSource->GetCursorId(), IDC_ZOOM_FOLLOW);
}

TEST_F(SourceViewTest, DragInTheCompressedViewMovesBothAxes)
{
    OpenLarge();
    QWidget* pClient = Client(m_w.m_pCompressed);
    QTest::mousePress(pClient, Qt::LeftButton, {}, {150, 120});
    QTest::mouseMove(pClient, {100, 100});
    QTest::mouseRelease(pClient, Qt::LeftButton, {}, {100, 100});
    // Nothing was scrolled before the press, so the result is simply (150, 120) - (100, 100).
    EXPECT_EQ(m_w.m_pCompressed->GetScrollPosition(), QPoint(50, 20));
    EXPECT_EQ(m_w.m_pSource->GetScrollPosition(), QPoint(50, 20));
}

TEST_F(SourceViewTest, ADragWhoseButtonWasLostEndsAndPointsAgain)
{
    OpenLarge();
    QWidget* pClient = Client(m_w.m_pSource);
    QTest::mousePress(pClient, Qt::LeftButton, {}, {50, 50});
    // A move without the button: the grab went elsewhere meanwhile.
    QMouseEvent move(QEvent::MouseMove, QPointF(60, 70), pClient->mapToGlobal(QPointF(60, 70)), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(pClient, &move);
    EXPECT_FALSE(m_w.m_pSource->IsDragging());
    EXPECT_EQ(m_w.m_pSource->GetScrollPosition(), QPoint(0, 0));
    // The same move that ends the drag already points, at reduction 1 and without scroll.
    EXPECT_EQ(m_frame.m_ptZoomCenter, QPoint(60, 70));
    EXPECT_EQ(m_w.m_pSource->GetCursorId(), IDC_ZOOM_FOLLOW);
    // Pairs the press above, so that no button is left held for what runs next.
    QTest::mouseRelease(pClient, Qt::LeftButton, {}, {60, 70});
}

TEST_F(SourceViewTest, ScrollBarsMoveBothViewsEitherWay)
{
    OpenLarge();
    QScrollBar* pSourceV = m_w.m_pSource->verticalScrollBar();
    QScrollBar* pCompressedH = m_w.m_pCompressed->horizontalScrollBar();

    pSourceV->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    // A line is 1800 / 10 / 10 = 18.
    EXPECT_EQ(m_w.m_pSource->GetScrollPosition(), QPoint(0, 18));
    EXPECT_EQ(m_w.m_pCompressed->GetScrollPosition(), QPoint(0, 18));

    pCompressedH->triggerAction(QAbstractSlider::SliderPageStepAdd);
    // A page across is 2400 / 10 = 240. Driving the other view's bar must keep the 18 set from the
    // source view.
    EXPECT_EQ(m_w.m_pCompressed->GetScrollPosition(), QPoint(240, 18));
    EXPECT_EQ(m_w.m_pSource->GetScrollPosition(), QPoint(240, 18));

    pCompressedH->setSliderPosition(777);  // the thumb dragged
    EXPECT_EQ(m_w.m_pSource->GetScrollPosition(), QPoint(777, 18));
    // QAbstractSlider holds the position within its range, so the extra 50 is dropped.
    pSourceV->setSliderPosition(pSourceV->maximum() + 50);
    EXPECT_EQ(m_w.m_pCompressed->GetScrollPosition(), QPoint(777, pSourceV->maximum()));
}

TEST_F(SourceViewTest, WheelStepsNeverScroll)
{
    OpenLarge();
    const Qt::KeyboardModifiers kCtrlShift = Qt::ControlModifier | Qt::ShiftModifier;
    QWidget* pClient = Client(m_w.m_pSource);
    // Away from the edge, so that scrolling in either direction would show.
    m_w.m_pSource->ScrollToPosition({5, 6});

    Wheel(pClient, 120, Qt::NoModifier);
    // Shift alone still steps the zoom; it does not turn the wheel sideways.
    Wheel(pClient, -120, Qt::ShiftModifier);
    Wheel(m_w.m_pSource->verticalScrollBar(), 120, Qt::NoModifier);  // over a scroll bar too
    EXPECT_EQ(m_frame.m_zoomSteps, (std::vector<bool>{true, false, true}));

    Wheel(pClient, 120, kCtrlShift);
    Wheel(pClient, -120, kCtrlShift);
    ASSERT_EQ(m_frame.m_cycles.size(), 2u);
    EXPECT_TRUE(m_frame.m_cycles[0].bPrevious);  // forward: the previous record
    EXPECT_FALSE(m_frame.m_cycles[1].bPrevious);
    // Cycling by wheel asks to stop at either end of the list and not to go round.
    EXPECT_FALSE(m_frame.m_cycles[0].bWrap || m_frame.m_cycles[1].bWrap);

    Wheel(pClient, 120, Qt::ControlModifier);
    Wheel(pClient, -120, Qt::ControlModifier);
    EXPECT_EQ(m_frame.m_qualitySteps, (std::vector<bool>{true, false}));

    EXPECT_EQ(m_w.m_pSource->GetScrollPosition(), QPoint(5, 6));
    // The ScrollToPosition above was not followed by SyncPartnerScroll, so the compressed view has
    // not moved; no wheel turn may move it either.
    EXPECT_EQ(m_w.m_pCompressed->GetScrollPosition(), QPoint(0, 0));
    // The turns with Ctrl added no zoom steps.
    EXPECT_EQ(m_frame.m_zoomSteps.size(), 3u);
}

TEST_F(SourceViewTest, FineWheelStepsOncePerNotch)
{
    QWidget* pClient = Client(m_w.m_pSource);
    // Turns add up until they reach 120: the third one makes the step and the last two leave 80,
    // too little for another.
    for (int i = 0; i < 5; ++i)
        Wheel(pClient, 40, Qt::NoModifier);  // 200: one notch and some
    Wheel(pClient, -40, Qt::NoModifier);      // turning back starts afresh
    EXPECT_EQ(m_frame.m_zoomSteps, (std::vector<bool>{true}));
    // Two whole notches in one event, yet a single entry is added.
    Wheel(pClient, -240, Qt::NoModifier);     // a coarse turn is still one step
    EXPECT_EQ(m_frame.m_zoomSteps, (std::vector<bool>{true, false}));
}

TEST_F(SourceViewTest, ArrowKeysMoveThePointerAndKeypadStepsTheFactor)
{
    OpenLarge();
    QWidget* pClient = Client(m_w.m_pSource);
    // Far enough from the client's edges that a move of 16 stays inside it.
    const QPoint ptStart = pClient->mapToGlobal(QPoint(100, 80));
    const struct {
        Qt::Key key;
        Qt::KeyboardModifiers mods;
        QPoint ptMove;
    } moves[] = {
        {Qt::Key_Left, Qt::NoModifier, {-1, 0}},     {Qt::Key_Right, Qt::NoModifier, {1, 0}},
        {Qt::Key_Up, Qt::NoModifier, {0, -1}},       {Qt::Key_Down, Qt::NoModifier, {0, 1}},
        {Qt::Key_Left, Qt::ShiftModifier, {-16, 0}}, {Qt::Key_Right, Qt::ShiftModifier, {16, 0}},
        {Qt::Key_Up, Qt::ShiftModifier, {0, -16}},   {Qt::Key_Down, Qt::ShiftModifier, {0, 16}},
    };
    for (const auto& m : moves) {
        SCOPED_TRACE(m.key);
        // Put back before each key, so that one move does not carry over into the next.
        QCursor::setPos(ptStart);
        QApplication::processEvents();
        QTest::keyClick(m_w.m_pSource, m.key, m.mods);
        EXPECT_EQ(QCursor::pos(), ptStart + m.ptMove);
        // The pointer was moved through QCursor, so the view learns of it only when the resulting
        // mouse event is delivered.
        QApplication::processEvents();
        // The move acts like the mouse's own: the centre follows the pointer.
        EXPECT_EQ(m_frame.m_ptZoomCenter, QPoint(100, 80) + m.ptMove);
    }
    // A plain scroll area would scroll on arrow keys.
    EXPECT_EQ(m_w.m_pSource->GetScrollPosition(), QPoint(0, 0));

    // KeypadModifier is what tells the keypad's plus and minus from the main keyboard's.
    QTest::keyClick(m_w.m_pSource, Qt::Key_Plus, Qt::KeypadModifier);
    QTest::keyClick(m_w.m_pSource, Qt::Key_Minus, Qt::KeypadModifier);
    QTest::keyClick(m_w.m_pSource, Qt::Key_Plus);  // the main keyboard's plus is another key
    QTest::keyClick(m_w.m_pSource, Qt::Key_PageDown);
    EXPECT_EQ(m_frame.m_zoomSteps, (std::vector<bool>{true, false}));
    // PageDown neither scrolls the view nor steps the zoom.
    EXPECT_EQ(m_w.m_pSource->GetScrollPosition(), QPoint(0, 0));
}

TEST_F(SourceViewTest, ContextMenuAtThePointerOrFromTheKeyboardAtTheTopLeft)
{
    QWidget* pClient = Client(m_w.m_pCompressed);
    const QPoint ptCorner = pClient->mapToGlobal(QPoint(0, 0));

    QContextMenuEvent byMouse(QContextMenuEvent::Mouse, QPoint(40, 50), pClient->mapToGlobal(QPoint(40, 50)));
    QApplication::sendEvent(pClient, &byMouse);
    // Its position (90, 90) is a decoy: a menu asked for by key must open at the client's top left
    // whatever the event says. It goes to the view itself, not to the viewport.
    QContextMenuEvent byKey(QContextMenuEvent::Keyboard, QPoint(90, 90), pClient->mapToGlobal(QPoint(90, 90)));
    QApplication::sendEvent(m_w.m_pCompressed, &byKey);
#ifndef Q_OS_WIN
    QTest::keyClick(m_w.m_pCompressed, Qt::Key_F10, Qt::ShiftModifier);
#endif

#ifndef Q_OS_WIN
    ASSERT_EQ(m_frame.m_menus.size(), 3u);  // Shift+F10 is the third
#endif
    // Stops the test before the indexing below can run past the end.
    ASSERT_GE(m_frame.m_menus.size(), 2u);
    // The compressed view asks for the same menu name as the source view would suggest.
    EXPECT_EQ(m_frame.m_menus[0].strName, QStringLiteral("SrcView"));
    EXPECT_EQ(m_frame.m_menus[0].ptGlobal, pClient->mapToGlobal(QPoint(40, 50)));
    // Covers the keyboard menus, whether one or two were recorded.
    for (size_t i = 1; i < m_frame.m_menus.size(); ++i) {
        EXPECT_EQ(m_frame.m_menus[i].strName, QStringLiteral("SrcView"));
        EXPECT_EQ(m_frame.m_menus[i].ptGlobal, ptCorner);
    }
}

}  // namespace
