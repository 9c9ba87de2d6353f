/*
 * Exercises the two zoom views inside a CViewWindow whose frame is a fake that records commands,
 * menus and focus calls. Input goes straight to a view as synthetic Qt events, and the tests then
 * read what the frame recorded or which view has a repaint pending. The repaint tests first settle
 * outstanding paints, because a leftover pending update would hide the effect being checked.
 */
#include "views/view_fakes.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QContextMenuEvent>
#include <QPaintEvent>
#include <QTest>

namespace {

// Counts its own paints, to see when the counterpart is brought up to date.
class CCountingZoomView : public CCompressedZoomView {
public:
    using CCompressedZoomView::CCompressedZoomView;
    int m_nPaints = 0;

protected:
    void paintEvent(QPaintEvent* pEvent) override
    {
        ++m_nPaints;
        CCompressedZoomView::paintEvent(pEvent);
    }
};

class ZoomViewTest : public ::testing::Test {
protected:
    CViewWindow m_w;
    // Bound to a member of m_w, so it must stay declared after it. GoogleTest builds a new fixture
    // for each test, so recorded calls start afresh.
    CFakeViewFrame& m_frame = m_w.m_frame;
};

TEST_F(ZoomViewTest, DoubleClickAndMiddleButtonToggleWithoutMovingTheCentre)
{
    m_w.Open(MakePattern(300, 200));
    m_frame.m_ptZoomCenter = {12, 34};
    for (CZoomView* pView : std::initializer_list<CZoomView*>{m_w.m_pZoom, m_w.m_pCompressedZoom}) {
        QTest::mouseClick(pView, Qt::MiddleButton, {}, {100, 100});
        EXPECT_TRUE(m_frame.m_bZoomFixed);
        // The plain click before the double click must not toggle: the flag is on after the middle
        // button and has to be off at the end.
        QTest::mouseClick(pView, Qt::LeftButton, {}, {50, 60});
        QTest::mouseDClick(pView, Qt::LeftButton, {}, {50, 60});
        QTest::mouseRelease(pView, Qt::LeftButton, {}, {50, 60});
        EXPECT_FALSE(m_frame.m_bZoomFixed);
    }
    // Two views times two toggles gives four commands; a plain click that also sent one would
    // raise the count.
    EXPECT_EQ(m_frame.m_commands, (std::vector<UINT>(4, CViewFrame::ID_VIEW_ZOOM_FIXED)));
    EXPECT_EQ(m_frame.m_ptZoomCenter, QPoint(12, 34));
}

TEST_F(ZoomViewTest, FocusGoesBackToTheSourceView)
{
    m_w.m_pCompressed->setFocus();
    ASSERT_TRUE(m_w.m_pCompressed->hasFocus());
    QTest::mouseClick(m_w.m_pCompressedZoom, Qt::LeftButton, {}, {20, 20});
    EXPECT_EQ(m_frame.m_nFocusCalls, 1);
    EXPECT_TRUE(m_w.m_pSource->hasFocus());
    EXPECT_FALSE(m_w.m_pCompressedZoom->hasFocus());
}

TEST_F(ZoomViewTest, ContextMenuIsTheZoomMenu)
{
    QContextMenuEvent byMouse(QContextMenuEvent::Mouse, QPoint(40, 50), m_w.m_pZoom->mapToGlobal(QPoint(40, 50)));
    QApplication::sendEvent(m_w.m_pZoom, &byMouse);
    QContextMenuEvent byKey(QContextMenuEvent::Keyboard, QPoint(9, 9), m_w.m_pZoom->mapToGlobal(QPoint(9, 9)));
    // The keyboard event carries (9, 9), yet the menu is expected at the view's own origin, so
    // that position must be ignored.
    QApplication::sendEvent(m_w.m_pCompressedZoom, &byKey);
    ASSERT_EQ(m_frame.m_menus.size(), 2u);
    EXPECT_EQ(m_frame.m_menus[0].strName, QStringLiteral("ZoomView"));
    EXPECT_EQ(m_frame.m_menus[0].ptGlobal, m_w.m_pZoom->mapToGlobal(QPoint(40, 50)));
    EXPECT_EQ(m_frame.m_menus[1].strName, QStringLiteral("ZoomView"));
    EXPECT_EQ(m_frame.m_menus[1].ptGlobal, m_w.m_pCompressedZoom->mapToGlobal(QPoint(0, 0)));
}

TEST_F(ZoomViewTest, EveryHintRepaintsBothZoomViews)
{
    m_w.Open(MakePattern(300, 200));
    QApplication::processEvents();
    m_w.m_pZoom->repaint();
    m_w.m_pCompressedZoom->repaint();
    // Without this precondition the checks below could pass on an update left over from opening
    // the pattern.
    ASSERT_FALSE(m_w.m_pZoom->IsUpdatePending());
    m_w.m_doc.UpdateAllViews(0, nullptr);
    EXPECT_TRUE(m_w.m_pZoom->IsUpdatePending());
    EXPECT_TRUE(m_w.m_pCompressedZoom->IsUpdatePending());
}

TEST_F(ZoomViewTest, PaintingOneBringsTheOtherUpToDateAtOnce)
{
    // The counterpart in place of the window's compressed zoom view.
    auto* pCounting = new CCountingZoomView(&m_w.m_doc, &m_frame, m_w.m_pWindow.get());
    pCounting->setGeometry(m_w.m_pCompressedZoom->geometry());
    pCounting->show();
    // The frame has to reach the counting view through this slot, or its paints would not follow
    // those of m_pZoom.
    m_frame.m_pZoomViews[1] = pCounting;
    m_w.Open(MakePattern(300, 200));
    QApplication::processEvents();

    m_frame.InvalidateZoomViews();
    // Opening and event processing may already have painted, so only the difference counts. No
    // events are processed from here on, so the extra paint must happen within the repaint() call.
    const int nBefore = pCounting->m_nPaints;
    m_w.m_pZoom->repaint();
    EXPECT_EQ(pCounting->m_nPaints, nBefore + 1);
    EXPECT_FALSE(pCounting->IsUpdatePending());

    // Nothing pending: nothing more.
    m_w.m_pZoom->repaint();
    EXPECT_EQ(pCounting->m_nPaints, nBefore + 1);
}

}  // namespace
