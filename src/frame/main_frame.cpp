/*
 * Builds the main window and joins its parts: the splitter with the source, compressed and zoom
 * views, the menus, bars and status panes, and the tool windows made on demand. Parameters go from
 * the quality bar and the option commands through ApplyCurrentParameters to the document's
 * compression, whose notices return through OnCompressNotify to the progress bar, panes and views.
 * Routed commands that the frame does not know fall through to m_diffMode. Create must succeed
 * before the window is used, because several handlers take the splitter and the quality bar as
 * given.
 */
#include "frame/main_frame.h"

#include "app/format_size.h"
#include "app/profile_section.h"
#include "app/recent_list.h"
#include "document/compress_job.h"
#include "document/vellumine_doc.h"
#include "document/visible_region.h"
#include "frame/beside_window.h"
#include "frame/command_ui.h"
#include "frame/quad_splitter.h"
#include "frame/status_bar.h"
#include "frame/tab_bar.h"
#include "image/clipboard.h"
#include "image/dib.h"
#include "metrics/score.h"
#include "platform/main_window.h"
#include "platform/message_box.h"
#include "platform/mul_div.h"
#include "resources/accessible_table.h"
#include "resources/command_ids.h"
#include "resources/menu_table.h"
#include "resources/string_table.h"
#include "views/compressed_view.h"
#include "views/compressed_zoom_view.h"
#include "views/pane_labels.h"
#include "views/vellumine_view.h"
#include "views/zoom_rects.h"
#include "views/zoom_view.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QProgressBar>
#include <QRegion>
#include <QScreen>
#include <QStatusBar>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>

#include <algorithm>
#include <cmath>

namespace {

const char kWindowSection[] = "Window";
// Ours: how pictures open and what the source view draws over them.
const char kViewsSection[] = "Views";
const char kOpenFittedKey[] = "OpenFitted";
const char kZoomOutlineKey[] = "ZoomOutline";

// The first texts of panes 1 to 4; overwritten before the window shows.
const unsigned kPaneStrings[5] = {0, IDS_PANE_INFO, IDS_PANE_ORIGINAL, IDS_PANE_COMPRESSED, IDS_PANE_ZOOM};

// The stored placement as it may be shown. One that lies wholly on the
// screens' free areas stays as it is; any other (from a larger or a scaled
// screen, or a monitor that is gone) is fitted into the screen it lands on,
// else the nearest: the size first, then the place. The rectangle is the
// client area; frame holds what the window manager is expected to add.
QRect fitOnScreen(const QRect& rcStored, const QMargins& frame)
{
    // Each screen's free area is cut out of this region. If nothing is left at the end, the window
    // is wholly visible, even when it spans two monitors.
    QRegion outside(rcStored);
    QScreen* pLanding = nullptr;
    qint64 nBest = 0;
    for (QScreen* pScreen : QGuiApplication::screens()) {
        const QRect rcScreen = pScreen->availableGeometry();
        outside -= rcScreen;
        // Most of the window's area, or failing that the least distance.
        const QRect rcCommon = rcScreen.intersected(rcStored);
        // The sum is done in 64 bits because ReadPlacement admits sides up to QWIDGETSIZE_MAX, and
        // the product of two such sides overflows an int.
        qint64 nScore = qint64(rcCommon.width()) * rcCommon.height();
        if (nScore == 0) {
            const QPoint ptCentre = rcStored.center();
            const QPoint ptAway = QPoint(std::clamp(ptCentre.x(), rcScreen.left(), rcScreen.right()),
                                         std::clamp(ptCentre.y(), rcScreen.top(), rcScreen.bottom())) - ptCentre;
            // Without overlap the score is negative, so a screen that shares even one pixel beats
            // every screen that shares none. A centre 100 pixels to the right of the screen scores
            // -1 - 10000 = -10001, and a nearer screen scores higher. The -1 keeps distance zero
            // below any overlap.
            nScore = -1 - (qint64(ptAway.x()) * ptAway.x() + qint64(ptAway.y()) * ptAway.y());
        }
        // The first screen is taken whatever its score, since nBest starts at 0 and negative
        // scores could not beat it. On a tie the earlier screen stays.
        if (!pLanding || nScore > nBest) {
            pLanding = pScreen;
            nBest = nScore;
        }
    }
    // With no screen at all there is nothing to fit to. An empty rectangle leaves an empty region
    // too, so it is tested separately and goes on to be placed on a screen.
    if (!pLanding || (outside.isEmpty() && !rcStored.isEmpty()))
        return rcStored;
    const QRect rcFree = pLanding->availableGeometry();
    // The stored rectangle is the client area, so the room for it is the free area less the frame
    // on each side.
    QRect rcRoom = rcFree - frame;
    // Margins that would eat more than half of the screen in either direction are ignored, and the
    // whole free area is used.
    if (rcRoom.width() < rcFree.width() / 2 || rcRoom.height() < rcFree.height() / 2)
        rcRoom = rcFree;
    const QSize size = rcStored.size().boundedTo(rcRoom.size());
    // The size was bounded first, so the upper limit never falls below the lower one, as
    // std::clamp requires. QRect's right() is the last column inside, hence the + 1: in a room
    // from 0 to 1919 a window 800 wide can start at 1120 at most, so a stored x of 1500 becomes
    // 1120.
    return QRect(std::clamp(rcStored.x(), rcRoom.left(), rcRoom.right() + 1 - size.width()),
                 std::clamp(rcStored.y(), rcRoom.top(), rcRoom.bottom() + 1 - size.height()), size.width(),
                 size.height());
}

// Positions in the status bar, set by the order of the AddPane calls in CreateStatusBar. Panes 0
// to 4 are also held in m_apPanes; these two are not, so SetPaneText and GetPaneText do not reach
// them.
const int kScorePane = 5;
const int kDiffPane = 6;

// A screen reader says the pane's name, so the name carries the score.
void showScore(CStatusBar& status, const ImageScore& score)
{
    // The bar gets the full text and a shorter one for narrow windows, while the accessible name
    // is built from the full text. With an empty score the bare name is set again, so an old score
    // is not read out.
    const QString strScore = FormatScore(score);
    status.SetPaneText(kScorePane, strScore, FormatShortScore(score));
    const QString strName = AccessibleName(ACC_SCORE_PANE);
    status.GetPane(kScorePane)->setAccessibleName(strScore.isEmpty() ? strName : strName + QLatin1Char(' ') + strScore);
}

// The score pane's tooltip: what the result was compared with, then what the
// numbers mean and where the verdict's words change.
QString scoreTip(bool bGray)
{
    // The limits are formatted from the same constants that are handed to LossRangeWord, so the
    // numbers in the tip and the words beside them change together. The words are asked for at 0,
    // at the first limit and at the second, which gives one word for each range in rising order.
    const QString strLimit1 = QString::number(kNoLossLimit, 'f', 1);
    const QString strLimit2 = QString::number(kSlightLossLimit, 'f', 1);
    return LoadStringId(bGray ? IDS_SCORE_GRAY_TIP : IDS_SCORE_TIP) + QStringLiteral("\n\n") +
           LoadStringId(IDS_SCORE_SCALE_TIP)
               .arg(strLimit1, LossRangeWord(0.0), strLimit2, LossRangeWord(kNoLossLimit), LossRangeWord(kSlightLossLimit));
}

// The tip ends with what the result saves against the source file.
QString withSourceRatio(const QString& strTip, const ImageEntry& entry)
{
    const QString strRatio = FormatSourceRatio(entry.m_nCompressedSize, entry.m_nFileSize);
    return strRatio.isEmpty() ? strTip : strTip + QLatin1Char('\n') + strRatio;
}

}  // namespace

// Sets up the timer and the router only. The widgets are made in Create, which can fail and report
// it.
CMainFrame::CMainFrame(CVellumineApp& app, CVellumineDoc& doc, QWidget* pParent)
    : QMainWindow(pParent),
      m_app(app),
      m_pDoc(&doc),
      m_notify(*this)
{
    m_applyTimer.setSingleShot(true);
    m_applyTimer.setInterval(kApplyDelay);
    // A coarse timer may fire a few milliseconds early.
    m_applyTimer.setTimerType(Qt::PreciseTimer);
    connect(&m_applyTimer, &QTimer::timeout, this, &CMainFrame::ApplyCurrentParameters);
    VlmSetMainWindow(static_cast<QWidget*>(this));

    // The router gets functions instead of pointers, so m_pDoc is read when a target is asked for
    // and not fixed here.
    m_router.SetTarget(CCommandRouter::TARGET_DOCUMENT, [this]() -> CCmdTarget* { return m_pDoc; });
    m_router.SetTarget(CCommandRouter::TARGET_FRAME, [this]() -> CCmdTarget* { return this; });
    m_router.SetTarget(CCommandRouter::TARGET_APP, [this]() -> CCmdTarget* { return &m_app; });
}

