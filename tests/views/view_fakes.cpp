/*
 * Implements a recording frame and a four-view window that let tests drive real views without a
 * main window. Frame calls append to public vectors or bump counters, and some also change state
 * the views read back, such as the zoom factor or the flipped flag. The window's constructor joins
 * document, frame and views, and the frame's view slots start null, so most calls here check them
 * first. A test typically opens a generated picture, sets frame fields directly, then grabs a view
 * and compares its pixels with the picture's.
 */
#include "views/view_fakes.h"

#include "support/test_support.h"
#include "views/zoom_rects.h"

#include <QApplication>
#include <QTest>

void CFakeViewFrame::StepZoomFactor(bool bUp)
{
    m_zoomSteps.push_back(bUp);
    m_nZoomFactor = StepZoomValue(m_nZoomFactor, bUp);
}

void CFakeViewFrame::InvalidateZoomViews()
{
    ++m_nZoomInvalidations;
    for (CZoomView* pView : m_pZoomViews) {
        if (pView)
            pView->InvalidateMagnifier();
    }
    // Only slot 0 is told to update its outline; the outline rectangle comes from the source zoom
    // view, which may just have moved.
    if (m_pViews[0])
        m_pViews[0]->UpdateOutline();
}

void CFakeViewFrame::SetFlipped(bool bFlipped)
{
    m_bFlipped = bFlipped;
    if (m_pViews[1])
        m_pViews[1]->Repaint();
    if (m_pZoomViews[1])
        m_pZoomViews[1]->InvalidateMagnifier();
}

int CFakeViewFrame::GetSplitColumn() const
{
    // The slot is typed as the base view, so the cast gives null for an empty slot or another kind
    // of view, and both yield -1.
    const auto* pView = qobject_cast<const CCompressedView*>(m_pViews[1]);
    return pView ? pView->GetSplitColumn() : -1;
}

QRect CFakeViewFrame::GetZoomOutline() const
{
    return m_bOutline && m_pZoomViews[0] ? m_pZoomViews[0]->GetSourceRect() : QRect();
}

CVellumineView* CFakeViewFrame::GetCounterpartView(const CVellumineView* pView) const
{
    // Any pointer other than slot 0, null included, gets slot 0 back.
    return pView == m_pViews[0] ? m_pViews[1] : m_pViews[0];
}

CZoomView* CFakeViewFrame::GetCounterpartZoomView(const CZoomView* pView) const
{
    return pView == m_pZoomViews[0] ? m_pZoomViews[1] : m_pZoomViews[0];
}

void CFakeViewFrame::SendCommand(UINT nID)
{
    m_commands.push_back(nID);
    if (nID == ID_VIEW_ZOOM_FIXED) {
        m_bZoomFixed = !m_bZoomFixed;
        InvalidateZoomViews();
    }
}

void CFakeViewFrame::ShowContextMenu(const QString& strName, const QPoint& ptGlobal)
{
    m_menus.push_back({strName, ptGlobal});
}

void CFakeViewFrame::FocusSourceView()
{
    ++m_nFocusCalls;
    if (m_pViews[0])
        m_pViews[0]->setFocus(Qt::OtherFocusReason);
}

std::unique_ptr<CDib> MakePattern(int nWidth, int nHeight, int nSeed)
{
    return MakePicture24(nWidth, nHeight, [nSeed](int x, int y) {
        // The mask wraps each channel to a byte: with seed 0, pixel (40, 0) has red 280 & 255 =
        // 24, green 120 and blue 200. A step right shifts red by 7, a step down by 3, so
        // neighbours differ even across a wrap.
        return qRgb((x * 7 + y * 3 + nSeed) & 255, (x * 3 + y * 11) & 255, (x * y + 5 * x + nSeed) & 255);
    });
}

std::unique_ptr<CDib> MakeFlat(int nWidth, int nHeight, QRgb color)
{
    return MakePicture24(nWidth, nHeight, [color](int, int) { return color; });
}

QRgb PixelOf(const CDib& dib, int x, int y)
{
    const uint8_t* p = dib.GetPixelAddress(x, y);
    // Bytes lie in blue, green, red order; qRgb sets alpha to 255.
    return qRgb(p[2], p[1], p[0]);
}

CViewWindow::CViewWindow() : m_pWindow(std::make_unique<QWidget>())
{
    m_doc.SetFrame(&m_frame);
    m_pWindow->resize(620, 380);
    // The parent window owns the views, so these raw pointers must not be deleted and die with it.
    m_pSource = new CVellumineView(&m_doc, &m_frame, m_pWindow.get());
    m_pCompressed = new CCompressedView(&m_doc, &m_frame, m_pWindow.get());
    m_pZoom = new CZoomView(&m_doc, &m_frame, m_pWindow.get());
    m_pCompressedZoom = new CCompressedZoomView(&m_doc, &m_frame, m_pWindow.get());
    m_pSource->setGeometry(0, 0, 220, 170);
    m_pCompressed->setGeometry(230, 0, 220, 170);
    m_pZoom->setGeometry(0, 175, 300, 200);
    m_pCompressedZoom->setGeometry(310, 175, 300, 200);
    m_frame.m_pViews[0] = m_pSource;
    m_frame.m_pViews[1] = m_pCompressed;
    m_frame.m_pZoomViews[0] = m_pZoom;
    m_frame.m_pZoomViews[1] = m_pCompressedZoom;
    m_pSource->OnInitialUpdate();
    m_pCompressed->OnInitialUpdate();
    m_pWindow->show();
    // Keys and the pointer reach only an exposed, active window.
    QApplication::setActiveWindow(m_pWindow.get());
    (void)QTest::qWaitForWindowExposed(m_pWindow.get());
    m_pSource->setFocus();
}

CViewWindow::~CViewWindow()
{
    // Jobs finish while the views, document and frame still exist; the views then go before the
    // document and frame they point to.
    WaitForJobs(m_doc);
    m_pWindow.reset();
}

ImageEntry* CViewWindow::Open(std::unique_ptr<CDib> pImage)
{
    auto pEntry = std::make_unique<ImageEntry>();
    pEntry->m_strName = QStringLiteral("picture");
    pEntry->m_pSrcImage = std::move(pImage);
    m_doc.AddEntry(std::move(pEntry));
    WaitForJobs(m_doc);
    // Ownership has moved to the document, leaving pEntry null, so the record is fetched back from
    // there.
    return m_doc.GetCurrentEntry();
}

QImage CViewWindow::Grab(QWidget* pWidget)
{
    // Grabbing the viewport leaves out scroll bars and border, so pixel (0, 0) is the first one
    // the view paints.
    if (auto* pArea = qobject_cast<QAbstractScrollArea*>(pWidget))
        pWidget = pArea->viewport();
    return pWidget->grab().toImage().convertToFormat(QImage::Format_RGB32);
}
