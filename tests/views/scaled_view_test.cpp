// Runs once per screen scale factor (QT_SCALE_FACTOR set by the test list):
// the views lay pictures out on device pixels whatever the factor.
#include "document/image_entry.h"
#include "document/reduction_steps.h"
#include "resources/command_ids.h"
#include "resources/icons.h"
#include "support/test_support.h"
#include "views/view_cursors.h"
#include "views/view_fakes.h"
#include "views/zoom_rects.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTest>
#include <QtMath>

#include <string>

namespace {

class ScaledViewTest : public ::testing::Test {
protected:
    qreal Dpr() const { return m_w.m_pSource->viewport()->devicePixelRatioF(); }
    // What a widget shows, one image pixel per device pixel.
    static QImage Shown(QWidget* pWidget)
    {
        const QImage shown = CViewWindow::Grab(pWidget);
        EXPECT_EQ(shown.devicePixelRatio(), pWidget->devicePixelRatioF());
        return shown;
    }
    // Device pixels of the image inside nWidth x nHeight that differ from expected(x, y).
    template <typename Expected>
    static int Mismatches(const QImage& shown, int nWidth, int nHeight, Expected expected)
    {
        int nBad = 0;
        for (int y = 0; y < nHeight; ++y)
            for (int x = 0; x < nWidth; ++x)
                nBad += shown.pixel(x, y) != expected(x, y);
        return nBad;
    }

    CViewWindow m_w;
};

// Columns and rows one pixel wide, alternately black and white, with a
// mark every 10 pixels so that an offset cannot pass either.
QRgb stripe(int x, int y)
{
    if (x % 10 == 3 && y % 10 == 7)
        return qRgb(255, 0, 0);
    return (x + y) % 2 ? qRgb(255, 255, 255) : qRgb(0, 0, 0);
}

// The pane in device pixels, without scroll bars.
QSize paneOf(const CVellumineView* pView, qreal rDpr)
{
    return QSize(qFloor(pView->contentsRect().width() * rDpr), qFloor(pView->contentsRect().height() * rDpr));
}

TEST_F(ScaledViewTest, FitTakesTheLargestReductionThatShowsTheWholePicture)
{
    const QSize pane = paneOf(m_w.m_pSource, Dpr());
    const int w = pane.width(), h = pane.height();
    const struct {
        QSize size;
        int nReduction;
    } cases[] = {
        {{w, h}, 1},         {{w + 1, h}, 2},         {{w, h + 1}, 2},     {{2 * w + 1, h}, 2},
        {{2 * w + 2, h}, 3}, {{w, 3 * h + 3}, 4},     {{10 * w, 2 * h}, 10}, {{w - 1, h - 1}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.size.width()) + "x" + std::to_string(c.size.height()));
        m_w.Open(MakeFlat(c.size.width(), c.size.height(), qRgb(40, 80, 120)));
        ASSERT_TRUE(m_w.m_doc.OnCommand(ID_VIEW_REDUCE_FIT));
        for (CVellumineView* pView : {m_w.m_pSource, static_cast<CVellumineView*>(m_w.m_pCompressed)}) {
            EXPECT_EQ(pView->GetReduction(), c.nReduction);
            // Whole: nothing to scroll.
            EXPECT_EQ(pView->horizontalScrollBar()->maximum(), 0);
            EXPECT_EQ(pView->verticalScrollBar()->maximum(), 0);
        }
        m_w.m_doc.OnCommand(ID_FILE_CLOSE);
    }

