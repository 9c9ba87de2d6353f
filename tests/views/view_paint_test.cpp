#include "colour/icc_fixtures.h"
#include "views/view_fakes.h"

#include "image/dib_draw.h"
#include "support/test_support.h"
#include "views/pane_labels.h"
#include "views/zoom_rects.h"
#include "metrics/butteraugli_map.h"
#include "document/image_entry.h"
#include "resources/command_ids.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <algorithm>
#include <bit>
#include <QPainter>
#include <QTest>

namespace {

class ViewPaintTest : public ::testing::Test {
protected:
    QRgb Window() const { return m_w.m_pSource->palette().color(QPalette::Base).rgb(); }
    // The picture reduced as the view reduces it, painted whole at once.
    static QImage Reduced(const CDib& dib, int nReduction)
    {
        const QSize size(dib.GetWidth() / nReduction, dib.GetHeight() / nReduction);
        QImage image(size, QImage::Format_RGB32);
        QPainter dc(&image);
        SetStretchBltMode(dc, HALFTONE);
        dib.StretchDraw(dc, QRect(QPoint(0, 0), size), QRect(0, 0, dib.GetWidth(), dib.GetHeight()));
        return image;
    }
    // Counts the pixels of a grabbed view that differ from what they should
    // show, outside what the view drew over the picture (rgnOverlay).
    template <class Expected>
    static int Mismatches(const QImage& shown, Expected expected, const QRegion& rgnOverlay = QRegion())
    {
        int nBad = 0;
        for (int y = 0; y < shown.height(); ++y)
            for (int x = 0; x < shown.width(); ++x)
                nBad += !rgnOverlay.contains(QPoint(x, y)) && shown.pixel(x, y) != expected(x, y);
        return nBad;
    }