// The order matters: first nothing new may start, then the document lets go of the frame, then the
// placement is read from the living widgets, and the views go last.
CMainFrame::~CMainFrame()
{
    m_applyTimer.stop();
    // Cleared only while it still names this frame, so that another window registered since then
    // keeps its place.
    if (VlmGetMainWindow() == static_cast<QWidget*>(this))
        VlmSetMainWindow(nullptr);
    // The running jobs notify this frame: they end while it is whole.
    if (m_pDoc && m_pDoc->GetFrame() == static_cast<CDocFrame*>(this))
        m_pDoc->SetFrame(nullptr);
    // Reads the split percentages and the curve window's geometry, so it must run before the
    // splitter is deleted.
    SavePlacement();
    // The views unregister from the document as they go; make them go while
    // the frame they call is still whole.
    delete m_pSplitter;
    // Methods that test m_pSplitter, such as GetSourceView and GetZoomOutline, answer with nothing
    // if they are called during the rest of the teardown.
    m_pSplitter = nullptr;
}

// A frame whose Create fails is destroyed on return, and the caller gets null instead of a
// half-built window.
std::unique_ptr<QWidget> CMainFrame::Make(CVellumineApp& app, CVellumineDoc& doc)
{
    auto pFrame = std::make_unique<CMainFrame>(app, doc);
    if (!pFrame->Create())
        return nullptr;
    return pFrame;
}

// Reads everything stored about the window in one go. The main window is placed at once, but the
// split waits for Create, and the curve window's values wait until ShowQualityCurve first makes
// that window.
void CMainFrame::ReadPlacement()
{
    const CProfileSection profile(QString::fromLatin1(kWindowSection));
    const auto [x, y] = profile.GetPair(QStringLiteral("Position"), m_ptStartPos.x(), m_ptStartPos.y());
    const auto [cx, cy] = profile.GetPair(QStringLiteral("Size"), m_sizeStart.width(), m_sizeStart.height());
    // Kept as read, before clamping and fitting. If fitting moves or shrinks the window,
    // SavePlacement sees the difference and writes the new place.
    m_ptStartPos = QPoint(x, y);
    m_sizeStart = QSize(cx, cy);
    m_nStartShowCmd = profile.GetInt(QStringLiteral("ShowCmd"), CVellumineApp::SW_SHOWNORMAL);
    // A -1 in either part of the size means that there is no size to restore, and the stored
    // position is then not used either.
    if (cx != -1 && cy != -1) {
        // Far enough for any screen, and no overflow in the rectangle's edges.
        const auto coordinate = [](int n) { return std::clamp(n, -QWIDGETSIZE_MAX, QWIDGETSIZE_MAX); };
        const QRect rcStored(coordinate(x), coordinate(y), std::clamp(cx, 0, QWIDGETSIZE_MAX),
                             std::clamp(cy, 0, QWIDGETSIZE_MAX));
        setGeometry(fitOnScreen(rcStored, FrameMargins()));
    } else if (const QScreen* pScreen = QGuiApplication::primaryScreen()) {
        // The desktop's default place, at the size a new window usually gets.
        resize(pScreen->availableSize() * 3 / 4);
    }
    m_app.SetShowCommand(m_nStartShowCmd);

    // Any value other than 0 counts as 1, so the comparison in SavePlacement is between plain 0
    // and 1. SavePlacement writes under this exact key; changing the text in one place alone would
    // lose the setting.
    m_bHorizontalSplit = profile.GetInt(QStringLiteral("HolizontalSplit"), 1) != 0 ? 1 : 0;
    m_bStartHorizontalSplit = m_bHorizontalSplit;
    const auto [nCol, nRow] = profile.GetPair(QStringLiteral("Split"), 50, 50);
    m_nStartColPercent = nCol;
    m_nStartRowPercent = nRow;

    m_nStartCurveArea = profile.GetInt(QStringLiteral("CurveArea"), Qt::RightDockWidgetArea);
    m_bStartCurveFloating = profile.GetInt(QStringLiteral("CurveFloating"), 0) != 0 ? 1 : 0;
    const auto [nCurveX, nCurveY] = profile.GetPair(QStringLiteral("CurvePosition"), -1, -1);
    // The -1 defaults stand for "never stored". ShowQualityCurve tests for sizes above 0 before it
    // uses them.
    const auto [nCurveCx, nCurveCy] = profile.GetPair(QStringLiteral("CurveSize"), -1, -1);
    m_ptStartCurvePos = QPoint(nCurveX, nCurveY);
    m_sizeStartCurve = QSize(nCurveCx, nCurveCy);
    m_nStartCurveWidth = profile.GetInt(QStringLiteral("CurveDockWidth"), -1);
}

// The space the window manager adds around the client area. It is measured where possible and
// estimated otherwise, and it serves the main window and the curve window alike.
QMargins CMainFrame::FrameMargins() const
{
    // Equal rectangles mean that no frame has been reported, so a visible window can also end up
    // with the estimate below.
    if (isVisible() && frameGeometry() != geometry()) {
        const QRect rcFrame = frameGeometry();
        const QRect rc = geometry();
        // Both right() values are the last column inside, so their difference is the exact margin
        // with no correction: a client area ending at 907 in a frame ending at 915 gives 8.
        return QMargins(rc.left() - rcFrame.left(), rc.top() - rcFrame.top(), rcFrame.right() - rc.right(),
                        rcFrame.bottom() - rc.bottom());
    }
    // The frame is not known before the window is shown: the style's title
    // bar and window border stand in for it.
    const int nBorder = style()->pixelMetric(QStyle::PM_MdiSubWindowFrameWidth, nullptr, this);
    const int nTitle = style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, this);
    return QMargins(nBorder, nTitle, nBorder, nBorder);
}

// Both options are on when nothing is stored. OnCommand writes them back at the moment they are
// toggled, so SavePlacement does not deal with them.
void CMainFrame::ReadViewOptions()
{
    const CProfileSection profile(QString::fromLatin1(kViewsSection));
    m_bOpenFitted = profile.GetInt(QString::fromLatin1(kOpenFittedKey), 1) != 0;
    m_bZoomOutline = profile.GetInt(QString::fromLatin1(kZoomOutlineKey), 1) != 0;
}

// The steps depend on each other: the stored split is read before the splitter is made,
// m_pCommandUI exists before the menus and the toolbar that come from it, and the status bar
// exists before the first texts are written. The order of the addToolBar calls also decides the
// rows and the places within them.
bool CMainFrame::Create()
{
    ReadPlacement();
    ReadViewOptions();

    m_pCommandUI = std::make_unique<CCommandUI>(m_router, this);

    // Client area: the four views.
    m_pSplitter = new CQuadSplitter(this);
    // Called by the splitter for the view it needs, with the widget that is to be its parent. All
    // four views share the document and this frame, through which they find each other.
    const auto factory = [this](CQuadSplitter::EView eView, QWidget* pParent) -> QWidget* {
        switch (eView) {
        case CQuadSplitter::VIEW_SOURCE:
            return new CVellumineView(m_pDoc, this, pParent);
        case CQuadSplitter::VIEW_COMPRESSED:
            return new CCompressedView(m_pDoc, this, pParent);
        case CQuadSplitter::VIEW_SOURCE_ZOOM:
            return new CZoomView(m_pDoc, this, pParent);
        case CQuadSplitter::VIEW_COMPRESSED_ZOOM:
            return new CCompressedZoomView(m_pDoc, this, pParent);
        }
        return nullptr;
    };
    // The orientation and percentages were read by ReadPlacement. A failure here ends Create, and
    // Make then discards the frame.
    if (!m_pSplitter->Create(factory, m_bHorizontalSplit != 0, m_nStartColPercent, m_nStartRowPercent))
        return false;
    setCentralWidget(m_pSplitter);
    // Index 0 is the source side and index 1 the compressed side. GetZoomView is indexed in the
    // same way throughout the frame.
    for (int n = 0; n < 2; ++n) {
        if (auto* pView = qobject_cast<CVellumineView*>(m_pSplitter->GetMainView(n)))
            pView->OnInitialUpdate();
    }

    CreateMenus();

    m_pToolBar = m_pCommandUI->CreateToolBar(this);
    m_pToolBar->setObjectName(QStringLiteral("toolbar"));
    addToolBar(Qt::TopToolBarArea, m_pToolBar);

    CreateStatusBar();
    // Zero keeps the reduction as it is, so this writes the readout from the initial values of the
    // members.
    UpdateZoomReadout(0);

    // The open button's arrow shows the recent folders.
    if (QToolButton* pOpen = m_pCommandUI->GetDropDownButton(m_pToolBar)) {
        if (QMenu* pFolders = ContextMenu(IDR_MENU_FOLDERS, QStringLiteral("FolderList"))) {
            // The list is filled anew at each opening, and the states are updated after that so
            // that the items just added are covered as well.
            connect(pFolders, &QMenu::aboutToShow, this, [this, pFolders] {
                if (CRecentList* pList = m_app.GetRecentFolderList())
                    pList->UpdateMenu(pFolders, ID_FOLDER_MRU_FIRST, [this](QAction* pItem) { m_router.AddAction(pItem); });
                m_router.UpdateMenu(pFolders);
            });
            pOpen->setMenu(pFolders);
        }
    }

    // The quality bar, in the toolbar's row; it docks at the top or the bottom only.
    m_pCtrlBar = new CCtrlBar(this, this);
    m_pCtrlBar->setObjectName(QStringLiteral("ctrlbar"));
    m_pCtrlBar->setAllowedAreas(Qt::TopToolBarArea | Qt::BottomToolBarArea);
    m_pCtrlBar->Initialize(m_app.GetDefaultParams());
    addToolBar(Qt::TopToolBarArea, m_pCtrlBar);
    // The output size, on a row of its own: beside the quality bar it would
    // widen the smallest window.
    addToolBarBreak(Qt::TopToolBarArea);
    // The user's size goes to the document through this callback. The other direction is ShowSize,
    // which ShowEntryStatus calls when another picture becomes current.
    m_pSizeBar = new CSizeBar([this](const OutputSize& size) {
        if (m_pDoc)
            m_pDoc->SetOutputSize(size);
    }, this);
    m_pSizeBar->ShowSize(m_app.GetDefaultOutputSize());
    addToolBar(Qt::TopToolBarArea, m_pSizeBar);

    // The file tabs, on a row of their own, hidden until a second tab comes.
    m_pTabBar = new CTabBar(this, this);
    m_pTabBar->setObjectName(QStringLiteral("filetabs"));
    addToolBarBreak(Qt::TopToolBarArea);
    addToolBar(Qt::TopToolBarArea, m_pTabBar);
    m_pTabBar->CreateTabControl();
    m_pTabBar->hide();

    // With no picture this clears the size and score panes. It needs the status bar to be in place
    // already.
    ShowEntryStatus(nullptr, false);
    FocusSourceView();
    return true;
}

