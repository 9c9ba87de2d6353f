/*
 * Builds a large synthetic picture, puts it into a document with a stub frame and times how the
 * views paint into offscreen images. The first cases compare the source and zoom views with a
 * plain blit; the later ones compare the difference and heat views with the ordinary compressed
 * view. All views share one document, so a reduction command sent to it sets up the next case,
 * while each display mode comes from the frame a view was given.
 */
#include "view_bench.h"

#include "photo.h"

#include "document/image_entry.h"
#include "document/vellumine_doc.h"
#include "image/dib.h"
#include "metrics/butteraugli_map.h"
#include "views/compressed_view.h"
#include "views/vellumine_view.h"
#include "views/view_frame.h"
#include "views/zoom_view.h"
#include "resources/command_ids.h"

#include <QCoreApplication>
#include <QImage>
#include <QPainter>
#include <QScrollBar>
#include <QThread>

#include <cstdio>
#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

namespace {

constexpr int kPhotoWidth = 8660;  // 50 megapixels, 3:2
constexpr int kPhotoHeight = 5773;
constexpr QSize kViewSize(1920, 1080);
constexpr QSize kZoomSize(400, 300);
constexpr int kZoomFactor = 8;
constexpr int kZoomFrames = 20;

// Just enough of a main frame for one record and two views.
class CBenchFrame : public CDocFrame, public CViewFrame {
public:
    int AddFileTab(ImageEntry*) override { return 0; }
    int RemoveFileTab(int) override { return -1; }
    void SelectFileTab(int) override {}
    void ShowEntryStatus(ImageEntry*, bool) override {}
    bool IsZoomFixed() const override { return false; }
    void SetZoomFixed(bool) override {}
    QPoint GetZoomCenter() const override { return m_ptCenter; }
    void SetZoomCenter(const QPoint& pt) override { m_ptCenter = pt; }
    CNotifyReceiver* GetNotifyReceiver() override { return nullptr; }
    void NoteClipboardCopy(const CDib*) override {}
    JpegParams GetCurrentParams() const override { return {}; }

    int GetZoomFactor() const override { return kZoomFactor; }
    void StepZoomFactor(bool) override {}
    void InvalidateZoomViews() override {}
    void UpdateZoomReadout(int) override {}
    void CycleFileTab(bool, bool) override {}
    void StepQuality(bool) override {}
    CVellumineView* GetCounterpartView(const CVellumineView*) const override { return nullptr; }
    CZoomView* GetCounterpartZoomView(const CZoomView*) const override { return nullptr; }
    void SendCommand(UINT) override {}
    void ShowContextMenu(const QString&, const QPoint&) override {}
    void FocusSourceView() override {}
    QWidget* GetFocusView() const override { return nullptr; }
    DiffView GetDiffView() const override { return m_diffView; }

    // The bench writes this directly between frames; the zoom view gets it through GetZoomCenter.
    QPoint m_ptCenter;
    // Fixed per frame, so views of one document can show the result, its difference and the heat
    // map side by side.
    DiffView m_diffView = DiffView::Off;
};

// Paints the widget through its paint event into target, as a window repaint would.
void paintInto(QWidget& widget, QImage& target)
{
    // DrawWindowBackground is left out of the flags, so the time holds only what the widget and
    // its children paint.
    widget.render(&target, QPoint(), QRegion(), QWidget::DrawChildren);
}

// A view of kViewSize inside its scroll bars, painted as on a screen.
template <class View>
void showView(View& view)
{
    view.setAttribute(Qt::WA_DontShowOnScreen);
    view.show();
    // Scroll bars and borders take room from the viewport, so the widget grows by what is lacking:
    // a viewport of 1904x1064 adds 16 each way. The new layout may change the bars again, hence up
    // to three rounds.
    for (int i = 0; i < 3 && view.viewport()->size() != kViewSize; ++i) {
        view.resize(view.size() + kViewSize - view.viewport()->size());
        QCoreApplication::processEvents();
    }
    if (view.viewport()->size() != kViewSize)
        std::fprintf(stderr, "view client %dx%d\n", view.viewport()->width(), view.viewport()->height());
}

void blit(QImage& target, const QImage& ready)
{
    QPainter dc(&target);
    dc.drawImage(0, 0, ready);
}

QImage readyImage(const QSize& size)
{
    QImage image(size, QImage::Format_RGB32);
    // A new QImage has undefined pixels; filling it also touches its memory before the timing.
    image.fill(qRgb(90, 120, 60));
    return image;
}

}  // namespace