    CViewWindow m_w;
};

TEST_F(ViewPaintTest, FullSizeShowsThePixelsUnderTheScrollPosition)
{
    ImageEntry* pEntry = m_w.Open(MakePattern(900, 700));
    const CDib& src = *pEntry->m_pSrcImage;
    // A 220 x 170 view scrolled here covers columns 37 to 256 and rows 250 to 419.
    const QPoint ptScroll(37, 250);  // the view crosses tile edges both ways
    m_w.m_pSource->ScrollToPosition(ptScroll);
    const QImage shown = CViewWindow::Grab(m_w.m_pSource);
    EXPECT_EQ(Mismatches(shown, [&](int x, int y) { return PixelOf(src, x + ptScroll.x(), y + ptScroll.y()); }), 0);

    // Painted again in place, then after scrolling: a copy kept of the view
    // serves only the place it was made for.
    for (const QPoint& ptNext : {ptScroll, ptScroll, ptScroll + QPoint(3, 5), ptScroll + QPoint(3, 5), ptScroll}) {
        // The list holds repeats, a move by (3, 5), and a return. A copy made at the old position
        // and reused after the move would be off by that amount and fail nearly everywhere.
        m_w.m_pSource->ScrollToPosition(ptNext);
        const QImage again = CViewWindow::Grab(m_w.m_pSource);
        EXPECT_EQ(Mismatches(again, [&](int x, int y) { return PixelOf(src, x + ptNext.x(), y + ptNext.y()); }), 0);
    }
}

TEST_F(ViewPaintTest, ReducedViewsAreAveragedAndTheRestIsWindowColour)
{
    ImageEntry* pEntry = m_w.Open(MakePattern(1100, 700));
    const CDib& src = *pEntry->m_pSrcImage;
    for (int nReduction : {2, 4, 8}) {
        SCOPED_TRACE(nReduction);
        // The reduction commands are consecutive, one per power of two: countr_zero turns 2, 4 and
        // 8 into offsets 1, 2 and 3.
        ASSERT_TRUE(m_w.m_doc.OnCommand(ID_VIEW_REDUCE_1 + UINT(std::countr_zero(unsigned(nReduction)))));
        const QImage reduced = Reduced(src, nReduction);
        m_w.m_pSource->ScrollToPosition({300, 90});  // clamped where the picture is small
        // The position is read back because the request may not be met. Reduced by 4 the picture
        // is 275 x 175, which leaves a 220 x 170 view at most 55 columns and 5 rows to scroll.
        const QPoint ptScroll = m_w.m_pSource->GetScrollPosition();
        const QImage shown = CViewWindow::Grab(m_w.m_pSource);
        const int nBad = Mismatches(shown, [&](int x, int y) {
            const QPoint pt(x + ptScroll.x(), y + ptScroll.y());
            // The bounds check comes first, as a picture reduced by 8 is smaller than the view and
            // the points beyond it have no pixel to read.
            return reduced.rect().contains(pt) ? reduced.pixel(pt) : Window();
        });
        EXPECT_EQ(nBad, 0);
    }
}

TEST_F(ViewPaintTest, EmptyViewsShowOnlyTheWindowColour)
{
    // No record has been opened here, so all four views paint without a picture.
    for (QWidget* pView : std::initializer_list<QWidget*>{m_w.m_pSource, m_w.m_pCompressed, m_w.m_pZoom,
                                                          m_w.m_pCompressedZoom}) {
        const QImage shown = CViewWindow::Grab(pView);
        EXPECT_EQ(Mismatches(shown, [&](int, int) { return Window(); }), 0);
    }
}

TEST_F(ViewPaintTest, CompressedViewsShowNoOtherPictureBeforeTheFirstJobEnds)
{
    m_w.Open(MakeFlat(400, 300, qRgb(255, 0, 0)));
    // Compression is lossy, so the result is tested for being roughly red and not for the exact
    // source colour.
    auto isRed = [](QRgb rgb) { return qRed(rgb) > 200 && qGreen(rgb) < 60 && qBlue(rgb) < 60; };
    EXPECT_TRUE(isRed(CViewWindow::Grab(m_w.m_pCompressed).pixel(10, 10)));
    EXPECT_TRUE(isRed(CViewWindow::Grab(m_w.m_pCompressedZoom).pixel(10, 10)));

    // A new record: its job runs, and its result reaches this thread only
    // through the event loop, which grabbing does not run.
    auto pEntry = std::make_unique<ImageEntry>();
    // Added by hand and not through Open, which would wait for the job and so skip the very state
    // tested here. The different colour makes any leftover of the red picture show up.
    pEntry->m_pSrcImage = MakeFlat(400, 300, qRgb(0, 0, 255));
    ASSERT_EQ(m_w.m_doc.AddEntry(std::move(pEntry)), 1);
    // Guards the test itself: with an output already present, the window-colour checks below would
    // be about the wrong state.
    ASSERT_EQ(m_w.m_doc.GetOutputImage(), nullptr);
    EXPECT_EQ(Mismatches(CViewWindow::Grab(m_w.m_pCompressed), [&](int, int) { return Window(); }), 0);
    EXPECT_EQ(Mismatches(CViewWindow::Grab(m_w.m_pCompressedZoom), [&](int, int) { return Window(); }), 0);
    // The source view needs no job result and shows the new picture at once.
    EXPECT_EQ(CViewWindow::Grab(m_w.m_pSource).pixel(10, 10), qRgb(0, 0, 255));
}

TEST_F(ViewPaintTest, ANewOutputNeverShowsStaleTiles)
{
    ImageEntry* pEntry = m_w.Open(MakePattern(700, 500));
    // The frame repaints the compressed views when the current record's job ends.
    m_w.m_frame.m_probe.m_onNotice = [this](const CNoticeProbe::Notice& notice) {
        // Notices for records other than the current one are ignored, because the compressed views
        // show the current record. The handler has to be in place before the second compression
        // starts.
        if (notice.wParam == 0 && notice.pEntry == m_w.m_doc.GetCurrentEntry()) {
            m_w.m_pCompressed->Invalidate(true);
            m_w.m_pCompressedZoom->Invalidate(true);
        }
    };
    // Halved, the 700 x 500 picture is 350 x 250 and still fills the compressed view, so the
    // lookup in shows needs no window-colour case.
    m_w.m_doc.OnCommand(ID_VIEW_REDUCE_1 + 1);
    m_w.m_frame.m_ptZoomCenter = {300, 200};
    // Painted three times in the same place: the later paints copy what the
    // first ones kept, and must not keep it past a change of picture.
    auto shows = [&](const CDib& out) {
        const QImage reduced = Reduced(out, 2);
        QRect rcDest = m_w.m_pCompressedZoom->rect();
        QRect rcSrc;
        // The centre and the factor 2 repeat the fake frame's state, and must change together with
        // it. They place the magnified part at column 225, row 150, so view pixel (5, 3) shows
        // picture pixel (227, 151).
        ComputeZoomRects(rcDest, rcSrc, out.GetWidth(), out.GetHeight(), 2, {300, 200});
        int nBad = 0;
        for (int i = 0; i < 3; ++i) {
            nBad += Mismatches(CViewWindow::Grab(m_w.m_pCompressed), [&](int x, int y) { return reduced.pixel(x, y); });
            nBad += Mismatches(CViewWindow::Grab(m_w.m_pCompressedZoom), [&](int x, int y) {
                return PixelOf(out, rcSrc.left() + x / 2, rcSrc.top() + y / 2);
            });
        }
        return nBad;
    };
    EXPECT_EQ(shows(*pEntry->m_pOutImage), 0);

    // A job at another quality replaces the output.
    const CDib* pOld = pEntry->m_pOutImage.get();
    ASSERT_EQ(m_w.m_doc.StartCompression(JpegParams{5, 2, 2, 0, 0}, false), 1);
    ASSERT_TRUE(WaitForJobs(m_w.m_doc));
    // Proves that the output is a different object; otherwise the next check would say nothing
    // about a replaced picture.
    ASSERT_NE(pEntry->m_pOutImage.get(), pOld);
    EXPECT_EQ(shows(*pEntry->m_pOutImage), 0);

    // Replaced before the notice arrives: the picture is another object already.
    // (Once its score is done: nothing else may take a picture a score reads.)
    ASSERT_TRUE(WaitForScores(m_w.m_doc));
    // The assignment destroys the old output, so the picture is fetched again through the record
    // afterwards. No Invalidate follows: the views have to notice the new object by themselves.
    pEntry->m_pOutImage = MakePattern(700, 500, 99);
    EXPECT_EQ(shows(*pEntry->m_pOutImage), 0);

    // Rewritten in place, the same object and pixel block: the repaint the
    // frame asks for must not reuse a single tile.
    CDib& out = *pEntry->m_pOutImage;
    // Flipping bits of the green byte changes every pixel, for instance 0x19 into 0x4C, so even
    // one reused tile counts as a mismatch. Red and blue stay as they were.
    for (int y = 0; y < out.GetHeight(); ++y)
        for (int x = 0; x < out.GetWidth(); ++x)
            out.GetPixelAddress(x, y)[1] ^= 0x55;
    // Neither the object's address nor its size has changed, so this call is what tells the views
    // that their kept tiles are out of date.
    m_w.m_pCompressed->Invalidate(true);
    m_w.m_pCompressedZoom->Invalidate(true);
    EXPECT_EQ(shows(out), 0);
}

TEST_F(ViewPaintTest, SwitchingRecordsShowsTheNewRecordEverywhere)
{
    m_w.Open(MakeFlat(400, 300, qRgb(255, 0, 0)));
    m_w.Open(MakeFlat(400, 300, qRgb(0, 255, 0)));
    // The last step goes back to a record already shown, which catches a view that holds on to the
    // picture of the record before.
    const struct {
        int nIndex;
        QRgb color;
    } steps[] = {{0, qRgb(255, 0, 0)}, {1, qRgb(0, 255, 0)}, {0, qRgb(255, 0, 0)}};
    for (const auto& step : steps) {
        SCOPED_TRACE(step.nIndex);
        m_w.m_doc.SetCurrent(step.nIndex);
        EXPECT_EQ(CViewWindow::Grab(m_w.m_pSource).pixel(50, 50), step.color);
        EXPECT_EQ(CViewWindow::Grab(m_w.m_pZoom).pixel(50, 50), step.color);
        const QRgb out = CViewWindow::Grab(m_w.m_pCompressed).pixel(50, 50);
        // The compressed view shows a lossy result and gets a tolerance of 8; the two views above
        // draw the source and must match exactly.
        EXPECT_NEAR(qRed(out), qRed(step.color), 8);
        EXPECT_NEAR(qGreen(out), qGreen(step.color), 8);
    }
}

TEST_F(ViewPaintTest, ZoomReplicatesWholePixelsAcrossTileEdges)
{
    ImageEntry* pEntry = m_w.Open(MakePattern(600, 400));
    const CDib& src = *pEntry->m_pSrcImage;
    m_w.m_frame.m_nZoomFactor = 3;
    m_w.m_frame.m_ptZoomCenter = {256, 100};
    // 300 x 200 at x3: columns 206 to 305, rows 67 to 133.
    const QImage shown = CViewWindow::Grab(m_w.m_pZoom);
    // Each picture pixel fills a 3 x 3 block. View pixel (299, 199) falls in column 206 + 99 = 305
    // and row 67 + 66 = 133; 67 rows need 201 lines, so the last block loses one.
    EXPECT_EQ(Mismatches(shown, [&](int x, int y) { return PixelOf(src, 206 + x / 3, 67 + y / 3); }), 0);
}

TEST_F(ViewPaintTest, ZoomBlocksAreExactForEveryFactorExposureAndDevice)
{
    ImageEntry* pEntry = m_w.Open(MakePattern(600, 400));
    const CDib& src = *pEntry->m_pSrcImage;
    // The cases mix cut blocks, clamped centres and partial repaints. At x7 the view needs 43 x 29
    // blocks, or 301 x 203 pixels, so one column and three rows are cut off. At x8 the exposed
    // rows 21 to 28 are one block high but touch block rows 2 and 3. At x16 the centre lies at the
    // far corner, and the part shown is pushed back to start at (581, 387).
    const struct {
        const char* pszName;
        int nFactor;
        QPoint ptCenter;
        QRect rcExposed;  // in the 300 x 200 view
        int nScale;       // device pixels per view pixel
    } cases[] = {
        {"x2 whole", 2, {301, 177}, {0, 0, 300, 200}, 1},
        {"x7 whole, blocks cut right and below", 7, {333, 211}, {0, 0, 300, 200}, 1},
        {"x4 part starting inside a block", 4, {123, 77}, {13, 9, 171, 113}, 1},
        {"x5 part starting inside a block", 5, {123, 77}, {13, 9, 171, 113}, 1},
        {"x10 whole at the picture's corner", 10, {3, 398}, {0, 0, 300, 200}, 1},
        {"x16 part one pixel wide", 16, {599, 399}, {37, 0, 1, 200}, 1},
        {"x8 part, rows one block high", 8, {250, 150}, {3, 21, 290, 8}, 1},
        {"x3 on a scaled device", 3, {101, 57}, {11, 7, 200, 150}, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszName);
        m_w.m_frame.m_nZoomFactor = c.nFactor;
        m_w.m_frame.m_ptZoomCenter = c.ptCenter;
        QRect rcDest = m_w.m_pZoom->rect();
        QRect rcSrc;
        ComputeZoomRects(rcDest, rcSrc, src.GetWidth(), src.GetHeight(), c.nFactor, c.ptCenter);
        // The magnified picture has to cover the whole view, since the expected function below has
        // no window-colour case.
        ASSERT_TRUE(rcDest.contains(m_w.m_pZoom->rect()));

        // The image is sized in device pixels while render works in view coordinates. At scale 2
        // it is 600 x 400, and device pixel (23, 15) belongs to view pixel (11, 7).
        QImage shown(m_w.m_pZoom->size() * c.nScale, QImage::Format_RGB32);
        shown.fill(Qt::black);
        shown.setDevicePixelRatio(c.nScale);
        // The offset equals the region's own corner, so the exposed part lands at its normal place
        // and needs no shift when compared.
        m_w.m_pZoom->render(&shown, c.rcExposed.topLeft(), QRegion(c.rcExposed));
        const int nBad = Mismatches(shown, [&](int x, int y) {
            const QPoint pt(x / c.nScale, y / c.nScale);
            // Returning the pixel's own value makes a point outside the exposed part count as a
            // match.
            if (!c.rcExposed.contains(pt))
                return shown.pixel(x, y);  // not painted
            return PixelOf(src, rcSrc.left() + pt.x() / c.nFactor, rcSrc.top() + pt.y() / c.nFactor);
        });
        EXPECT_EQ(nBad, 0);
    }
}

// The difference view scrolls, reduces and magnifies as the result does; its
// pixels are the amplified differences, computed here from both pictures.
TEST_F(ViewPaintTest, DifferenceViewsShowTheDifferenceAtEveryReductionAndZoom)
{
    ImageEntry* pEntry = m_w.Open(MakePattern(700, 500));
    const CDib& src = *pEntry->m_pSrcImage;
    const CDib* pOut = m_w.m_doc.GetOutputImage();
    ASSERT_NE(pOut, nullptr);
    auto differencePicture = [&](int nFactor) {
        return MakePicture24(src.GetWidth(), src.GetHeight(), [&](int x, int y) {
            const QRgb s = PixelOf(src, x, y), r = PixelOf(*pOut, x, y);
            auto channel = [&](int a, int b) { return std::min(255, std::abs(a - b) * nFactor); };
            return qRgb(channel(qRed(s), qRed(r)), channel(qGreen(s), qGreen(r)), channel(qBlue(s), qBlue(r)));
        });
    };
    for (DiffView view : {DiffView::Times1, DiffView::Times4, DiffView::Times16}) {
        SCOPED_TRACE(int(view));
        m_w.m_frame.m_diffView = view;
        const std::unique_ptr<CDib> pDiff = differencePicture(DiffFactor(view));
        for (int nReduction : {1, 2, 4, 8}) {
            SCOPED_TRACE(nReduction);
            ASSERT_TRUE(m_w.m_doc.OnCommand(ID_VIEW_REDUCE_1 + UINT(std::countr_zero(unsigned(nReduction)))));
            const QImage reduced = Reduced(*pDiff, nReduction);
            m_w.m_pCompressed->ScrollToPosition({190, 75});
            const QPoint ptScroll = m_w.m_pCompressed->GetScrollPosition();
            const QImage shown = CViewWindow::Grab(m_w.m_pCompressed);
            EXPECT_EQ(Mismatches(shown, [&](int x, int y) {
                const QPoint pt(x + ptScroll.x(), y + ptScroll.y());
                return reduced.rect().contains(pt) ? reduced.pixel(pt) : Window();
            }, m_w.m_pCompressed->GetOverlayRegion()), 0);
        }
        for (int nFactor : {1, 3, 8}) {
            SCOPED_TRACE(nFactor);
            m_w.m_frame.m_nZoomFactor = nFactor;
            m_w.m_frame.m_ptZoomCenter = {301, 177};
            QRect rcDest = m_w.m_pCompressedZoom->rect();
            QRect rcSrc;
            ComputeZoomRects(rcDest, rcSrc, src.GetWidth(), src.GetHeight(), nFactor, m_w.m_frame.m_ptZoomCenter);
            const QImage shown = CViewWindow::Grab(m_w.m_pCompressedZoom);
            EXPECT_EQ(Mismatches(shown, [&](int x, int y) {
                return PixelOf(*pDiff, rcSrc.left() + x / nFactor, rcSrc.top() + y / nFactor);
            }), 0);
        }
    }
    // Off again: the result itself, with nothing left of the difference.
    m_w.m_frame.m_diffView = DiffView::Off;
    ASSERT_TRUE(m_w.m_doc.OnCommand(ID_VIEW_REDUCE_1));
    m_w.m_pCompressed->ScrollToPosition({0, 0});
    EXPECT_EQ(Mismatches(CViewWindow::Grab(m_w.m_pCompressed), [&](int x, int y) { return PixelOf(*pOut, x, y); }), 0);
}

// A picture with a colour profile is drawn through it in every view, the
// result too; the difference stays the raw numbers.
TEST_F(ViewPaintTest, APictureWithAProfileIsDrawnConvertedButItsDifferenceIsNot)
{
    ImageEntry* pEntry = m_w.Open(MakePattern(600, 400));
    pEntry->m_colour = CColourTransform(MakeDisplayP3Profile());
    pEntry->m_outColour = pEntry->m_colour;  // as a colour job of the picture records it
    ASSERT_TRUE(pEntry->m_colour.ConvertsPixels());
    const CDib& src = *pEntry->m_pSrcImage;
    const CDib& out = *m_w.m_doc.GetOutputImage();
    const auto converted = [&](const QImage& image) {
        QImage copy = image;
        pEntry->m_colour.Apply(copy);
        return copy;
    };
    const auto whole = [](const CDib& dib) { return Reduced(dib, 1); };
    for (int nReduction : {1, 2}) {
        SCOPED_TRACE(nReduction);
        ASSERT_TRUE(m_w.m_doc.OnCommand(ID_VIEW_REDUCE_1 + UINT(std::countr_zero(unsigned(nReduction)))));
        for (CVellumineView* pView : {m_w.m_pSource, static_cast<CVellumineView*>(m_w.m_pCompressed)}) {
            const QImage expected = converted(Reduced(pView == m_w.m_pSource ? src : out, nReduction));
            pView->ScrollToPosition({0, 0});
            EXPECT_EQ(Mismatches(CViewWindow::Grab(pView), [&](int x, int y) {
                return expected.rect().contains(x, y) ? expected.pixel(x, y) : Window();
            }), 0);
        }
    }
    m_w.m_frame.m_nZoomFactor = 3;
    m_w.m_frame.m_ptZoomCenter = {301, 177};
    QRect rcDest = m_w.m_pCompressedZoom->rect();
    QRect rcSrc;
    ComputeZoomRects(rcDest, rcSrc, src.GetWidth(), src.GetHeight(), 3, m_w.m_frame.m_ptZoomCenter);
    const QImage outConverted = converted(whole(out));
    EXPECT_EQ(Mismatches(CViewWindow::Grab(m_w.m_pCompressedZoom), [&](int x, int y) {
        return outConverted.pixel(rcSrc.left() + x / 3, rcSrc.top() + y / 3);
    }), 0);
    // The difference: |source - result| itself.
    m_w.m_frame.m_diffView = DiffView::Times1;
    ASSERT_TRUE(m_w.m_doc.OnCommand(ID_VIEW_REDUCE_1));
    const QImage difference = CViewWindow::Grab(m_w.m_pCompressed);
    EXPECT_EQ(Mismatches(difference, [&](int x, int y) {
        const QRgb s = PixelOf(src, x, y), r = PixelOf(out, x, y);
        return qRgb(std::abs(qRed(s) - qRed(r)), std::abs(qGreen(s) - qGreen(r)), std::abs(qBlue(s) - qBlue(r)));
    }, m_w.m_pCompressed->GetOverlayRegion()), 0);
}

TEST_F(ViewPaintTest, ZoomOfASmallPictureFillsTheStripsBesideIt)
{
    ImageEntry* pEntry = m_w.Open(MakePattern(20, 10));
    const CDib& src = *pEntry->m_pSrcImage;
    m_w.m_frame.m_nZoomFactor = 8;
    m_w.m_frame.m_ptZoomCenter = {10, 5};
    // 20 x 10 pixels at x8 cover (0, 0, 160, 80) of the 300 x 200 view.
    const QImage shown = CViewWindow::Grab(m_w.m_pZoom);
    // The bounds test also protects the lookup: at x = 160 it would ask for column 20 of a picture
    // whose last column is 19.
    EXPECT_EQ(Mismatches(shown, [&](int x, int y) { return x < 160 && y < 80 ? PixelOf(src, x / 8, y / 8) : Window(); }),
              0);
}

}  // namespace