// Builds the menu bar and hooks the two things that happen as a menu opens: the change of the
// status bar's layout, and the refilling of the recent files.
void CMainFrame::CreateMenus()
{
    QMenuBar* pMenuBar = m_pCommandUI->CreateMenuBar(this);
    setMenuBar(pMenuBar);
    // The top-level menus are enough, because a submenu is open only while the menu above it is.
    for (QAction* pTop : pMenuBar->actions()) {
        if (QMenu* pMenu = pTop->menu())
            WatchMenuHelp(pMenu);
    }
    // The recent files stand where their placeholder is.
    if (QMenu* pFileMenu = m_pCommandUI->FindMenuHolding(pMenuBar, ID_FILE_MRU_FIRST)) {
        // Like the folder list, the entries are renewed before UpdateMenu sets the states. A
        // missing list leaves the menu as it stands.
        connect(pFileMenu, &QMenu::aboutToShow, this, [this, pFileMenu] {
            if (CRecentList* pList = m_app.GetRecentFileList())
                pList->UpdateMenu(pFileMenu, ID_FILE_MRU_FIRST, [this](QAction* pItem) { m_router.AddAction(pItem); });
            m_router.UpdateMenu(pFileMenu);
        });
    }
}

// Counts the open menus and switches the status bar to the help layout for as long as at least one
// is open. ContextMenu uses it too, so context menus and the menu bar share one count.
void CMainFrame::WatchMenuHelp(QMenu* pMenu)
{
    connect(pMenu, &QMenu::aboutToShow, this, [this] {
        // Sliding from one menu to the next must not make the panes flicker. The closing menu is
        // counted down later, so the count goes 1, 2, 1 and never reaches 0 in between.
        if (m_nOpenMenus++ == 0)
            SetStatusLayout(true);
    });
    connect(pMenu, &QMenu::aboutToHide, this, [this] {
        // The menu hides before the item it ran acts: restore after that.
        QTimer::singleShot(0, this, [this] {
            // The test for more than 0 keeps the count from going negative, which would stop the
            // next menu from switching the layout.
            if (m_nOpenMenus > 0 && --m_nOpenMenus == 0)
                SetStatusLayout(false);
        });
    });
}

void CMainFrame::CreateStatusBar()
{
    auto* pStatus = new CStatusBar(this);
    m_pStatus = pStatus;
    pStatus->setObjectName(QStringLiteral("statusbar"));
    // Pane 0 carries the messages. It is added first, which makes its index 0, and it gets no
    // fixed width here, unlike the others.
    m_apPanes[0] = pStatus->AddPane(LoadStringId(AFX_IDS_IDLEMESSAGE));
    // The longest texts the panes commonly show; a pane is never narrower
    // than the table's width while there is room, but widens so that these
    // are not cut. In less room the size panes drop their exact counts, and
    // the score its word and a decimal.
    const uint64_t nLargest = 10000ull << 20;
    const ImageScore widest{0.9999, 99.99, true};
    // Both tables are indexed by pane number and are used for measuring only. Entry 0 is empty
    // because the loop below starts at 1.
    const QString astrLongest[6] = {
        QString(), QStringLiteral("65535x65535 (24bpp)"), LoadStringId(IDS_SOURCE_SIZE) + FormatSize(999999999),
        LoadStringId(IDS_COMPRESSED_SIZE) + FormatSize(999999999), QStringLiteral("x1/8 : x16"),
        FormatScore(widest) + QStringLiteral("劣化")};
    // An empty entry means that the pane has no shorter form. nLargest is 10000 times 1048576, or
    // 10485760000 bytes, which is more than 32 bits hold.
    const QString astrShortest[6] = {QString(), QString(), LoadStringId(IDS_SOURCE_SIZE) + FormatShortSize(nLargest),
                                     LoadStringId(IDS_COMPRESSED_SIZE) + FormatShortSize(nLargest), QString(),
                                     FormatShortScore(widest)};
    const QFontMetrics metrics(pStatus->font());
    for (int n = 1; n <= kScorePane; ++n) {
        QLabel* pPane = pStatus->AddPane(n < kScorePane ? LoadStringId(kPaneStrings[n]) : QString());
        pPane->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        pPane->setIndent(2);
        // The frame and the indent on both sides, and 2 pixels to spare: a frame width of 1 with
        // the indent of 2 gives 2 + 4 + 2 = 8.
        const int nMargins = 2 * pPane->frameWidth() + 2 * pPane->indent() + 2;
        // The table has no width for the score pane, so its width comes from the measured text
        // alone.
        const int nMinimum = n < kScorePane ? kPaneWidths[n] : 0;
        pStatus->SetPaneWidth(n, qMax(nMinimum, metrics.horizontalAdvance(astrLongest[n])) + nMargins,
                              astrShortest[n].isEmpty() ? 0 : metrics.horizontalAdvance(astrShortest[n]) + nMargins);
        if (n < kScorePane)
            m_apPanes[n] = pPane;
    }
    // Ours, after the others: how visible the loss is.
    m_pScorePane = pStatus->GetPane(kScorePane);
    m_pScorePane->setObjectName(QStringLiteral("scorepane"));
    SetAccessibleTexts(m_pScorePane, ACC_SCORE_PANE);
    // When room runs out the score and the compressed size go last, and the
    // progress bar always has its place.
    pStatus->SetKeepOrder({kScorePane, 3, 4, 2, 1});
    pStatus->SetReservedRoom(kProgressWidth + 2 * kProgressInset);
    // Ours too: which difference the compressed views show, while they show one.
    m_pDiffPane = pStatus->AddPane(QString());
    m_pDiffPane->setObjectName(QStringLiteral("diffpane"));
    m_pDiffPane->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    m_pDiffPane->setIndent(2);
    int nDiffText = 0;
    // The pane gets the width of the widest of these labels once and for all, so stepping through
    // the modes does not shift its neighbours.
    for (const DiffView view : {DiffView::Times16, DiffView::FalseColour, DiffView::HeatMap})
        nDiffText = std::max(nDiffText, QFontMetrics(pStatus->font()).horizontalAdvance(DiffViewLabel(view)));
    pStatus->SetPaneWidth(kDiffPane, nDiffText + 2 * m_pDiffPane->frameWidth() + 2 * m_pDiffPane->indent() + 2);
    // It stays hidden until OnDiffModeChanged gives it a text.
    m_pDiffPane->setVisible(false);
    setStatusBar(pStatus);
    SetStatusLayout(false);
}

QMenu* CMainFrame::createPopupMenu()
{
    // The bars are shown and hidden from the View menu only.
    return nullptr;
}

// While a menu is open the other panes are hidden, which leaves the bar to the help text. The
// panes are switched and not emptied, so their texts are there again afterwards.
void CMainFrame::SetStatusLayout(bool bMenuHelp)
{
    for (int n = 1; n < 5; ++n)
        m_apPanes[n]->setVisible(!bMenuHelp);
    m_pScorePane->setVisible(!bMenuHelp);
    // An empty text means that no difference is shown, and then the pane must not come back when
    // the menu closes.
    m_pDiffPane->setVisible(!bMenuHelp && !m_pDiffPane->text().isEmpty());
}

QString CMainFrame::GetDiffPaneText() const
{
    return m_pDiffPane ? m_pDiffPane->text() : QString();
}

