#pragma once
// The program's one top-level window: the four image views in the splitter,
// the toolbar and quality bar in one row, the file tabs, the status bar with
// its progress bar. It holds what the views share (magnification factor and
// centre, the fixed flag), the parameters the window shows, and timer 1,
// which applies them 60 ms after the last change.
#include "app/vellumine_app.h"
#include "batch/batch_wnd.h"
#include "curve/quality_curve_wnd.h"
#include "document/doc_interfaces.h"
#include "document/vellumine_doc.h"
#include "frame/command_router.h"
#include "frame/ctrl_bar.h"
#include "frame/size_bar.h"
#include "frame/difference_mode.h"
#include "frame/file_tab_ctrl.h"
#include "platform/cmd_target.h"
#include "platform/notify.h"
#include "views/view_frame.h"

#include <QHash>
#include <QMainWindow>
#include <QPointer>
#include <QProgressBar>
#include <QTimer>

#include <memory>

class CCommandUI;
class CQuadSplitter;
class CStatusBar;
class CTabBar;
class QLabel;
class QMenu;
class QToolBar;

class CMainFrame : public QMainWindow,
                   public CCmdTarget,
                   public CDocFrame,
                   public CViewFrame,
                   public CAppFrame,
                   public CCtrlBarHost,
                   public CTabBarHost {
    Q_OBJECT
public:
    static constexpr int kApplyDelay = 60;  // ms after the last change
    static constexpr int kPaneWidths[5] = {0, 128, 168, 168, 48};
    static constexpr int kProgressWidth = 100;
    static constexpr int kProgressInset = 2;

    // The frame of pDoc; the application and the document outlive it.
    CMainFrame(CVellumineApp& app, CVellumineDoc& doc, QWidget* pParent = nullptr);
    ~CMainFrame() override;

    // Reads the Window section and makes the client area and the bars. False
    // when the splitter, a view or a bar cannot be made.
    bool Create();
    // The frame factory for the application: the made frame, or none.
    static std::unique_ptr<QWidget> Make(CVellumineApp& app, CVellumineDoc& doc);

    // CDocFrame
    int AddFileTab(ImageEntry* pEntry) override;
    int RemoveFileTab(int nIndex) override;
    void SelectFileTab(int nIndex) override;
    void ShowEntryStatus(ImageEntry* pEntry, bool bSwitching) override;
    bool IsZoomFixed() const override { return m_bZoomFixed != 0; }
    DiffView GetDiffView() const override { return m_diffMode.GetView(); }
    bool IsFlipped() const override { return m_bFlipped; }
    void SetFlipped(bool bFlipped) override;
    bool IsSplitCompare() const override { return m_bSplitCompare; }
    int GetSplitColumn() const override;
    QRect GetZoomOutline() const override;
    bool OpensFitted() const override { return m_bOpenFitted; }
    void SetZoomFixed(bool bFixed) override { m_bZoomFixed = bFixed ? 1 : 0; }
    QPoint GetZoomCenter() const override { return m_ptZoomCenter; }
    void SetZoomCenter(const QPoint& ptCenter) override { m_ptZoomCenter = ptCenter; }
    std::vector<QRect> GetShownRegions() const override;
    void ShowRegionPieces() override;
    CNotifyReceiver* GetNotifyReceiver() override { return &m_notify; }
    void NoteClipboardCopy(const CDib* pImage) override { NoteOutputCopy(pImage, QByteArray()); }
    void NoteOutputCopy(const CDib* pImage, const QByteArray& jpeg) override;
    JpegParams GetCurrentParams() const override;
    void ShowWaitCursor(bool bShow) override;
    void EnableMainWindow(bool bEnable) override;
    void ActivateMainWindow() override;

    // CViewFrame
    int GetZoomFactor() const override { return m_nZoomFactor; }
    void StepZoomFactor(bool bUp) override;
    void InvalidateZoomViews() override;
    void UpdateZoomReadout(int nDivisor) override;
    void CycleFileTab(bool bPrevious, bool bWrap) override;
    void StepQuality(bool bUp) override;
    CVellumineView* GetCounterpartView(const CVellumineView* pView) const override;
    CZoomView* GetCounterpartZoomView(const CZoomView* pView) const override;
    void SendCommand(UINT nID) override { m_router.OnCommand(nID); }
    void ShowContextMenu(const QString& strName, const QPoint& ptGlobal) override;
    void FocusSourceView() override;
    QWidget* GetFocusView() const override { return FocusView(); }

    // CAppFrame
    void RebuildToolsMenu(const CToolArray& tools) override;
    void EnableSampling(bool bEnable, bool bRemember) override;
    void ShowOpeningProgress(int nOpening, int nTotal) override;

    // CCtrlBarHost: arms timer 1; arming it again restarts the 60 ms.
    void ScheduleApply() override;

    // CTabBarHost
    void SelectEntry(int nIndex) override;
    void TrackPopupMenu(UINT nMenuId, const QString& strPopup, const QPoint& ptScreen,
                        const QRect& rcExclude) override;

    bool OnCommand(UINT nID) override;
    bool OnUpdateCommand(CCmdUI& cmdUI) override;

    // The compressed view and the compressed zoom view drop what they drew
    // from the old output and repaint.
    void InvalidateCompressedViews();
    // Hands the bar's quality and sampling and the frame's flags to the
    // document; retried every 60 ms while the shown picture's job runs.
    void ApplyCurrentParameters();
    // WM_COMPRESSNOTIFY: 1 when the notice was for the shown picture.
    int OnCompressNotify(WPARAM wParam, LPARAM lParam);
    // Tab and Shift+Tab around the source view, the quality bar and the tabs.
    void MoveFocus(bool bForward);
    // The files are opened one by one, as if chosen in the open dialog.
    void OpenDroppedFiles(const QStringList& paths);
    // WM_CLOSE: true when the window may close.
    bool QueryClose();
    // WM_DESTROY: the Window keys that changed during the run.
    void SavePlacement();

    CCommandRouter& GetRouter() { return m_router; }
    CCommandUI* GetCommandUI() const { return m_pCommandUI.get(); }
    CQuadSplitter* GetSplitter() const { return m_pSplitter; }
    CCtrlBar* GetCtrlBar() const { return m_pCtrlBar; }
    CSizeBar* GetSizeBar() const { return m_pSizeBar; }
    CTabBar* GetTabBar() const { return m_pTabBar; }
    QToolBar* GetToolBar() const { return m_pToolBar; }
    CVellumineView* GetSourceView() const;
    // The text of status pane nPane (1 to 4).
    QString GetPaneText(int nPane) const;
    // The score pane's text, after the others.
    QString GetScoreText() const;
    // The pane naming the difference view's amplification; empty while the result shows.
    QString GetDiffPaneText() const;
    QProgressBar* GetProgressBar() const { return m_pProgressBar; }
    // The size curve's dock, made on first use and kept while the frame lives:
    // at the right unless it was put elsewhere in an earlier run.
    CQualityCurveWnd* ShowQualityCurve();
    CQualityCurveWnd* GetQualityCurve() const { return m_pCurveWnd; }
    CBatchWnd* ShowBatchWindow();
    bool IsApplyArmed() const { return m_applyTimer.isActive(); }
    qint64 GetClipboardDataSize() const { return m_nClipboardSize; }

protected:
    void closeEvent(QCloseEvent* pEvent) override;
    QMenu* createPopupMenu() override;
    void focusInEvent(QFocusEvent* pEvent) override;
    void dragEnterEvent(QDragEnterEvent* pEvent) override;
    void dropEvent(QDropEvent* pEvent) override;

private:
    class CNotifyTarget : public CNotifyReceiver {
    public:
        explicit CNotifyTarget(CMainFrame& frame) : m_frame(frame) {}
        void OnNotify(UINT nMsg, WPARAM wParam, LPARAM lParam) override;

    private:
        CMainFrame& m_frame;
    };

    void ReadPlacement();
    // What the window manager adds around a window, or a guess before the
    // frame is shown.
    QMargins FrameMargins() const;
    // The curve is docked at the left or right, or floats.
    bool IsCurveBeside() const;
    void PlaceCurveBeside();
    void ReadViewOptions();
    void OnDiffModeChanged();
    void CreateStatusBar();
    void CreateMenus();
    void SetStatusLayout(bool bMenuHelp);
    void SetPaneText(int nPane, const QString& strText, const QString& strShort = QString());
    void CreateProgressBar();
    void DestroyProgressBar();
    void SetZoomFactor(int nFactor);
    void ShowTabBar(bool bShow);
    bool IsTabBarVisible() const;
    CFileTabCtrl* GetTabCtrl() const;
    QWidget* EnabledCombo() const;
    QWidget* FocusView() const;
    QMenu* ContextMenu(UINT nMenuId, const QString& strPopup);
    void WatchMenuHelp(QMenu* pMenu);

    CVellumineApp& m_app;
    QPointer<CVellumineDoc> m_pDoc;  // gone first when a test tears down in that order

    // Window section as read, to write at the end only what changed.
    QPoint m_ptStartPos{-1, -1};
    QSize m_sizeStart{-1, -1};
    int m_nStartShowCmd = CVellumineApp::SW_SHOWNORMAL;
    int m_bHorizontalSplit = 1;
    int m_bStartHorizontalSplit = 1;
    int m_nStartColPercent = 50;
    int m_nStartRowPercent = 50;
    // The curve's place as read: its dock area, whether it floats, where it
    // floats, and its width across the dock area.
    int m_nStartCurveArea = Qt::RightDockWidgetArea;
    int m_bStartCurveFloating = 0;
    QPoint m_ptStartCurvePos{-1, -1};
    QSize m_sizeStartCurve{-1, -1};
    int m_nStartCurveWidth = -1;

    JpegParams m_currentParams{0, 0, 0, 0, 0};
    QPoint m_ptZoomCenter;
    QPointer<QProgressBar> m_pProgressBar;
    int m_nZoomFactor = 2;
    int m_bZoomFixed = 0;
    // The last image put on the clipboard, as a packed bitmap's byte count;
    // 64 bits since large pictures pass 2 GiB.
    qint64 m_nClipboardSize = 0;
    int m_nReduction = 1;
    int m_nOpenMenus = 0;  // menus open; the status bar is in its menu-help layout while any is

    CCommandRouter m_router;
    std::unique_ptr<CCommandUI> m_pCommandUI;
    CQuadSplitter* m_pSplitter = nullptr;
    QToolBar* m_pToolBar = nullptr;
    CCtrlBar* m_pCtrlBar = nullptr;
    CSizeBar* m_pSizeBar = nullptr;
    CTabBar* m_pTabBar = nullptr;
    CStatusBar* m_pStatus = nullptr;
    QLabel* m_apPanes[5] = {};
    QLabel* m_pScorePane = nullptr;
    QLabel* m_pDiffPane = nullptr;
    bool m_bFlipped = false;
    bool m_bSplitCompare = false;
    bool m_bZoomOutline = true;
    bool m_bOpenFitted = true;
    QHash<QString, QMenu*> m_contextMenus;  // by "menu id/popup"
    QTimer m_applyTimer;
    CNotifyTarget m_notify;
    CDifferenceMode m_diffMode{[this] { OnDiffModeChanged(); }};
    QPointer<CQualityCurveWnd> m_pCurveWnd;
    QPointer<CBatchWnd> m_pBatchWnd;
};
