// vellmn-viewshot [--reduce N] [--zoom F] [--quality Q] [--quit-after MS] [photo.jpg]
//
// The four views in the splitter over one photograph, in a window of about
// 900 x 650, for looking at them as a person would (a screenshot under a
// virtual display): borders and bars, the reduced source view, the zoom
// blocks. The compressed panes show the result of a real compression job.
// Without a photograph a synthetic one is made. Not a test: nothing is checked.
#include "photo.h"

#include "codec/jpeg_codec.h"
#include "document/image_entry.h"
#include "document/vellumine_doc.h"
#include "frame/quad_splitter.h"
#include "image/dib.h"
#include "resources/command_ids.h"
#include "views/compressed_view.h"
#include "views/compressed_zoom_view.h"
#include "views/vellumine_view.h"
#include "views/view_frame.h"
#include "views/zoom_rects.h"
#include "views/zoom_view.h"

#include <QApplication>
#include <QThread>
#include <QTimer>

#include <bit>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

// The main frame's share in the views' life: the magnifier state and the
// views found through the splitter.
class CShotFrame : public CDocFrame, public CViewFrame {
public:
    // Members with empty bodies or fixed results stand for parts of a main frame this window
    // lacks: file tabs, status readouts, menus.
    int AddFileTab(ImageEntry*) override { return -1; }
    int RemoveFileTab(int) override { return -1; }
    void SelectFileTab(int) override {}
    void ShowEntryStatus(ImageEntry*, bool) override {}
    bool IsZoomFixed() const override { return m_bFixed; }
    void SetZoomFixed(bool bFixed) override { m_bFixed = bFixed; }
    QPoint GetZoomCenter() const override { return m_ptCenter; }
    void SetZoomCenter(const QPoint& pt) override { m_ptCenter = pt; }
    CNotifyReceiver* GetNotifyReceiver() override { return nullptr; }
    void NoteClipboardCopy(const CDib*) override {}
    JpegParams GetCurrentParams() const override { return {}; }

    int GetZoomFactor() const override { return m_nFactor; }
    void StepZoomFactor(bool bUp) override
    {
        // The new factor is stored before the repaint is requested, because the views ask
        // GetZoomFactor for it.
        m_nFactor = StepZoomValue(m_nFactor, bUp);
        InvalidateZoomViews();
    }
    void InvalidateZoomViews() override
    {
        for (int n = 0; n < 2; ++n) {
            // ZoomView gives null until the splitter is set and holds a view of that type, so a
            // pane can be skipped here.
            if (auto* pView = ZoomView(n))
                pView->InvalidateMagnifier();
        }
    }
    void UpdateZoomReadout(int) override {}
    void CycleFileTab(bool, bool) override {}
    void StepQuality(bool) override {}
    CVellumineView* GetCounterpartView(const CVellumineView* pView) const override
    {
        // Pane 0 maps to pane 1, and any other view maps to pane 0.
        return MainView(pView == MainView(0) ? 1 : 0);
    }
    CZoomView* GetCounterpartZoomView(const CZoomView* pView) const override
    {
        return ZoomView(pView == ZoomView(0) ? 1 : 0);
    }
    void SendCommand(UINT nID) override
    {
        // The one command acted on; other identifiers are dropped without effect.
        if (nID == ID_VIEW_ZOOM_FIXED) {
            m_bFixed = !m_bFixed;
            InvalidateZoomViews();
        }
    }
    void ShowContextMenu(const QString&, const QPoint&) override {}
    void FocusSourceView() override
    {
        if (auto* pView = MainView(0))
            pView->setFocus(Qt::OtherFocusReason);
    }
    QWidget* GetFocusView() const override { return MainView(0); }