// The views are invalidated before the test for the pane, so they follow the mode even when there
// is no pane to write to.
void CMainFrame::OnDiffModeChanged()
{
    InvalidateCompressedViews();
    if (!m_pDiffPane)
        return;
    // Through the bar, which shows a pane's own text again whenever it shares the room.
    m_pStatus->SetPaneText(kDiffPane, DiffViewLabel(m_diffMode.GetView()));
    // With a menu open the pane stays hidden. SetStatusLayout shows it when the last menu has
    // closed, since the text is already set by then.
    m_pDiffPane->setVisible(!m_pDiffPane->text().isEmpty() && m_nOpenMenus == 0);
}

// A repeated call with the same value costs nothing, so callers need not keep track. Only the
// compressed side is repainted; the source side is left alone.
void CMainFrame::SetFlipped(bool bFlipped)
{
    if (bFlipped == m_bFlipped)
        return;
    m_bFlipped = bFlipped;
    // Both pictures are converted already: a repaint, not an invalidation.
    if (auto* pView = qobject_cast<CVellumineView*>(m_pSplitter->GetMainView(1)))
        pView->Repaint();
    if (auto* pView = qobject_cast<CZoomView*>(m_pSplitter->GetZoomView(1)))
        pView->InvalidateMagnifier();
}

// Returns -1 when there is no compressed view to ask.
int CMainFrame::GetSplitColumn() const
{
    auto* pView = m_pSplitter ? qobject_cast<CCompressedView*>(m_pSplitter->GetMainView(1)) : nullptr;
    return pView ? pView->GetSplitColumn() : -1;
}

// An empty rectangle means that no outline is to be drawn: the option is off, the zoom views are
// hidden, or there is no zoom view. Otherwise it is the part of the source that the source-side
// zoom view shows.
QRect CMainFrame::GetZoomOutline() const
{
    if (!m_bZoomOutline || !m_pSplitter || !m_pSplitter->IsZoomShown())
        return {};
    auto* pZoom = qobject_cast<CZoomView*>(m_pSplitter->GetZoomView(0));
    return pZoom ? pZoom->GetSourceRect() : QRect();
}

// Takes panes 0 to 4 and ignores any other number. The score and difference panes are written
// through the bar directly.
void CMainFrame::SetPaneText(int nPane, const QString& strText, const QString& strShort)
{
    if (nPane >= 0 && nPane < 5 && m_pStatus)
        m_pStatus->SetPaneText(nPane, strText, strShort);
}

void CMainFrame::ShowOpeningProgress(int nOpening, int nTotal)
{
    // A value of 0 for nOpening ends the progress display and puts the idle message back.
    SetPaneText(0, nOpening > 0 ? LoadStringId(IDS_OPENING_FILES).arg(nOpening).arg(nTotal)
                                : LoadStringId(AFX_IDS_IDLEMESSAGE));
    // Shown now: the file opens before the event loop runs again.
    if (m_apPanes[0])
        m_apPanes[0]->repaint();
}

QString CMainFrame::GetScoreText() const
{
    return m_pStatus ? m_pStatus->GetPaneText(kScorePane) : QString();
}

QString CMainFrame::GetPaneText(int nPane) const
{
    return nPane >= 0 && nPane < 5 && m_pStatus ? m_pStatus->GetPaneText(nPane) : QString();
}

// ---- status, progress --------------------------------------------------

void CMainFrame::ShowEntryStatus(ImageEntry* pEntry, bool bSwitching)
{
    // Indexed by pane number, with entry 0 unused. They start empty, so a picture without an image
    // or a size clears its pane and leaves no text of the previous picture behind.
    QString astrText[4];
    QString astrShort[4];
    ImageScore score;
    if (pEntry) {
        // The picture's parameters are loaded into the bars only on a switch. At other times the
        // quality bar may already be ahead of the picture, waiting for the apply timer, and
        // loading would throw away what the user has just set.
        if (bSwitching) {
            // These two have no field in the quality bar that the frame reads, so the frame keeps
            // them itself. Quality and sampling are fetched from the bar when they are applied.
            m_currentParams.progressive = pEntry->m_params.progressive;
            m_currentParams.grayscale = pEntry->m_params.grayscale;
            if (m_pCtrlBar)
                m_pCtrlBar->LoadParameters(pEntry->m_params);
            if (m_pSizeBar)
                m_pSizeBar->ShowSize(pEntry->m_outputSize);
        } else if (m_pCtrlBar) {
            // A grey picture has no colour to subsample, so the sampling choice is off for it.
            m_pCtrlBar->EnableSampling(pEntry->m_params.grayscale == 0, false);
        }
        // A running resize counts as work too, even though the state is still JOB_IDLE then.
        if (pEntry->m_nState != JOB_IDLE || pEntry->m_pResizer)
            CreateProgressBar();
        else
            DestroyProgressBar();
        // The size and depth are those of the decoded source image, so the pane stays empty while
        // there is none.
        if (const CDib* pSrc = pEntry->m_pSrcImage.get())
            astrText[1] = QString::asprintf("%dx%d (%dbpp)", pSrc->GetWidth(), pSrc->GetHeight(), pSrc->GetBitCount());
        // A size of 0 means not known yet. The pane is left empty instead of showing a zero.
        if (pEntry->m_nFileSize > 0) {
            astrText[2] = LoadStringId(IDS_SOURCE_SIZE) + FormatSize(pEntry->m_nFileSize);
            astrShort[2] = LoadStringId(IDS_SOURCE_SIZE) + FormatShortSize(pEntry->m_nFileSize);
        }
        if (pEntry->m_nCompressedSize > 0) {
            astrText[3] = LoadStringId(IDS_COMPRESSED_SIZE) + FormatSize(pEntry->m_nCompressedSize);
            astrShort[3] = LoadStringId(IDS_COMPRESSED_SIZE) + FormatShortSize(pEntry->m_nCompressedSize);
        }
        score = pEntry->m_score;
    } else {
        DestroyProgressBar();
    }
    if (!m_pStatus)
        return;
    for (int n = 1; n <= 3; ++n)
        SetPaneText(n, astrText[n], astrShort[n]);
    // The exact counts stay at hand when a narrow window drops them.
    for (int n = 2; n <= 3; ++n)
        m_apPanes[n]->setToolTip(astrText[n]);
    // Without a picture the score is a default one, which replaces the previous picture's score.
    showScore(*m_pStatus, score);
    m_pScorePane->setToolTip(pEntry ? withSourceRatio(scoreTip(pEntry->m_params.grayscale != 0), *pEntry) : QString());
}

// Does nothing if the bar is already there, so each notice can call it without a test. Nothing is
// made while the status bar is hidden.
void CMainFrame::CreateProgressBar()
{
    if (statusBar()->isHidden() || m_pProgressBar)
        return;
    // The progress bar is no pane: it is laid by hand over the left part of pane 0, with that
    // pane's height less the inset but with a width of its own.
    QRect rc = m_apPanes[0]->geometry().adjusted(kProgressInset, kProgressInset, -kProgressInset, -kProgressInset);
    rc.setWidth(kProgressWidth);
    m_pProgressBar = new QProgressBar(statusBar());
    m_pProgressBar->setRange(0, 100);
    m_pProgressBar->setValue(0);
    m_pProgressBar->setTextVisible(false);
    m_pProgressBar->setGeometry(rc);
    m_pProgressBar->show();
}

void CMainFrame::DestroyProgressBar()
{
    delete m_pProgressBar;
}

// Takes the notices of the compression and resize jobs. It returns 1 when the notice concerned the
// current picture and 0 when it was dropped.
int CMainFrame::OnCompressNotify(WPARAM wParam, LPARAM lParam)
{
    auto* pEntry = reinterpret_cast<ImageEntry*>(lParam);
    // The pointer is compared before anything is read through it, so a notice about a picture that
    // is not current, or is no longer open, ends here without touching the record.
    if (!pEntry || !m_pDoc || pEntry != m_pDoc->GetCurrentEntry())
        return 0;
    // Completion carries no row count. It may arrive after the next job of
    // the same picture has started, so the record's state cannot tell.
    if (wParam == 0) {
        // The parameters are not reloaded here, because the user may have moved the controls while
        // the job ran.
        ShowEntryStatus(pEntry, false);
        InvalidateCompressedViews();
        return 1;
    }
    // Progress needs the status bar, but completion above does not, so the views are renewed even
    // while it is hidden.
    if (statusBar()->isHidden())
        return 1;
    // The bar may be missing in the middle of a job, after the status bar was hidden and shown
    // again.
    CreateProgressBar();
    if (m_pProgressBar) {
        // The low 16 bits hold the rows done and the next 16 the total: 0x00C80064 is 100 of 200.
        const int nDone = int(wParam & 0xFFFF);
        const int nTotal = int((wParam >> 16) & 0xFFFF);
        // Encoding fills the first half of the bar and decoding the second. With 100 of 200 rows
        // done, encoding stands at 25, decoding at 75, and a resize on its own at 50.
        int nPos = MulDiv(nDone, 50, nTotal);
        if (pEntry->m_pResizer && pEntry->m_nState == JOB_IDLE)
            nPos = MulDiv(nDone, 100, nTotal);  // a resize has the whole bar
        else if (pEntry->m_nState == JOB_DECODING)
            nPos += 50;
        m_pProgressBar->setValue(nPos);
    }
    return 1;
}

