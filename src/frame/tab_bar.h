#pragma once
// The file-tab bar under the toolbar row: a bar that cannot dock or float,
// holding the tab control, and the frame's tab operations on it. Its height
// follows the tabs: the first tab's bottom plus 9 pixels.
#include <QSize>
#include <QToolBar>

class CFileTabCtrl;
class CTabBarHost;
class ImageEntry;

class CTabBar : public QToolBar {
    Q_OBJECT
public:
    static constexpr int kInitialTabWidth = 600;  // until the bar is first resized
    static constexpr int kBelowTabs = 9;          // bar height below the first tab's bottom

    // pHost receives the tabs' selections and shows their menu; may be null.
    explicit CTabBar(CTabBarHost* pHost, QWidget* pParent = nullptr);
    // Destroys the tab control before the bar.
    ~CTabBar() override;

    // Makes the tab control; false, after the memory message, when it cannot.
    bool CreateTabControl();
    CFileTabCtrl* GetTabCtrl() const { return m_pTabCtrl; }

    // Appends and selects a tab for the picture, and shows the bar once it
    // holds a second tab. The tab's index; -1 without a tab control or when
    // the tab cannot be added.
    int AddFileTab(const ImageEntry* pEntry);
    // Removes tab nIndex, or all tabs when nIndex is below 0, and selects the
    // tab to show next: its index, or -1 when none remains (the bar is then
    // hidden) or the removal failed. Without a tab control, nIndex unchanged.
    int RemoveFileTab(int nIndex);
    // Selects tab nIndex quietly: the host has already made its record current.
    void SelectFileTab(int nIndex);
    // Next or previous tab, wrapping or not; the host is told of a change.
    void CycleFileTab(bool bPrevious, bool bWrap);

    // The size the frame lays the bar out with: the toolbar's own width, and
    // the first tab's bottom plus kBelowTabs as the height.
    QSize CalcFixedLayout() const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void changeEvent(QEvent* pEvent) override;
    void resizeEvent(QResizeEvent* pEvent) override;

private:
    // Where the tab control sits: the place of the bar's first button.
    QPoint tabCtrlPos() const;

    CTabBarHost* m_pHost;
    CFileTabCtrl* m_pTabCtrl = nullptr;  // a child; none until created
};