    CVellumineView* MainView(int n) const
    {
        // qobject_cast yields null for a pane of another type, so callers get a usable view or
        // null. Pane 0 is the source, as FocusSourceView relies on.
        return m_pSplitter ? qobject_cast<CVellumineView*>(m_pSplitter->GetMainView(n)) : nullptr;
    }
    CZoomView* ZoomView(int n) const
    {
        return m_pSplitter ? qobject_cast<CZoomView*>(m_pSplitter->GetZoomView(n)) : nullptr;
    }

    // Not owned. main sets it before Create, because the views are built inside Create with this
    // frame already in hand.
    CQuadSplitter* m_pSplitter = nullptr;
    int m_nFactor = 4;
    QPoint m_ptCenter;
    bool m_bFixed = true;  // the pointer of a screenshot must not move it
};

// Settings from the command line; the initial values hold for every option left out. With
// nQuitAfterMs at zero the window stays until it is closed.
struct Options {
    int nReduction = 2;
    int nFactor = 4;
    int nQuality = 30;  // low enough for visible artefacts in the compressed zoom
    int nQuitAfterMs = 0;
    const char* pszPhoto = nullptr;
};

// Fills opt from the arguments and returns false on an unknown option, a missing value, or a
// reduction or zoom factor out of range. Values read before the failure remain in opt. When
// several photographs are named, the last one counts.
bool parse(int argc, char** argv, Options& opt)
{
    for (int i = 1; i < argc; ++i) {
        // Takes the following argument as the value and moves i past it, so the loop does not read
        // it again as a photograph. Text that is not a number becomes 0 through atoi.
        auto number = [&](int& n) {
            if (i + 1 >= argc)
                return false;
            n = std::atoi(argv[++i]);
            return true;
        };
        bool bOk = true;
        if (std::strcmp(argv[i], "--reduce") == 0)
            bOk = number(opt.nReduction);
        else if (std::strcmp(argv[i], "--zoom") == 0)
            bOk = number(opt.nFactor);
        else if (std::strcmp(argv[i], "--quality") == 0)
            bOk = number(opt.nQuality);
        else if (std::strcmp(argv[i], "--quit-after") == 0)
            bOk = number(opt.nQuitAfterMs);
        else if (argv[i][0] != '-')
            opt.pszPhoto = argv[i];
        else
            bOk = false;
        if (!bOk)
            return false;
    }
    // Accepts 1, 2, 4 and 8 only: 6 is binary 110 with two bits set and fails. The range test
    // comes first so that no negative value reaches the unsigned cast.
    const bool bReduction = opt.nReduction >= 1 && opt.nReduction <= 8 && std::has_single_bit(unsigned(opt.nReduction));
    return bReduction && opt.nFactor >= kMinZoomFactor && opt.nFactor <= kMaxZoomFactor;
}

// Returns a picture owned by the caller, or null when it cannot be made, read or converted.
std::unique_ptr<CDib> loadPicture(const Options& opt)
{
    auto pDib = std::make_unique<CDib>();
    if (!opt.pszPhoto)
        return MakePhotoLike(*pDib, 1600, 1067) ? std::move(pDib) : nullptr;
    CJpegCodec codec;
    codec.SetImage(pDib.get());
    // Both sources end in the same format: a decoded picture that is not 24-bit, such as a grey
    // one, is converted, and a failed conversion counts as a failed load.
    if (!codec.LoadFile(QString::fromLocal8Bit(opt.pszPhoto)) || (pDib->GetBitCount() != 24 && !pDib->ConvertTo(24)))
        return nullptr;
    return pDib;
}

}  // namespace