void CMainFrame::CNotifyTarget::OnNotify(UINT nMsg, WPARAM wParam, LPARAM lParam)
{
    if (nMsg == WM_COMPRESSNOTIFY)
        m_frame.OnCompressNotify(wParam, lParam);
}

// ---- parameters ------------------------------------------------------------

void CMainFrame::ScheduleApply()
{
    // Starting a running timer begins its delay again, so a burst of changes leads to one
    // compression, kApplyDelay after the last of them.
    m_applyTimer.start();
}

// Hands the shown parameters to the document. The timer calls it, and the option commands call it
// directly when there is nothing to wait for.
void CMainFrame::ApplyCurrentParameters()
{
    // A direct call may come while a delayed one is pending. It takes the pending values along, so
    // the timer must not fire for them again.
    m_applyTimer.stop();
    if (!m_pDoc)
        return;
    m_currentParams.quality = m_pCtrlBar->GetQuality();
    m_currentParams.horizontal = m_pCtrlBar->GetHorizontal();
    m_currentParams.vertical = m_pCtrlBar->GetVertical();
    // The answer 1 brings up the progress bar and clears the old score. On -1 the timer is started
    // again, so the attempt is repeated after another delay with whatever the bar shows by then.
    const int nResult = m_pDoc->StartCompression(m_currentParams, true);
    if (nResult == 1) {
        CreateProgressBar();
        showScore(*m_pStatus, ImageScore());  // the old result's score says nothing of the new one
    }
    else if (nResult == -1)
        m_applyTimer.start();
}

// Works on a copy, so asking does not change m_currentParams. Greyscale and progressive come from
// that member, the rest from the quality bar.
JpegParams CMainFrame::GetCurrentParams() const
{
    // What the window shows now, even within the 60 ms before it is applied.
    JpegParams params = m_currentParams;
    if (m_pCtrlBar) {
        params.quality = m_pCtrlBar->GetQuality();
        params.horizontal = m_pCtrlBar->GetHorizontal();
        params.vertical = m_pCtrlBar->GetVertical();
    }
    return params;
}

void CMainFrame::StepQuality(bool bUp)
{
    m_pCtrlBar->StepQuality(bUp);
}

// Makes the curve window at the first call and merely shows it again later, so the stored place is
// applied once and the user's later arrangement is kept. Returns null when there is no document.
CQualityCurveWnd* CMainFrame::ShowQualityCurve()
{
    if (!m_pDoc)
        return nullptr;
    const bool bFirst = !m_pCurveWnd;
    if (bFirst) {
        // The window gets two functions: one reads the parameters shown at the time of asking, the
        // other sets a quality chosen on the curve in the quality bar.
        m_pCurveWnd = new CQualityCurveWnd(
            *m_pDoc, [this] { return GetCurrentParams(); }, [this](int nQuality) { m_pCtrlBar->SetQuality(nQuality); },
            this);
        connect(m_pCurveWnd, &CQualityCurveWnd::FloatedInPlace, this, &CMainFrame::PlaceCurveBeside);
        const Qt::DockWidgetArea areas[] = {Qt::LeftDockWidgetArea, Qt::RightDockWidgetArea, Qt::TopDockWidgetArea,
                                            Qt::BottomDockWidgetArea};
        // The stored number is checked against the four real areas before it is cast, and anything
        // else docks on the right.
        const bool bKnownArea = std::find(std::begin(areas), std::end(areas), m_nStartCurveArea) != std::end(areas);
        addDockWidget(bKnownArea ? Qt::DockWidgetArea(m_nStartCurveArea) : Qt::RightDockWidgetArea, m_pCurveWnd);
        if (m_bStartCurveFloating) {
            // It must float before the geometry is set, because a docked window's geometry is
            // governed by the main window's layout.
            m_pCurveWnd->setFloating(true);
            if (m_sizeStartCurve.width() > 0 && m_sizeStartCurve.height() > 0)
                m_pCurveWnd->setGeometry(fitOnScreen(QRect(m_ptStartCurvePos, m_sizeStartCurve), FrameMargins()));
        }
    }
    m_pCurveWnd->show();
    // A floating window has its own geometry, and on later calls the user's own width must stand.
    if (bFirst && !m_pCurveWnd->isFloating()) {
        // A third of the window unless the user chose otherwise; once the
        // new dock is laid out, or its size hint wins.
        QTimer::singleShot(0, m_pCurveWnd, [this] {
            // The area is asked for when the timer fires, so the direction is that of the finished
            // layout: in a window 1200 wide, a curve docked at the side gets 400 unless a width is
            // stored.
            const Qt::Orientation eAcross = IsCurveBeside() ? Qt::Horizontal : Qt::Vertical;
            const int nWidth = m_nStartCurveWidth > 0 ? m_nStartCurveWidth
                                                      : (eAcross == Qt::Horizontal ? width() : height()) / 3;
            resizeDocks({m_pCurveWnd.data()}, {nWidth}, eAcross);
        });
    }
    m_pCurveWnd->raise();
    if (m_pCurveWnd->isFloating())
        m_pCurveWnd->activateWindow();
    return m_pCurveWnd;
}

// True for the left and right areas, and also when there is no area. It decides whether the dock's
// width or its height is the extent that is set and saved.
bool CMainFrame::IsCurveBeside() const
{
    const Qt::DockWidgetArea eArea = dockWidgetArea(m_pCurveWnd);
    return eArea != Qt::TopDockWidgetArea && eArea != Qt::BottomDockWidgetArea;
}

void CMainFrame::PlaceCurveBeside()
{
    // The screen under the window's centre is the one the user is looking at. There is none when
    // the centre lies off every screen, and then the widget's own screen is used.
    const QScreen* pScreen = QGuiApplication::screenAt(frameGeometry().center());
    if (!pScreen)
        pScreen = screen();
    // Before it is first shown the window has no size that means anything, so the size hint stands
    // in.
    const QSize size = m_pCurveWnd->isVisible() ? m_pCurveWnd->size() : m_pCurveWnd->sizeHint();
    m_pCurveWnd->setGeometry(BesideWindow(frameGeometry(), size, pScreen->availableGeometry(), FrameMargins()));
}

// Made once and then reused. The two functions below are called later by the batch window, so they
// test m_pDoc again for themselves.
CBatchWnd* CMainFrame::ShowBatchWindow()
{
    if (!m_pDoc)
        return nullptr;
    if (!m_pBatchWnd) {
        // What the window shows when the batch starts, not when it opened.
        const auto currentOptions = [this] {
            BatchOptions options;
            options.params = GetCurrentParams();
            options.bOptimizeCoding = m_pDoc && m_pDoc->GetOptimizeCoding();
            if (m_pDoc)
                options.photo = m_pDoc->GetPhotoOptions();
            // Without a current picture the output size stays at its default.
            if (const ImageEntry* pEntry = m_pDoc ? m_pDoc->GetCurrentEntry() : nullptr)
                options.outputSize = pEntry->m_outputSize;
            return options;
        };
        const auto openFiles = [this] {
            QStringList files;
            for (int i = 0; m_pDoc && i < m_pDoc->GetEntryCount(); ++i) {
                // A picture without a path has no file that the batch could read, so it is left
                // out.
                if (!m_pDoc->GetEntry(i)->m_strPath.isEmpty())
                    files << m_pDoc->GetEntry(i)->m_strPath;
            }
            return files;
        };
        m_pBatchWnd = new CBatchWnd(currentOptions, openFiles, this);
    }
    m_pBatchWnd->show();
    m_pBatchWnd->raise();
    m_pBatchWnd->activateWindow();
    return m_pBatchWnd;
}

void CMainFrame::EnableSampling(bool bEnable, bool bRemember)
{
    m_pCtrlBar->EnableSampling(bEnable, bRemember);
}

// ---- magnification ---------------------------------------------------------

void CMainFrame::UpdateZoomReadout(int nDivisor)
{
    // Zero means that only the factor has changed, and the last reduction is kept for the text.
    if (nDivisor != 0)
        m_nReduction = nDivisor;
    // With a reduction of 4 and a factor of 8 the pane reads "x1/4 : x8"; at full size the
    // fraction is dropped.
    SetPaneText(4, m_nReduction == 1 ? QString::asprintf("x1 : x%d", m_nZoomFactor)
                                     : QString::asprintf("x1/%d : x%d", m_nReduction, m_nZoomFactor));
}

// The member is set first, because the readout and the repainted views read it.
void CMainFrame::SetZoomFactor(int nFactor)
{
    m_nZoomFactor = nFactor;
    UpdateZoomReadout(0);
    InvalidateZoomViews();
}

void CMainFrame::StepZoomFactor(bool bUp)
{
    // A step that does not change the factor causes no repaint.
    const int nFactor = StepZoomValue(m_nZoomFactor, bUp);
    if (nFactor != m_nZoomFactor)
        SetZoomFactor(nFactor);
}