    // A smaller pane takes the picture at a larger divisor, in both views; a step leaves the fit.
    ImageEntry* pEntry = m_w.Open(MakePattern(3 * w, 3 * h));
    ASSERT_TRUE(m_w.m_doc.OnCommand(ID_VIEW_REDUCE_FIT));
    EXPECT_EQ(m_w.m_pSource->GetReduction(), 3);
    m_w.m_pCompressed->resize(m_w.m_pCompressed->width() / 2, m_w.m_pCompressed->height());
    EXPECT_EQ(m_w.m_pSource->GetReduction(), FitReduction(QSize(3 * w, 3 * h), paneOf(m_w.m_pCompressed, Dpr())));
    EXPECT_GT(m_w.m_pSource->GetReduction(), 3);
    EXPECT_EQ(m_w.m_pCompressed->GetReduction(), m_w.m_pSource->GetReduction());
    ASSERT_TRUE(m_w.m_doc.OnCommand(ID_VIEW_REDUCE_LESS));
    EXPECT_FALSE(pEntry->m_bFit);
    EXPECT_EQ(m_w.m_pSource->GetReduction(), 4);
}

TEST_F(ScaledViewTest, LargePicturesOpenFittedAndSmallOnesAtX1)
{
    m_w.m_frame.m_bOpenFitted = true;
    const QSize pane = paneOf(m_w.m_pSource, Dpr());
    ImageEntry* pSmall = m_w.Open(MakePattern(pane.width(), pane.height()));
    EXPECT_FALSE(pSmall->m_bFit);
    EXPECT_EQ(m_w.m_pSource->GetReduction(), 1);
    ImageEntry* pLarge = m_w.Open(MakePattern(pane.width() * 2 + 2, pane.height()));
    EXPECT_TRUE(pLarge->m_bFit);
    EXPECT_EQ(m_w.m_pSource->GetReduction(), 3);
    // Without the option a large picture opens at x1 too.
    m_w.m_frame.m_bOpenFitted = false;
    m_w.Open(MakePattern(pane.width() * 2 + 2, pane.height()));
    EXPECT_EQ(m_w.m_pSource->GetReduction(), 1);
}