// The cases depend on their order, as each leaves the document's reduction and the scroll
// positions to the next. Their lambdas hold references to locals, so runCase has to be done with a
// case before this function returns.
void RunViewBench(const std::function<void(const BenchCase&)>& runCase)
{
    CBenchFrame frame;
    CVellumineDoc doc;
    doc.SetFrame(&frame);
    doc.GetScores().Enable(false);  // painting alone is timed
    {
        auto pEntry = std::make_unique<ImageEntry>();
        pEntry->m_pSrcImage = std::make_unique<CDib>();
        if (!MakePhotoLike(*pEntry->m_pSrcImage, kPhotoWidth, kPhotoHeight)) {
            std::fprintf(stderr, "no memory for the 50mp picture\n");
            return;
        }
        doc.AddEntry(std::move(pEntry));
    }
    // The record's first job runs meanwhile; let it finish before timing.
    while (doc.IsAnyJobBusy()) {
        QCoreApplication::processEvents();
        QThread::msleep(5);
    }
    // Handles what was still queued when the loop saw the last job end, so it does not fall into a
    // timed run.
    QCoreApplication::processEvents();

    CVellumineView view(&doc, &frame);
    doc.SetCurrent(0);
    // The client area, inside the scroll bars, is the size that counts.
    showView(view);
    QWidget& client = *view.viewport();
    QImage target(client.size(), QImage::Format_RGB32);
    const QImage readyView = readyImage(client.size());

    BenchCase full;
    full.strLabel = "paint 50mp 1:1";
    full.strOursName = "ours";
    full.nPairs = 15;
    full.ours = [&] { paintInto(client, target); };
    full.baseline = [&] { blit(target, readyView); };
    // Keeps the whole client inside the picture: it reaches to 4920 of 8660 across and 3080 of
    // 5773 down.
    view.ScrollToPosition({3000, 2000});
    runCase(full);

    // The copied lambdas still refer to the same client and target, so only the label and the
    // document's reduction differ.
    BenchCase reduced = full;
    reduced.strLabel = "paint 50mp 1/8";
    // At this step the picture is about 1083x722, smaller than the client, so the area around it
    // is painted as well.
    doc.OnCommand(ID_VIEW_REDUCE_8);
    runCase(reduced);

    CZoomView zoom(&doc, &frame);
    zoom.setAttribute(Qt::WA_DontShowOnScreen);
    zoom.show();
    zoom.resize(kZoomSize);
    QCoreApplication::processEvents();
    QImage zoomTarget(kZoomSize, QImage::Format_RGB32);
    const QImage readyZoom = readyImage(kZoomSize);
    // The pointer wandering over a small area, as when comparing details.
    int nFrame = 0;
    BenchCase magnified;
    magnified.strLabel = "paint 50mp zoom-x8";
    magnified.strOursName = "ours";
    magnified.nPairs = 15;
    magnified.ours = [&] {
        for (int i = 0; i < kZoomFrames; ++i, ++nFrame) {
            // The centre stays within x 4000 to 4299 and y 2500 to 2699, each wrapping on its own:
            // frame 43 gives 301 % 300 = 1 and 129, so (4001, 2629).
            frame.m_ptCenter = QPoint(4000 + (nFrame * 7) % 300, 2500 + (nFrame * 3) % 200);
            zoom.InvalidateMagnifier();  // as the frame does for every move
            paintInto(zoom, zoomTarget);
        }
    };
    magnified.baseline = [&] {
        for (int i = 0; i < kZoomFrames; ++i)
            blit(zoomTarget, readyZoom);
    };
    runCase(magnified);

    // The difference against the result itself, each painted from fresh
    // tiles as on scrolling into a new place.
    CBenchFrame diffFrame;
    diffFrame.m_diffView = DiffView::Times4;
    CCompressedView result(&doc, &frame);
    CCompressedView difference(&doc, &diffFrame);
    showView(result);
    showView(difference);
    // Used for both sides of a pair, so the baseline pays for fresh tiles too and the difference
    // in time is that of the display mode.
    auto paintFresh = [&](CVellumineView& shown) {
        shown.Invalidate();
        paintInto(*shown.viewport(), target);
    };
    // The heat map from a map of the score's shape; its values do not change the work.
    CBenchFrame heatFrame;
    heatFrame.m_diffView = DiffView::HeatMap;
    CCompressedView heat(&doc, &heatFrame);
    showView(heat);
    {
        constexpr int kReach = 5, kBlockStep = 3, kBlurStep = 2;
        const int nMapW = kPhotoWidth - kReach, nMapH = kPhotoHeight - kReach;
        // Rounded up so that a partial block at the edge gets a value: 8655x5768 gives 2885x1923
        // blocks, and likewise 4328x2884 blurred cells.
        const int nBlocksX = (nMapW + kBlockStep - 1) / kBlockStep, nBlocksY = (nMapH + kBlockStep - 1) / kBlockStep;
        std::vector<float> values(size_t(nBlocksX) * size_t(nBlocksY));
        // Values run from 0 to 2.4. A row of 2885 blocks is no multiple of 97, so the pattern
        // shifts from row to row rather than forming columns.
        for (size_t i = 0; i < values.size(); ++i)
            values[i] = float(i % 97) / 40;
        const int nBlurW = (nMapW + kBlurStep - 1) / kBlurStep, nBlurH = (nMapH + kBlurStep - 1) / kBlurStep;
        auto pMap = std::make_shared<CButteraugliMap>(kPhotoWidth, kPhotoHeight, nMapW, nMapH, kBlockStep, nBlocksX,
                                                      std::move(values), kBlurStep, nBlurW, nBlurH);
        // The constructor takes only the size of the blurred part, so its rows are filled here,
        // with values from 0 to 0.6.
        for (int r = 0; r < nBlurH; ++r)
            std::fill_n(pMap->BlurRow(r), nBlurW, float(r % 13) / 20);
        // The heat view was shown before the map existed; paintFresh invalidates it before each
        // timed paint, so the timed paints start after the map is in place.
        doc.GetCurrentEntry()->m_score.pHeatMap = std::move(pMap);
    }
    // The document is still at 1/8 from the earlier case, so full size has to be set again first.
    for (const UINT nReduce : {ID_VIEW_REDUCE_1, ID_VIEW_REDUCE_8}) {
        doc.OnCommand(nReduce);
        // Scrolled after the command and all to the same place, so that the compared views cover
        // the same part of the picture.
        for (CVellumineView* pView : {&result, &difference, &heat})
            pView->ScrollToPosition({3000, 2000});
        const bool bFull = nReduce == ID_VIEW_REDUCE_1;
        BenchCase diff;
        diff.strLabel = bFull ? "paint 50mp diff" : "paint 50mp diff 1/8";
        diff.strOursName = "diff";
        diff.nPairs = 15;
        diff.ours = [&] { paintFresh(difference); };
        diff.baseline = [&] { paintFresh(result); };
        runCase(diff);
        // Keeps the baseline of the difference case, the plain compressed view, and replaces only
        // the timed side.
        BenchCase heatCase = diff;
        heatCase.strLabel = bFull ? "paint 50mp heat" : "paint 50mp heat 1/8";
        heatCase.strOursName = "heat";
        heatCase.ours = [&] { paintFresh(heat); };
        runCase(heatCase);
    }
}