void CMainFrame::InvalidateZoomViews()
{
    for (int n = 0; n < 2; ++n) {
        if (auto* pView = qobject_cast<CZoomView*>(m_pSplitter->GetZoomView(n)))
            pView->InvalidateMagnifier();
    }
    // The outline in the source view marks what the zoom view covers, so it changes along with the
    // zoom views.
    if (CVellumineView* pSource = GetSourceView())
        pSource->UpdateOutline();
}

// Answers which parts of the picture are on screen on the compressed side, in source pixels. A
// view that is hidden or missing adds an empty rectangle.
std::vector<QRect> CMainFrame::GetShownRegions() const
{
    const CDib* pSource = m_pDoc ? m_pDoc->GetSourceImage() : nullptr;
    if (!pSource || !m_pSplitter)
        return {};
    QRect rcView, rcZoom;
    // The main view counts only if a region can be painted exactly at its reduction, since
    // otherwise its visible part is of no use as a region.
    if (auto* pView = qobject_cast<CVellumineView*>(m_pSplitter->GetMainView(1));
        pView && pView->isVisible() &&
        RegionPaintsExactly(pView->GetReduction(), QSize(pSource->GetWidth(), pSource->GetHeight()))) {
        const int r = pView->GetReduction();
        // View pixels times the reduction are source pixels: at a reduction of 2, scrolled to
        // (100, 50) with a client area of 400 by 300, the region starts at (200, 100) and measures
        // 800 by 600.
        rcView = QRect(pView->GetScrollPosition() * r, pView->GetClientSize() * r);
    }
    if (auto* pZoom = m_pSplitter->GetZoomView(1); pZoom && pZoom->isVisible()) {
        const qreal dRatio = pZoom->devicePixelRatioF();
        // The zoom view works in device pixels. Rounding up keeps a partly covered last pixel: 333
        // units at a ratio of 1.5 are 499.5, so 500.
        QRect rcDest(0, 0, int(std::ceil(pZoom->width() * dRatio)), int(std::ceil(pZoom->height() * dRatio)));
        if (!rcDest.isEmpty())
            ComputeZoomRects(rcDest, rcZoom, pSource->GetWidth(), pSource->GetHeight(), m_nZoomFactor, m_ptZoomCenter);
    }
    return MergeShownRects(rcView, rcZoom);
}

void CMainFrame::ShowRegionPieces()
{
    // Over the old output, whose converted tiles stay.
    if (auto* pView = qobject_cast<CVellumineView*>(m_pSplitter->GetMainView(1)))
        pView->viewport()->update();
    if (auto* pView = qobject_cast<CZoomView*>(m_pSplitter->GetZoomView(1)))
        pView->InvalidateMagnifier();
}

// Used when what the compressed side shows has itself changed. ShowRegionPieces and SetFlipped get
// by with a repaint, which keeps the converted picture.
void CMainFrame::InvalidateCompressedViews()
{
    if (auto* pView = qobject_cast<CVellumineView*>(m_pSplitter->GetMainView(1)))
        pView->Invalidate();
    if (auto* pView = qobject_cast<CZoomView*>(m_pSplitter->GetZoomView(1)))
        pView->Invalidate();
}

CVellumineView* CMainFrame::GetSourceView() const
{
    return m_pSplitter ? qobject_cast<CVellumineView*>(m_pSplitter->GetMainView(0)) : nullptr;
}

CVellumineView* CMainFrame::GetCounterpartView(const CVellumineView* pView) const
{
    if (!m_pSplitter)
        return nullptr;
    // Any view other than the source view is answered with the source view.
    return qobject_cast<CVellumineView*>(m_pSplitter->GetMainView(pView == m_pSplitter->GetMainView(0) ? 1 : 0));
}

CZoomView* CMainFrame::GetCounterpartZoomView(const CZoomView* pView) const
{
    if (!m_pSplitter)
        return nullptr;
    return qobject_cast<CZoomView*>(m_pSplitter->GetZoomView(pView == m_pSplitter->GetZoomView(0) ? 1 : 0));
}

// ---- tabs ------------------------------------------------------------------

CFileTabCtrl* CMainFrame::GetTabCtrl() const
{
    return m_pTabBar ? m_pTabBar->GetTabCtrl() : nullptr;
}

bool CMainFrame::IsTabBarVisible() const
{
    // isHidden tells whether the bar itself was hidden. isVisible would also be false while the
    // main window is not on screen, and the bar would then count as off.
    return m_pTabBar && !m_pTabBar->isHidden();
}

void CMainFrame::ShowTabBar(bool bShow)
{
    if (m_pTabBar)
        m_pTabBar->setVisible(bShow);
}

int CMainFrame::AddFileTab(ImageEntry* pEntry)
{
    return m_pTabBar ? m_pTabBar->AddFileTab(pEntry) : -1;
}

int CMainFrame::RemoveFileTab(int nIndex)
{
    // Without a tab bar the given index comes back unchanged.
    return m_pTabBar ? m_pTabBar->RemoveFileTab(nIndex) : nIndex;
}

void CMainFrame::SelectFileTab(int nIndex)
{
    if (m_pTabBar)
        m_pTabBar->SelectFileTab(nIndex);
}

void CMainFrame::CycleFileTab(bool bPrevious, bool bWrap)
{
    if (m_pTabBar)
        m_pTabBar->CycleFileTab(bPrevious, bWrap);
}

// The tabs call this when the user picks one. It goes to the document, which decides what current
// means for the rest of the window.
void CMainFrame::SelectEntry(int nIndex)
{
    if (m_pDoc)
        m_pDoc->SetCurrent(nIndex);
}

// ---- menus -----------------------------------------------------------------

QMenu* CMainFrame::ContextMenu(UINT nMenuId, const QString& strPopup)
{
    const QString strKey = QString::number(nMenuId) + QLatin1Char('/') + strPopup;
    // A reference into the table, so the new menu is stored by the assignment below. If none can
    // be made the entry stays null, and the next request tries again.
    QMenu*& pMenu = m_contextMenus[strKey];
    if (!pMenu) {
        pMenu = m_pCommandUI->CreateContextMenu(nMenuId, strPopup, this);
        if (pMenu)
            WatchMenuHelp(pMenu);
    }
    return pMenu;
}

// The call returns when the menu has closed. An unknown name shows nothing.
void CMainFrame::ShowContextMenu(const QString& strName, const QPoint& ptGlobal)
{
    if (QMenu* pMenu = ContextMenu(IDR_MENU_CONTEXT, strName))
        pMenu->exec(ptGlobal);
}

void CMainFrame::TrackPopupMenu(UINT nMenuId, const QString& strPopup, const QPoint& ptScreen,
                                const QRect& rcExclude)
{
    QMenu* pMenu = ContextMenu(nMenuId, strPopup);
    if (!pMenu)
        return;
    QPoint pt = ptScreen;
    // Keep the tab visible: open above it when there is no room below.
    if (const QScreen* pScreen = QApplication::screenAt(ptScreen)) {
        const QSize size = pMenu->sizeHint();
        // With the screen ending at 1079, the tab's top at 1000 and a menu 200 high asked for at
        // 1030, the menu would reach 1230, so it opens at 800 instead. If that start would be
        // above 0 it stays below the tab.
        if (pt.y() + size.height() > pScreen->availableGeometry().bottom() && rcExclude.top() - size.height() >= 0)
            pt.setY(rcExclude.top() - size.height());
    }
    pMenu->exec(pt);
}

// Removes the old tool items from all menus and inserts the new ones before the register command.
// Taking them out first makes it usable for any change of the list, an emptied one included.
void CMainFrame::RebuildToolsMenu(const CToolArray& tools)
{
    QMenuBar* pMenuBar = menuBar();
    for (QMenu* pMenu : pMenuBar->findChildren<QMenu*>()) {
        // actions() returns a list of its own, so items can be removed while the loop runs.
        for (QAction* pItem : pMenu->actions()) {
            const UINT nID = pItem->data().toUInt();
            if (nID >= ID_TOOL_FIRST && nID <= ID_TOOL_LAST) {
                pMenu->removeAction(pItem);
                // Items made by an earlier call have the menu as their parent and are deleted. An
                // action that belongs elsewhere is only taken out of the menu.
                if (pItem->parent() == pMenu)
                    pItem->deleteLater();
            }
        }
    }
    QMenu* pToolsMenu = m_pCommandUI->FindMenuHolding(pMenuBar, ID_TOOL_REGISTER);
    QAction* pRegister = m_pCommandUI->GetAction(ID_TOOL_REGISTER);
    // The register command marks the place. Without it there is nowhere to insert, and the menu
    // stays without tools.
    if (!pToolsMenu || !pRegister)
        return;
    // Tools beyond the reserved range of IDs get no item, since their IDs would run into other
    // commands.
    const int nCount = qMin(tools.GetSize(), int(ID_TOOL_LAST - ID_TOOL_FIRST + 1));
    for (int i = 0; i < nCount; ++i) {
        const ToolEntry* pTool = tools.GetAt(i);
        if (!pTool)
            continue;
        // The ID and the digit both follow the index, so a skipped entry leaves a gap and the
        // later tools keep theirs. Tool 0 shows Ctrl+1 and tool 9 shows Ctrl+0. The part after the
        // tab is display text and does not set a shortcut.
        const UINT nID = ID_TOOL_FIRST + UINT(i);
        // One arg() call: a "%1" in the title stays text.
        auto* pItem = new QAction(QStringLiteral("%1\tCtrl+%2").arg(pTool->m_strTitle, QString::number((i + 1) % 10)),
                                  pToolsMenu);
        pItem->setData(nID);
        if (QAction* pShared = m_pCommandUI->GetAction(nID))
            pItem->setStatusTip(pShared->statusTip());
        m_router.AddAction(pItem);
        // Each item goes directly before the register command, so the tools stand in the order of
        // the list.
        pToolsMenu->insertAction(pRegister, pItem);
    }
}