// Split, the compressed view shows the source view's pixels left of the
// divider and its own right of it, at any reduction; the divider follows the
// arrow keys and a drag; the magnified view splits at the same picture column.
TEST_F(ScaledViewTest, SplitShowsTheSourceLeftOfTheDividerAndTheResultRight)
{
    ImageEntry* pEntry = m_w.Open(MakePattern(700, 500));
    ASSERT_NE(pEntry->m_pOutImage, nullptr);
    for (const UINT nReduce : {UINT(ID_VIEW_REDUCE_1), UINT(ID_VIEW_REDUCE_3)}) {
        SCOPED_TRACE(nReduce);
        ASSERT_TRUE(m_w.m_doc.OnCommand(nReduce));
        m_w.m_pSource->ScrollToPosition({31, 17});
        m_w.m_pSource->SyncPartnerScroll();
        m_w.m_frame.m_bSplit = false;
        const QImage source = Shown(m_w.m_pSource);
        const QImage result = Shown(m_w.m_pCompressed);
        ASSERT_NE(source, result);
        m_w.m_frame.m_bSplit = true;
        m_w.m_pCompressed->SetDivider(57);
        const QImage split = Shown(m_w.m_pCompressed);
        const QRegion rgnOverlay = m_w.m_pCompressed->GetOverlayRegion();
        EXPECT_TRUE(rgnOverlay.contains(QPoint(57, split.height() - 1)));  // the divider itself
        EXPECT_EQ(Mismatches(split, split.width(), split.height(), [&](int x, int y) {
                      if (rgnOverlay.contains(QPoint(x, y)))
                          return split.pixel(x, y);
                      return x < 57 ? source.pixel(x, y) : result.pixel(x, y);
                  }),
                  0);
        EXPECT_EQ(m_w.m_pCompressed->GetSplitColumn(), (57 + m_w.m_pSource->GetScrollPosition().x()) *
                                                           m_w.m_pSource->GetReduction());
    }

    // The arrow keys and a drag move it, in device pixels.
    m_w.m_pCompressed->setFocus();
    QTest::keyClick(m_w.m_pCompressed, Qt::Key_Right);
    EXPECT_EQ(m_w.m_pCompressed->GetDivider(), 58);
    QTest::keyClick(m_w.m_pCompressed, Qt::Key_Left, Qt::ShiftModifier);
    EXPECT_EQ(m_w.m_pCompressed->GetDivider(), 42);
    QWidget* pViewport = m_w.m_pCompressed->viewport();
    const QPointF ptGrip(42 / Dpr() + 0.5, 30);
    QMouseEvent press(QEvent::MouseButtonPress, ptGrip, pViewport->mapToGlobal(ptGrip), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(pViewport, &press);
    const QPointF ptTo(100, 30);
    QMouseEvent move(QEvent::MouseMove, ptTo, pViewport->mapToGlobal(ptTo), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QCoreApplication::sendEvent(pViewport, &move);
    EXPECT_EQ(m_w.m_pCompressed->GetDivider(), qFloor(100 * Dpr()));
    EXPECT_EQ(m_w.m_pCompressed->GetScrollPosition(), m_w.m_pSource->GetScrollPosition());  // no hand drag

    // The magnified view: the source zoom's pixels left of the column, the result's right of it.
    ASSERT_TRUE(m_w.m_doc.OnCommand(ID_VIEW_REDUCE_1));
    m_w.m_pCompressed->ScrollToPosition({0, 0});
    m_w.m_pCompressed->SetDivider(120);
    m_w.m_frame.m_nZoomFactor = 3;
    m_w.m_frame.m_ptZoomCenter = {120, 150};
    const QImage zoomSource = Shown(m_w.m_pZoom);
    m_w.m_frame.m_bSplit = false;
    const QImage zoomResult = Shown(m_w.m_pCompressedZoom);
    m_w.m_frame.m_bSplit = true;
    const QImage zoomSplit = Shown(m_w.m_pCompressedZoom);
    QRect rcDest(QPoint(0, 0), zoomSplit.size());
    QRect rcSrc;
    ComputeZoomRects(rcDest, rcSrc, 700, 500, 3, {120, 150});
    const int xSplit = (120 - rcSrc.left()) * 3;
    ASSERT_GT(xSplit, 0);
    ASSERT_LT(xSplit, zoomSplit.width());
    // Below the label at the top.
    const int nTop = zoomSplit.height() / 2;
    EXPECT_EQ(Mismatches(zoomSplit, zoomSplit.width(), zoomSplit.height(), [&](int x, int y) {
                  if (y < nTop)
                      return zoomSplit.pixel(x, y);
                  return x < xSplit ? zoomSource.pixel(x, y) : zoomResult.pixel(x, y);
              }),
              0);
}

// Space held shows the source in the compressed view and its magnified view;
// released, the result again.
TEST_F(ScaledViewTest, FlipShowsTheSourceWhileSpaceIsHeld)
{
    m_w.Open(MakePattern(700, 500));
    m_w.m_frame.m_nZoomFactor = 4;
    m_w.m_frame.m_ptZoomCenter = {300, 200};
    const QImage source = Shown(m_w.m_pSource);
    const QImage zoomSource = Shown(m_w.m_pZoom);
    const QImage result = Shown(m_w.m_pCompressed);
    const QImage zoomResult = Shown(m_w.m_pCompressedZoom);
    ASSERT_NE(source, result);
    m_w.m_pSource->setFocus();
    QTest::keyPress(m_w.m_pSource, Qt::Key_Space);
    ASSERT_TRUE(m_w.m_frame.m_bFlipped);
    const QImage flipped = Shown(m_w.m_pCompressed);
    const QRegion rgnLabel = m_w.m_pCompressed->GetOverlayRegion();
    EXPECT_FALSE(rgnLabel.isEmpty());
    EXPECT_EQ(Mismatches(flipped, flipped.width(), flipped.height(), [&](int x, int y) {
                  return rgnLabel.contains(QPoint(x, y)) ? flipped.pixel(x, y) : source.pixel(x, y);
              }),
              0);
    const QImage zoomFlipped = Shown(m_w.m_pCompressedZoom);
    EXPECT_EQ(zoomFlipped.copy(0, zoomFlipped.height() / 2, zoomFlipped.width(), zoomFlipped.height() / 2),
              zoomSource.copy(0, zoomSource.height() / 2, zoomSource.width(), zoomSource.height() / 2));
    QTest::keyRelease(m_w.m_pSource, Qt::Key_Space);
    EXPECT_FALSE(m_w.m_frame.m_bFlipped);
    EXPECT_EQ(Shown(m_w.m_pCompressed), result);
    EXPECT_EQ(Shown(m_w.m_pCompressedZoom), zoomResult);
}

// The source view outlines exactly the shown pixels that hold the zoom
// views' pixels: white on them, black just outside, at any reduction.
TEST_F(ScaledViewTest, OutlineIsTheZoomViewsSourceRectangle)
{
    ImageEntry* pEntry = m_w.Open(MakeFlat(900, 700, qRgb(128, 128, 128)));
    (void)pEntry;
    m_w.m_frame.m_bOutline = true;
    m_w.m_frame.m_nZoomFactor = 4;
    for (const UINT nReduce : {UINT(ID_VIEW_REDUCE_1), UINT(ID_VIEW_REDUCE_3), UINT(ID_VIEW_REDUCE_8)}) {
        SCOPED_TRACE(nReduce);
        ASSERT_TRUE(m_w.m_doc.OnCommand(nReduce));
        m_w.m_pSource->ScrollToPosition({10, 5});
        const QPoint ptScroll = m_w.m_pSource->GetScrollPosition();
        const int n = m_w.m_pSource->GetReduction();
        // The pointer over the view sets the centre, as it moves.
        const QPointF ptAt(60.5, 50.25);
        QMouseEvent move(QEvent::MouseMove, ptAt, m_w.m_pSource->viewport()->mapToGlobal(ptAt), Qt::NoButton,
                         Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(m_w.m_pSource->viewport(), &move);
        const QRect rcZoom = m_w.m_pZoom->GetSourceRect();
        ASSERT_FALSE(rcZoom.isEmpty());
        const QImage shown = Shown(m_w.m_pSource);
        const QRect rcOutline = m_w.m_pSource->GetOutlineRect();
        // The outline's pixels, translated back to the picture, hold the zoom's first and last pixels.
        EXPECT_EQ((rcOutline.left() + ptScroll.x()) * n, rcZoom.left() / n * n);
        EXPECT_EQ((rcOutline.top() + ptScroll.y()) * n, rcZoom.top() / n * n);
        EXPECT_EQ(rcOutline.right() + ptScroll.x(), rcZoom.right() / n);
        EXPECT_EQ(rcOutline.bottom() + ptScroll.y(), rcZoom.bottom() / n);
        // Drawn there: white on the rectangle's edge, black around it, the picture inside.
        EXPECT_EQ(shown.pixel(rcOutline.topLeft()), qRgb(255, 255, 255));
        EXPECT_EQ(shown.pixel(rcOutline.bottomRight()), qRgb(255, 255, 255));
        EXPECT_EQ(shown.pixel(rcOutline.topLeft() - QPoint(1, 1)), qRgb(0, 0, 0));
        EXPECT_EQ(shown.pixel(rcOutline.bottomRight() + QPoint(1, 1)), qRgb(0, 0, 0));
        EXPECT_EQ(shown.pixel(rcOutline.topLeft() + QPoint(1, 1)), qRgb(128, 128, 128));
    }
    // Turned off: nothing drawn.
    m_w.m_frame.m_bOutline = false;
    const QImage plain = Shown(m_w.m_pSource);
    EXPECT_TRUE(m_w.m_pSource->GetOutlineRect().isEmpty());
    EXPECT_EQ(plain.pixel(plain.width() / 4, plain.height() / 4), qRgb(128, 128, 128));
}

TEST_F(ScaledViewTest, OnePicturePixelIsOneDevicePixelAtX1)
{
    // A test list that loses the variable would run every factor at 1.
    ASSERT_TRUE(qEnvironmentVariableIsSet("QT_SCALE_FACTOR")) << "run through ctest, which sets the factor";
    const std::string strScale = qEnvironmentVariable("QT_SCALE_FACTOR", "1").toStdString();
    SCOPED_TRACE("scale " + strScale);
    ASSERT_EQ(Dpr(), qEnvironmentVariable("QT_SCALE_FACTOR", "1").toDouble());
    ImageEntry* pEntry = m_w.Open(MakePicture24(700, 500, stripe));
    const CDib& src = *pEntry->m_pSrcImage;
    m_w.m_pSource->ScrollToPosition({131, 77});
    m_w.m_pSource->SyncPartnerScroll();
    const QPoint ptScroll = m_w.m_pSource->GetScrollPosition();
    ASSERT_EQ(ptScroll, QPoint(131, 77));

    // The scroll range counts device pixels.
    const QSize sizeClient = m_w.m_pSource->GetClientSize();
    EXPECT_EQ(sizeClient, QSize(qFloor(m_w.m_pSource->viewport()->width() * Dpr()),
                                qFloor(m_w.m_pSource->viewport()->height() * Dpr())));
    EXPECT_EQ(m_w.m_pSource->horizontalScrollBar()->maximum(), 700 - sizeClient.width());
    EXPECT_EQ(m_w.m_pSource->verticalScrollBar()->maximum(), 500 - sizeClient.height());

    const QImage shown = Shown(m_w.m_pSource);
    EXPECT_EQ(Mismatches(shown, sizeClient.width(), sizeClient.height(),
                         [&](int x, int y) { return PixelOf(src, x + ptScroll.x(), y + ptScroll.y()); }),
              0);
    // The compressed view scrolls with it and shows the decoded picture the same way.
    ASSERT_EQ(m_w.m_pCompressed->GetScrollPosition(), ptScroll);
    const CDib& out = *pEntry->m_pOutImage;
    EXPECT_EQ(Mismatches(Shown(m_w.m_pCompressed), sizeClient.width(), sizeClient.height(),
                         [&](int x, int y) { return PixelOf(out, x + ptScroll.x(), y + ptScroll.y()); }),
              0);

    // At 1/2 each device pixel is the average of a 2 x 2 block.
    ASSERT_TRUE(m_w.m_doc.OnCommand(ID_VIEW_REDUCE_2));
    EXPECT_EQ(m_w.m_pSource->GetScrollSize(), QSize(350, 250));
    const QImage reduced = Shown(m_w.m_pSource);
    const QPoint ptHalf = m_w.m_pSource->GetScrollPosition();
    const QSize sizeReduced = sizeClient.boundedTo(QSize(350, 250) - QSize(ptHalf.x(), ptHalf.y()));
    EXPECT_EQ(Mismatches(reduced, sizeReduced.width(), sizeReduced.height(), [&](int x, int y) {
                  const int sx = 2 * (x + ptHalf.x());
                  const int sy = 2 * (y + ptHalf.y());
                  int r = 0;
                  for (int dy = 0; dy < 2; ++dy)
                      for (int dx = 0; dx < 2; ++dx)
                          r += qRed(PixelOf(src, sx + dx, sy + dy));
                  const QRgb got = reduced.pixel(x, y);
                  return std::abs(qRed(got) - r / 4) <= 2 ? got : qRgb(1, 2, 3);
              }),
              0);
}

TEST_F(ScaledViewTest, PointingNamesTheDevicePixelUnderThePointer)
{
    m_w.Open(MakePicture24(700, 500, stripe));
    m_w.m_pSource->ScrollToPosition({40, 30});
    QWidget* pViewport = m_w.m_pSource->viewport();
    // Pointer positions in the viewport's own units, as a scaled screen
    // reports them: between its units too.
    for (const QPointF& pt : {QPointF(0, 0), QPointF(1, 1), QPointF(57.5, 33.25), QPointF(101.75, 99.5)}) {
        QMouseEvent move(QEvent::MouseMove, pt, pViewport->mapToGlobal(pt), Qt::NoButton, Qt::NoButton,
                         Qt::NoModifier);
        QCoreApplication::sendEvent(pViewport, &move);
        const QPoint ptDevice(qFloor(pt.x() * Dpr()), qFloor(pt.y() * Dpr()));
        EXPECT_EQ(m_w.m_frame.GetZoomCenter(), ptDevice + QPoint(40, 30)) << pt.x() << "," << pt.y();
    }
}

TEST_F(ScaledViewTest, ZoomBlocksAreFactorByFactorDevicePixels)
{
    ImageEntry* pEntry = m_w.Open(MakePattern(600, 400));
    const CDib& src = *pEntry->m_pSrcImage;
    for (int nFactor : {1, 2, 3, 7, 8, 16}) {
        SCOPED_TRACE(nFactor);
        m_w.m_frame.m_nZoomFactor = nFactor;
        m_w.m_frame.m_ptZoomCenter = {301, 177};
        const QImage shown = Shown(m_w.m_pZoom);
        QRect rcDest(0, 0, qCeil(m_w.m_pZoom->width() * Dpr()), qCeil(m_w.m_pZoom->height() * Dpr()));
        QRect rcSrc;
        ComputeZoomRects(rcDest, rcSrc, src.GetWidth(), src.GetHeight(), nFactor, {301, 177});
        EXPECT_EQ(Mismatches(shown, shown.width(), shown.height(), [&](int x, int y) {
                      return PixelOf(src, rcSrc.left() + (x - rcDest.left()) / nFactor,
                                     rcSrc.top() + (y - rcDest.top()) / nFactor);
                  }),
                  0);
    }
}

}  // namespace

namespace {

// The parts a job makes first are painted over the old output (or nothing)
// exactly as the whole result is painted there afterwards: at x1 and x1/2,
// in the compressed view and its zoom view, the two as separate parts.
TEST_F(ScaledViewTest, PartsMadeFirstArePaintedAsTheWholeResultIs)
{
    QImage partView, partZoom;
    int nShown = 0;
    m_w.m_frame.m_regionShown = [&] {
        partView = CViewWindow::Grab(m_w.m_pCompressed);
        partZoom = CViewWindow::Grab(m_w.m_pCompressedZoom);
        ++nShown;
    };
    const auto zoomRect = [&](const QSize& size) {
        // Device pixels, as the views paint them.
        QRect rcDest(0, 0, qCeil(m_w.m_pCompressedZoom->width() * Dpr()), qCeil(m_w.m_pCompressedZoom->height() * Dpr()));
        QRect rcSrc;
        ComputeZoomRects(rcDest, rcSrc, size.width(), size.height(), m_w.m_frame.m_nZoomFactor,
                         m_w.m_frame.m_ptZoomCenter);
        return rcSrc;
    };
    const auto expectWholeAsParts = [&] {
        ASSERT_EQ(nShown, 1);
        nShown = 0;
        m_w.m_pCompressed->Invalidate(true);
        m_w.m_pCompressedZoom->Invalidate(true);
        EXPECT_EQ(partView, CViewWindow::Grab(m_w.m_pCompressed));
        EXPECT_EQ(partZoom, CViewWindow::Grab(m_w.m_pCompressedZoom));
    };

    // A first job: nothing beneath the parts.
    const QSize size(1400, 1000);
    m_w.m_frame.m_ptZoomCenter = {1250, 900};
    m_w.m_frame.m_shownRegions = {QRect(QPoint(0, 0), m_w.m_pCompressed->GetClientSize()), zoomRect(size)};
    m_w.Open(MakePattern(size.width(), size.height()));
    expectWholeAsParts();

    const struct {
        int nReduction;
        QPoint ptScroll, ptZoomCenter;
    } cases[] = {
        {1, {37, 50}, {1250, 900}},
        {2, {37, 50}, {1250, 900}},
        {2, {5000, 5000}, {150, 100}},  // the view at the picture's far corner
    };
    int nQuality = 30;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.nReduction);
        ASSERT_TRUE(m_w.m_doc.OnCommand(ID_VIEW_REDUCE_1 + UINT(c.nReduction / 2)));
        m_w.m_pCompressed->ScrollToPosition(c.ptScroll);
        m_w.m_frame.m_ptZoomCenter = c.ptZoomCenter;
        const QRect rcView(m_w.m_pCompressed->GetScrollPosition() * c.nReduction,
                           m_w.m_pCompressed->GetClientSize() * c.nReduction);
        m_w.m_frame.m_shownRegions = {rcView, zoomRect(size)};
        ASSERT_FALSE(rcView.intersects(m_w.m_frame.m_shownRegions[1]));
        ASSERT_EQ(m_w.m_doc.StartCompression(JpegParams{nQuality += 15, 2, 2, 0, 0}, true), 1);
        ASSERT_TRUE(WaitForJobs(m_w.m_doc));
        expectWholeAsParts();
    }

    // Odd sides at 1/2: the whole picture is not stretched by exactly half,
    // so the view keeps the old output until the whole result is there.
    m_w.Open(MakePattern(1401, 1001));
    ASSERT_TRUE(m_w.m_doc.OnCommand(ID_VIEW_REDUCE_1 + 1));
    const QImage old = CViewWindow::Grab(m_w.m_pCompressed);
    m_w.m_frame.m_shownRegions = {QRect(0, 0, 1401, 1001)};
    nShown = 0;
    ASSERT_EQ(m_w.m_doc.StartCompression(JpegParams{90, 2, 2, 0, 0}, true), 1);
    ASSERT_TRUE(WaitForJobs(m_w.m_doc));
    EXPECT_EQ(nShown, 1);
    EXPECT_EQ(partView, old);
}

TEST(ScaledPictures, ToolbarTabAndCursorPicturesAreDrawnForTheScale)
{
    const qreal rScale = qGuiApp->devicePixelRatio();
    ASSERT_EQ(rScale, qEnvironmentVariable("QT_SCALE_FACTOR", "1").toDouble());
    for (const UINT nId : {UINT(IDB_TOOLBAR_256), UINT(IDB_TAB_ICONS)}) {
        SCOPED_TRACE(nId);
        const QList<QIcon> icons = LoadIconStrip(nId);
        ASSERT_FALSE(icons.isEmpty());
        const QPixmap picture = icons.first().pixmap(QSize(16, 16), rScale);
        EXPECT_EQ(picture.devicePixelRatio(), rScale);
        EXPECT_EQ(picture.size(), QSize(qRound(16 * rScale), qRound(16 * rScale)));
        // Drawn at that size: the same as the strip drawn for the scale.
        const QImage drawn = LoadBitmapResource(nId, rScale).copy(0, 0, picture.width(), picture.height());
        EXPECT_EQ(picture.toImage().convertToFormat(QImage::Format_ARGB32),
                  drawn.convertToFormat(QImage::Format_ARGB32));
    }
    const QPixmap cursor = LoadViewCursor(IDC_HAND_DRAG).pixmap();
    EXPECT_EQ(cursor.devicePixelRatio(), rScale);
    EXPECT_EQ(cursor.width(), qCeil(32 * rScale));
}

}  // namespace