namespace {

// The heat map is the score's own map: each shown pixel the colour of the
// map's value, or of the mean of the full-size values it covers. Until the
// score has finished it is black and says so; the finished score brings it.
TEST_F(ViewPaintTest, HeatMapTilesAreTheScoresMap)
{
    ImageEntry* pEntry = m_w.Open(MakePattern(300, 200));
    ASSERT_TRUE(QTest::qWaitFor([&] { return pEntry->m_score.bComplete; }, 120000));
    ASSERT_NE(pEntry->m_score.pHeatMap, nullptr);
    const std::shared_ptr<const CButteraugliMap> pMap = pEntry->m_score.pHeatMap;
    m_w.m_frame.m_diffView = DiffView::HeatMap;

    pEntry->m_score.pHeatMap.reset();
    m_w.m_pCompressed->Invalidate();
    const QImage pending = CViewWindow::Grab(m_w.m_pCompressed);
    const QRegion rgnPending = m_w.m_pCompressed->GetOverlayRegion();
    EXPECT_EQ(Mismatches(pending, [](int, int) { return qRgb(0, 0, 0); }, rgnPending), 0);
    pEntry->m_score.pHeatMap = pMap;
    m_w.m_doc.UpdateAllViews(HINT_SCORED, pEntry);

    for (int nReduction : {1, 3}) {
        SCOPED_TRACE(nReduction);
        ASSERT_TRUE(m_w.m_doc.OnCommand(nReduction == 1 ? ID_VIEW_REDUCE_1 : ID_VIEW_REDUCE_3));
        m_w.m_pCompressed->ScrollToPosition({0, 0});
        const QImage shown = CViewWindow::Grab(m_w.m_pCompressed);
        const QRegion rgnOverlay = m_w.m_pCompressed->GetOverlayRegion();
        // The pending label is gone.
        EXPECT_NE(rgnOverlay, rgnPending);
        const int nShownW = 300 / nReduction, nShownH = 200 / nReduction;
        EXPECT_EQ(Mismatches(shown, [&](int x, int y) {
            if (x >= nShownW || y >= nShownH)
                return Window();
            if (nReduction == 1)
                return HeatColour(pMap->At(x, y));
            const int x0 = x * 300 / nShownW, x1 = ((x + 1) * 300 + nShownW - 1) / nShownW;
            const int y0 = y * 200 / nShownH, y1 = ((y + 1) * 200 + nShownH - 1) / nShownH;
            std::vector<float> sums(size_t(x1 - x0), 0.0f);
            for (int fy = y0; fy < y1; ++fy)
                for (int fx = x0; fx < x1; ++fx)
                    sums[size_t(fx - x0)] += pMap->At(fx, fy);
            float fSum = 0;
            for (float f : sums)
                fSum += f;
            return HeatColour(fSum / float((x1 - x0) * (y1 - y0)));
        }, rgnOverlay), 0);
    }
    // The magnified view shows the same map.
    m_w.m_frame.m_nZoomFactor = 2;
    m_w.m_frame.m_ptZoomCenter = {150, 100};
    QRect rcDest = m_w.m_pCompressedZoom->rect();
    QRect rcSrc;
    ComputeZoomRects(rcDest, rcSrc, 300, 200, 2, m_w.m_frame.m_ptZoomCenter);
    EXPECT_EQ(Mismatches(CViewWindow::Grab(m_w.m_pCompressedZoom), [&](int x, int y) {
        return HeatColour(pMap->At(rcSrc.left() + x / 2, rcSrc.top() + y / 2));
    }), 0);
}

// Each swatch of the legend is the colour of the value its label names, and
// the heat map's labels reach the distances of a low quality.
TEST(DiffLegend, SwatchesAreTheColoursOfTheirLabels)
{
    struct Case {
        DiffView view;
        QRgb (*colour)(float);
    };
    const Case kCases[] = {
        {DiffView::FalseColour, [](float f) { return FalseColour(int(f)); }},
        {DiffView::HeatMap, [](float f) { return HeatColour(f); }},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(int(c.view));
        QImage image(400, 400, QImage::Format_RGB32);
        image.fill(Qt::gray);
        QPainter dc(&image);
        const QRect rcBox = DrawDiffLegend(dc, image.rect(), c.view);
        dc.end();
        ASSERT_FALSE(rcBox.isEmpty());
        // Down the box, the first pixel of each row that is not the box's:
        // a swatch is a run of rows where that pixel keeps one colour.
        const QRgb box = image.pixel(rcBox.topLeft());
        std::vector<std::pair<QRgb, int>> runs;
        for (int y = rcBox.top(); y <= rcBox.bottom(); ++y) {
            QRgb first = box;
            for (int x = rcBox.left(); x <= rcBox.right() && first == box; ++x)
                first = image.pixel(x, y);
            if (!runs.empty() && runs.back().first == first)
                ++runs.back().second;
            else
                runs.emplace_back(first, 1);
        }
        std::vector<QRgb> want, shown;
        const std::span<const LegendStop> stops = DiffLegendStops(c.view);
        for (auto it = stops.rbegin(); it != stops.rend(); ++it)
            want.push_back(c.colour(it->fValue));
        for (const auto& [rgb, nRows] : runs)
            if (nRows >= 3 && std::find(want.begin(), want.end(), rgb) != want.end())
                shown.push_back(rgb);
        EXPECT_EQ(shown, want);
        // No two labels share a colour.
        std::sort(want.begin(), want.end());
        EXPECT_EQ(std::adjacent_find(want.begin(), want.end()), want.end());
    }
    EXPECT_GE(DiffLegendStops(DiffView::HeatMap).back().fValue, 16.0f);
    EXPECT_TRUE(DiffLegendStops(DiffView::Times4).empty());
}

}  // namespace