// ---- commands --------------------------------------------------------------

bool CMainFrame::OnCommand(UINT nID)
{
    // Returns true when the command was handled. Most entries here need a matching case in
    // OnUpdateCommand, which sets the state shown in menus and toolbar.
    switch (nID) {
    case ID_VIEW_SPLIT_EQUAL:
        m_pSplitter->EqualSplit();
        return true;
    case ID_VIEW_ZOOM:
        m_pSplitter->ToggleZoomViews();
        return true;
    case ID_VIEW_ZOOM_FIXED:
        m_bZoomFixed = !m_bZoomFixed;
        InvalidateZoomViews();
        return true;
    case ID_ZOOM_1:
    case ID_ZOOM_2:
    case ID_ZOOM_4:
    case ID_ZOOM_8:
        // Relies on the four IDs being consecutive: ID_ZOOM_4 is 2 above ID_ZOOM_1, and 1 << 2 is
        // 4. OnUpdateCommand uses the same relation.
        SetZoomFactor(1 << (nID - ID_ZOOM_1));
        return true;
    case ID_VIEW_SPLIT_HORZ:
    case ID_VIEW_SPLIT_VERT:
        m_bHorizontalSplit = nID == ID_VIEW_SPLIT_HORZ ? 1 : 0;
        m_pSplitter->SetOrientation(m_bHorizontalSplit != 0);
        return true;
    case ID_VIEW_SOURCE:
        m_pSplitter->ToggleSourcePanes();
        return true;
    case ID_OPTION_GRAYSCALE:
        // Applied without the delay, since one click is one complete change. A quality still
        // waiting for the timer goes along with it.
        m_currentParams.grayscale = !m_currentParams.grayscale;
        ApplyCurrentParameters();
        return true;
    case ID_OPTION_PROGRESSIVE:
        m_currentParams.progressive = !m_currentParams.progressive;
        ApplyCurrentParameters();
        return true;
    case ID_WINDOW_NEXT:
    case ID_WINDOW_PREV:
        CycleFileTab(nID == ID_WINDOW_PREV, true);
        return true;
    case ID_NEXT_FOCUS:
    case ID_PREV_FOCUS:
        MoveFocus(nID == ID_NEXT_FOCUS);
        return true;
    case ID_VIEW_FILE_TAB:
        ShowTabBar(!IsTabBarVisible());
        return true;
    case ID_VIEW_TOOLBAR:
        m_pToolBar->setVisible(m_pToolBar->isHidden());
        return true;
    case ID_VIEW_STATUS_BAR:
        statusBar()->setVisible(statusBar()->isHidden());
        // CreateProgressBar makes none while the status bar is hidden. If the bar is shown again
        // during a job, the next progress notice brings a new one.
        if (statusBar()->isHidden())
            DestroyProgressBar();
        return true;
    case ID_TOOL_SIZE_CURVE:
        ShowQualityCurve();
        return true;
    case ID_VIEW_SPLIT_COMPARE:
        m_bSplitCompare = !m_bSplitCompare;
        // The compressed main view is repainted, and both zoom views follow through
        // InvalidateZoomViews.
        if (auto* pView = qobject_cast<CVellumineView*>(m_pSplitter->GetMainView(1)))
            pView->Repaint();
        InvalidateZoomViews();
        return true;
    case ID_VIEW_ZOOM_OUTLINE:
    case ID_VIEW_OPEN_FITTED: {
        // One path serves both options: the reference picks the member to flip, and the same test
        // picks the key. The value is written at once.
        bool& bOption = nID == ID_VIEW_ZOOM_OUTLINE ? m_bZoomOutline : m_bOpenFitted;
        bOption = !bOption;
        CProfileSection profile(QString::fromLatin1(kViewsSection));
        profile.WriteInt(QString::fromLatin1(nID == ID_VIEW_ZOOM_OUTLINE ? kZoomOutlineKey : kOpenFittedKey),
                         bOption ? 1 : 0);
        // The outline is visible now and must be redrawn; the other option does not touch the
        // pictures already shown.
        if (CVellumineView* pSource = GetSourceView(); pSource && nID == ID_VIEW_ZOOM_OUTLINE)
            pSource->UpdateOutline();
        return true;
    }
    case ID_VIEW_OUTPUT_SIZE:
        m_pSizeBar->FocusSize();
        return true;
    case ID_FILE_BATCH:
        ShowBatchWindow();
        return true;
    default:
        return m_diffMode.OnCommand(nID);
    }
}

bool CMainFrame::OnUpdateCommand(CCmdUI& cmdUI)
{
    // Zero while there is no tab control, which disables the tab commands below.
    const int nTabs = GetTabCtrl() ? GetTabCtrl()->GetItemCount() : 0;
    switch (cmdUI.m_nID) {
    // These have no state to show. The case only says that the frame handles them.
    case ID_VIEW_SPLIT_EQUAL:
    case ID_NEXT_FOCUS:
    case ID_PREV_FOCUS:
        break;
    case ID_VIEW_ZOOM:
        cmdUI.SetCheck(m_pSplitter->IsZoomShown() ? 1 : 0);
        break;
    case ID_VIEW_ZOOM_FIXED:
        cmdUI.SetCheck(m_bZoomFixed);
        break;
    case ID_ZOOM_1:
    case ID_ZOOM_2:
    case ID_ZOOM_4:
    case ID_ZOOM_8:
        // The shift binds more tightly than the comparison, so the factor is compared with 1, 2, 4
        // or 8.
        cmdUI.SetRadio(m_nZoomFactor == 1 << (cmdUI.m_nID - ID_ZOOM_1));
        break;
    case ID_VIEW_SPLIT_HORZ:
        cmdUI.SetRadio(m_bHorizontalSplit != 0);
        break;
    case ID_VIEW_SPLIT_VERT:
        cmdUI.SetRadio(m_bHorizontalSplit == 0);
        break;
    case ID_VIEW_SOURCE:
        cmdUI.SetCheck(m_pSplitter->IsSourceShown() ? 1 : 0);
        break;
    case ID_OPTION_GRAYSCALE:
        cmdUI.SetCheck(m_currentParams.grayscale != 0 ? 1 : 0);
        break;
    case ID_OPTION_PROGRESSIVE:
        cmdUI.SetCheck(m_currentParams.progressive != 0 ? 1 : 0);
        break;
    case ID_WINDOW_NEXT:
    case ID_WINDOW_PREV:
        // With a single tab there is no other to go to.
        cmdUI.Enable(nTabs > 1);
        break;
    case ID_VIEW_FILE_TAB:
        cmdUI.Enable(nTabs > 0);
        cmdUI.SetCheck(IsTabBarVisible() ? 1 : 0);
        break;
    case ID_VIEW_TOOLBAR:
        cmdUI.SetCheck(m_pToolBar->isHidden() ? 0 : 1);
        break;
    case ID_VIEW_STATUS_BAR:
        cmdUI.SetCheck(statusBar()->isHidden() ? 0 : 1);
        break;
    case ID_TOOL_SIZE_CURVE:
    case ID_FILE_BATCH:
        cmdUI.Enable(m_pDoc != nullptr);
        break;
    case ID_VIEW_SPLIT_COMPARE:
        cmdUI.SetCheck(m_bSplitCompare ? 1 : 0);
        break;
    case ID_VIEW_ZOOM_OUTLINE:
        cmdUI.SetCheck(m_bZoomOutline ? 1 : 0);
        break;
    case ID_VIEW_OPEN_FITTED:
        cmdUI.SetCheck(m_bOpenFitted ? 1 : 0);
        break;
    case ID_VIEW_OUTPUT_SIZE:
        cmdUI.Enable(m_pDoc && m_pDoc->GetCurrentEntry());
        break;
    default:
        return m_diffMode.OnUpdateCommand(cmdUI);
    }
    return true;
}

// ---- focus -----------------------------------------------------------------

QWidget* CMainFrame::EnabledCombo() const
{
    QComboBox* pCombo = m_pCtrlBar->GetSamplingCombo();
    // Null while the choice is disabled, so MoveFocus can leave it out of the round.
    return pCombo->isEnabled() ? pCombo : nullptr;
}