// Exit codes: 2 for bad arguments, 1 when the picture or the panes cannot be made, otherwise the
// result of the event loop.
int main(int argc, char** argv)
{
    Options opt;
    // Parsed before QApplication can remove the arguments it knows, so Qt's own switches, such as
    // -platform, are refused as unknown options.
    if (!parse(argc, argv, opt)) {
        std::fprintf(stderr, "usage: vellmn-viewshot [--reduce 1|2|4|8] [--zoom 1..16] [--quality Q] "
                             "[--quit-after MS] [photo.jpg]\n");
        return 2;
    }
    QApplication app(argc, argv);
    std::unique_ptr<CDib> pPicture = loadPicture(opt);
    if (!pPicture) {
        std::fprintf(stderr, "cannot read %s\n", opt.pszPhoto ? opt.pszPhoto : "the synthetic picture");
        return 1;
    }

    // Frame, document and splitter are declared in this order so that they are destroyed in
    // reverse: the views go with the splitter while the document and frame they point to still
    // exist.
    CShotFrame frame;
    frame.m_nFactor = opt.nFactor;
    CVellumineDoc doc;
    doc.SetFrame(&frame);
    // Set before the entry is added, so that the first compression job can already use the
    // requested quality.
    doc.SetDefaultParams(JpegParams{opt.nQuality, 2, 2, 0, 0});

    CQuadSplitter splitter;
    frame.m_pSplitter = &splitter;
    // Create calls back for the widget of each pane. All four share one document and one frame,
    // which is how they show the same picture and follow the same magnifier.
    const bool bCreated = splitter.Create(
        [&](CQuadSplitter::EView eView, QWidget* pParent) -> QWidget* {
            switch (eView) {
            case CQuadSplitter::VIEW_SOURCE: return new CVellumineView(&doc, &frame, pParent);
            case CQuadSplitter::VIEW_COMPRESSED: return new CCompressedView(&doc, &frame, pParent);
            case CQuadSplitter::VIEW_SOURCE_ZOOM: return new CZoomView(&doc, &frame, pParent);
            case CQuadSplitter::VIEW_COMPRESSED_ZOOM: return new CCompressedZoomView(&doc, &frame, pParent);
            }
            return nullptr;
        },
        true, 50, 50);
    if (!bCreated)
        return 1;
    splitter.setWindowTitle(QStringLiteral("vellmn-viewshot"));
    splitter.resize(900, 650);
    for (int n = 0; n < 2; ++n)
        frame.MainView(n)->OnInitialUpdate();

    // Worked out before the picture is moved into the entry, since pPicture is null afterwards.
    // The synthetic 1600 x 1067 picture gives (800, 533).
    const QPoint ptCenter(pPicture->GetWidth() / 2, pPicture->GetHeight() / 2);
    auto pEntry = std::make_unique<ImageEntry>();
    pEntry->m_strName = QStringLiteral("viewshot");
    pEntry->m_pSrcImage = std::move(pPicture);
    // The entry carries its own magnifier position and fixed flag, so both are filled in before
    // the document receives it.
    pEntry->m_ptZoomCenter = ptCenter;
    pEntry->m_bZoomFixed = 1;
    doc.AddEntry(std::move(pEntry));
    // Events are processed between the short sleeps, so anything the job posts to this thread gets
    // delivered while waiting.
    while (doc.IsAnyJobBusy()) {
        QCoreApplication::processEvents();
        QThread::msleep(5);
    }
    QCoreApplication::processEvents();
    // The trailing zero count turns the reduction into an offset: 1, 2, 4, 8 become 0, 1, 2, 3.
    // This needs the four command identifiers to stay consecutive and in that order.
    doc.OnCommand(ID_VIEW_REDUCE_1 + UINT(std::countr_zero(unsigned(opt.nReduction))));
    // The frame repaints every view when a job's result arrives.
    for (int n = 0; n < 2; ++n) {
        frame.MainView(n)->Invalidate(true);
        frame.ZoomView(n)->Invalidate(true);
    }
    splitter.move(0, 0);
    splitter.show();
    // Using app as the context ties the timer to the application object, and quit ends exec()
    // normally.
    if (opt.nQuitAfterMs > 0)
        QTimer::singleShot(opt.nQuitAfterMs, &app, &QCoreApplication::quit);
    return app.exec();
}
