#pragma once
// A recording main frame for the image views, and a window holding the four
// views over a real document, as the splitter holds them.
#include "document/doc_fakes.h"
#include "views/compressed_view.h"
#include "views/compressed_zoom_view.h"
#include "views/vellumine_view.h"
#include "views/view_frame.h"
#include "views/zoom_view.h"

#include <QImage>
#include <QString>
#include <QWidget>

#include <memory>
#include <vector>

// The document's frame and the views' frame in one, like the main frame.
class CFakeViewFrame : public CFakeFrame, public CViewFrame {
public:
    struct Menu {
        QString strName;
        QPoint ptGlobal;
    };
    struct Cycle {
        bool bPrevious;
        bool bWrap;
    };

    bool IsZoomFixed() const override { return m_bZoomFixed; }
    QPoint GetZoomCenter() const override { return m_ptZoomCenter; }
    void SetZoomCenter(const QPoint& pt) override { m_ptZoomCenter = pt; }
    int GetZoomFactor() const override { return m_nZoomFactor; }
    void StepZoomFactor(bool bUp) override;
    void InvalidateZoomViews() override;
    void UpdateZoomReadout(int nDivisor) override { m_readouts.push_back(nDivisor); }
    void CycleFileTab(bool bPrevious, bool bWrap) override { m_cycles.push_back({bPrevious, bWrap}); }
    void StepQuality(bool bUp) override { m_qualitySteps.push_back(bUp); }
    CVellumineView* GetCounterpartView(const CVellumineView* pView) const override;
    CZoomView* GetCounterpartZoomView(const CZoomView* pView) const override;
    // 32774 toggles the fixed flag and repaints the zoom views, as the frame does.
    void SendCommand(UINT nID) override;
    void ShowContextMenu(const QString& strName, const QPoint& ptGlobal) override;
    void FocusSourceView() override;
    QWidget* GetFocusView() const override { return m_pViews[0]; }
    DiffView GetDiffView() const override { return m_diffView; }
    bool IsFlipped() const override { return m_bFlipped; }
    // Repaints the compressed views, as the frame does.
    void SetFlipped(bool bFlipped) override;
    bool IsSplitCompare() const override { return m_bSplit; }
    int GetSplitColumn() const override;
    // The source zoom view's pixels while m_bOutline is set.
    QRect GetZoomOutline() const override;
    bool OpensFitted() const override { return m_bOpenFitted; }

    int m_nZoomFactor = 2;
    DiffView m_diffView = DiffView::Off;
    bool m_bFlipped = false;
    bool m_bSplit = false;
    bool m_bOutline = false;
    bool m_bOpenFitted = false;
    CVellumineView* m_pViews[2] = {};
    CZoomView* m_pZoomViews[2] = {};

    std::vector<bool> m_zoomSteps;
    std::vector<bool> m_qualitySteps;
    std::vector<Cycle> m_cycles;
    std::vector<int> m_readouts;
    std::vector<UINT> m_commands;
    std::vector<Menu> m_menus;
    int m_nZoomInvalidations = 0;
    int m_nFocusCalls = 0;
};

// 24-bit picture whose neighbouring pixels all differ: r, g, b from x and y.
std::unique_ptr<CDib> MakePattern(int nWidth, int nHeight, int nSeed = 0);
// One colour all over.
std::unique_ptr<CDib> MakeFlat(int nWidth, int nHeight, QRgb color);
// The pixel of a 24-bit picture as 0xFFRRGGBB.
QRgb PixelOf(const CDib& dib, int x, int y);

// A shown window with the source view (220 x 170) and the compressed view
// side by side, and the two zoom views (300 x 200) below them.
class CViewWindow {
public:
    CViewWindow();
    ~CViewWindow();

    // Adds a record with that source image and waits for its first job.
    ImageEntry* Open(std::unique_ptr<CDib> pImage);
    // What a view shows now, painted as the screen would be.
    static QImage Grab(QWidget* pWidget);

    CFakeViewFrame m_frame;
    CTestDoc m_doc;
    std::unique_ptr<QWidget> m_pWindow;
    CVellumineView* m_pSource = nullptr;
    CCompressedView* m_pCompressed = nullptr;
    CZoomView* m_pZoom = nullptr;
    CCompressedZoomView* m_pCompressedZoom = nullptr;
};