// Moves the focus around a fixed ring: quality field, sampling box, file tabs, view, and back to
// the quality field. A stop that is disabled or hidden is skipped, so with neither box nor tabs
// the ring is the field and the view.
void CMainFrame::MoveFocus(bool bForward)
{
    QWidget* pFocus = QApplication::focusWidget();
    QWidget* pEdit = m_pCtrlBar->GetQualityEdit();
    QWidget* pCombo = m_pCtrlBar->GetSamplingCombo();
    QWidget* pTabs = IsTabBarVisible() ? GetTabCtrl() : nullptr;
    QWidget* pSource = FocusView();
    QWidget* pEnabledCombo = EnabledCombo();

    QWidget* pNext = nullptr;
    if (bForward) {
        // From any widget outside the ring, as from the view, going forward leads to the quality
        // field.
        if (pFocus == pEdit)
            pNext = pEnabledCombo ? pEnabledCombo : pTabs ? pTabs : pSource;
        else if (pFocus == pCombo)
            pNext = pTabs ? pTabs : pSource;
        else if (pTabs && pFocus == GetTabCtrl())
            pNext = pSource;
        else
            pNext = pEdit;
    } else {
        // The same ring in reverse. From the view or from outside it goes to the last stop that is
        // available: the tabs, else the box, else the field.
        if (pFocus == pEdit)
            pNext = pSource;
        else if (pTabs && pFocus == GetTabCtrl())
            pNext = pEnabledCombo ? pEnabledCombo : pEdit;
        else if (pFocus == pCombo)
            pNext = pEdit;
        else
            pNext = pTabs ? pTabs : pEnabledCombo ? pEnabledCombo : pEdit;
    }
    // With a Tab reason a line edit selects its whole text, as it does for the Tab key, so typing
    // replaces the old value.
    if (pNext)
        pNext->setFocus(bForward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
}

QWidget* CMainFrame::FocusView() const
{
    // With the source panes hidden (W) the compressed view stands in, so the
    // focus never goes to a window that cannot take it.
    QWidget* pSource = GetSourceView();
    if (pSource && pSource->isHidden() && m_pSplitter->GetMainView(1))
        return m_pSplitter->GetMainView(1);
    return pSource;
}

void CMainFrame::FocusSourceView()
{
    if (QWidget* pView = FocusView())
        pView->setFocus();
}

// The frame has nothing to do with the keyboard itself, so a focus it receives is passed on to a
// view.
void CMainFrame::focusInEvent(QFocusEvent* pEvent)
{
    QMainWindow::focusInEvent(pEvent);
    FocusSourceView();
}

// ---- clipboard, drops, closing ----------------------------------------------

void CMainFrame::NoteOutputCopy(const CDib* pImage, const QByteArray& jpeg)
{
    // If the copy fails the remembered size stays as it was.
    if (!pImage || !pImage->CopyToClipboard(jpeg))
        return;
    const qint64 nBits = pImage->GetBitCount();
    // Depths up to 8 bits carry a table of 2 to the power of the depth: 256 entries, or 1024
    // bytes, at 8 bits.
    const qint64 nPalette = nBits <= 8 ? (qint64(1) << nBits) : 0;
    // A row's bits are rounded up to whole bytes and then to a multiple of 4. A 24-bit picture 101
    // wide needs 303 bytes and takes 304; with 100 rows the total is 40 + 30400 = 30440.
    // QueryClose compares this size with the user's limit.
    const qint64 nStride = ((qint64(pImage->GetWidth()) * nBits + 7) / 8 + 3) & ~qint64(3);
    m_nClipboardSize = 40 + 4 * nPalette + nStride * pImage->GetHeight();
}

void CMainFrame::dragEnterEvent(QDragEnterEvent* pEvent)
{
    // Any URL lets the drag in. Which of them are local files is sorted out when they are dropped.
    if (pEvent->mimeData()->hasUrls())
        pEvent->acceptProposedAction();
}

void CMainFrame::dropEvent(QDropEvent* pEvent)
{
    QStringList paths;
    for (const QUrl& url : pEvent->mimeData()->urls()) {
        if (url.isLocalFile())
            paths << url.toLocalFile();
    }
    pEvent->acceptProposedAction();
    activateWindow();
    raise();
    OpenDroppedFiles(paths);
}

void CMainFrame::OpenDroppedFiles(const QStringList& paths)
{
    for (const QString& strPath : paths)
        m_app.OpenDocumentFile(strPath);
}

void CMainFrame::ShowWaitCursor(bool bShow)
{
    if (bShow)
        setCursor(Qt::WaitCursor);
    else
        unsetCursor();
}

void CMainFrame::EnableMainWindow(bool bEnable)
{
    setEnabled(bEnable);
}

void CMainFrame::ActivateMainWindow()
{
    raise();
    activateWindow();
}

// Asks everything that may stop the closing, and returns false as soon as one answer does. The
// document comes first, then the clipboard, and the jobs are tested last because the questions
// give them time to start.
bool CMainFrame::QueryClose()
{
    if (!m_pDoc || !m_pDoc->CanCloseAll())
        return false;
    const CAppSettings& settings = m_app.GetSettings();
    // The limit is stored in units of 1024 bytes, so 500 means 512000. The question is left out
    // when the clipboard no longer belongs to this program, since clearing it would remove someone
    // else's data.
    if (settings.m_bClearClipboard && m_nClipboardSize >= qint64(settings.m_nClearClipboardSize) * 1024 &&
        CClipboard::Get().OwnsClipboard()) {
        // Cancel keeps the window open, Yes clears and closes, and No closes with the clipboard
        // left as it is.
        switch (VlmMessageBox(IDS_ASK_CLEAR_CLIPBOARD, MB_YESNOCANCEL | MB_ICONQUESTION)) {
        case IDCANCEL:
            return false;
        case IDYES:
            CClipboard::Get().Clear();
            break;
        default:
            break;
        }
    }
    // The questions ran event loops, in which the apply timer may have
    // started a job. Nothing may start from here on; a refused close keeps
    // the pending change.
    const bool bPending = m_applyTimer.isActive();
    m_applyTimer.stop();
    if (m_pDoc->IsAnyJobBusy()) {
        if (bPending)
            m_applyTimer.start();
        return false;
    }
    return true;
}

void CMainFrame::closeEvent(QCloseEvent* pEvent)
{
    if (QueryClose())
        pEvent->accept();
    else
        pEvent->ignore();
}

// Writes the values that differ from those ReadPlacement found, and leaves the others untouched in
// the profile.
void CMainFrame::SavePlacement()
{
    CProfileSection profile(QString::fromLatin1(kWindowSection));
    // For a maximised window the normal geometry is the one it returns to, so that is what is
    // saved. If there is none, the present geometry is used.
    const QRect rcNormal = normalGeometry().isValid() ? normalGeometry() : geometry();
    if (rcNormal.topLeft() != m_ptStartPos)
        profile.WritePair(QStringLiteral("Position"), rcNormal.x(), rcNormal.y());
    if (rcNormal.size() != m_sizeStart)
        profile.WritePair(QStringLiteral("Size"), rcNormal.width(), rcNormal.height());
    // A minimised window is saved as a normal one, so the program does not start minimised.
    const int nShowCmd = isMaximized() ? CVellumineApp::SW_SHOWMAXIMIZED : CVellumineApp::SW_SHOWNORMAL;
    if (nShowCmd != m_nStartShowCmd)
        profile.WriteInt(QStringLiteral("ShowCmd"), nShowCmd);
    if (m_bHorizontalSplit != m_bStartHorizontalSplit)
        profile.WriteInt(QStringLiteral("HolizontalSplit"), m_bHorizontalSplit);
    if (m_pSplitter) {
        const auto [nCol, nRow] = m_pSplitter->GetSplitPercents();
        if (nCol != m_nStartColPercent || nRow != m_nStartRowPercent)
            profile.WritePair(QStringLiteral("Split"), nCol, nRow);
    }
    // If the curve window was never opened in this run, its stored place stays as it was.
    if (m_pCurveWnd) {
        const int nArea = dockWidgetArea(m_pCurveWnd);
        // No area is not a place to dock at next time, so the stored one is kept.
        if (nArea != Qt::NoDockWidgetArea && nArea != m_nStartCurveArea)
            profile.WriteInt(QStringLiteral("CurveArea"), nArea);
        const int bFloating = m_pCurveWnd->isFloating() ? 1 : 0;
        if (bFloating != m_bStartCurveFloating)
            profile.WriteInt(QStringLiteral("CurveFloating"), bFloating);
        // Each place keeps its own geometry: docking does not forget where it floated.
        if (bFloating) {
            const QRect rc = m_pCurveWnd->geometry();
            if (rc.topLeft() != m_ptStartCurvePos)
                profile.WritePair(QStringLiteral("CurvePosition"), rc.x(), rc.y());
            if (rc.size() != m_sizeStartCurve)
                profile.WritePair(QStringLiteral("CurveSize"), rc.width(), rc.height());
        } else {
            // One key holds the extent across the dock: the width at the sides, the height at the
            // top or bottom. ShowQualityCurve applies it in the same direction.
            const int nWidth = IsCurveBeside() ? m_pCurveWnd->width() : m_pCurveWnd->height();
            if (nWidth != m_nStartCurveWidth)
                profile.WriteInt(QStringLiteral("CurveDockWidth"), nWidth);
        }
    }
}
