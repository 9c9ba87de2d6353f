#pragma once
// The tab control of the file-tab bar: one tab per open picture, in the
// document's order, showing the picture's name and a small icon. The tab's
// index is the picture's index in the document.
#include "platform/wheel_notches.h"
#include "platform/win_types.h"

#include <QHash>
#include <QIcon>
#include <QList>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>
#include <QTabBar>

#include <functional>

class ImageEntry;

// What the tabs need of the main frame. The frame implements it; tests use a
// fake. Called on the user-interface thread.
class CTabBarHost {
public:
    virtual ~CTabBarHost() = default;

    // Makes picture nIndex current (the document's SetCurrent).
    virtual void SelectEntry(int nIndex) = 0;
    // Pops up the context menu strPopup of menu nMenuId with its top-left
    // corner at ptScreen, owned by the main window, keeping off rcExclude
    // (screen coordinates) where it can; its commands go through the router.
    virtual void TrackPopupMenu(UINT nMenuId, const QString& strPopup, const QPoint& ptScreen,
                                const QRect& rcExclude) = 0;
};

class CFileTabCtrl : public QTabBar {
    Q_OBJECT
public:
    static constexpr int kIconSize = 16;

    // The small icon the desktop shows for a file; a null icon when it has none.
    using IconSource = std::function<QIcon(const QString& strPath)>;

    // pHost may be null: the tabs then change nothing but themselves.
    explicit CFileTabCtrl(CTabBarHost* pHost, QWidget* pParent = nullptr);

    // Appends a tab for the picture and selects it; the tab's index, or -1.
    int InsertEntryTab(const ImageEntry* pEntry);
    // Image index of the icon for the file's extension; 0 when none can be had.
    int GetExtensionIcon(const QString& strPath);

    int GetItemCount() const { return count(); }
    int GetCurSel() const { return currentIndex(); }
    // The changes the program makes itself: the frame hears nothing of them,
    // only of the user's. SetCurSel answers the previous selection, or -1
    // when nTab is no tab.
    int SetCurSel(int nTab);
    bool DeleteItem(int nTab);
    void DeleteAllItems();
    // One step to the next or previous tab, wrapping at the ends or not; the
    // frame is told when the selection moved.
    void CycleFileTab(bool bPrevious, bool bWrap);

    // The image index tab nTab shows; -1 when there is no such tab.
    int GetItemImage(int nTab) const;
    // Indices 0 to 2 from bitmap 170, then one icon per extension met.
    const QList<QIcon>& GetImageList() const { return m_imageList; }
    // Where file icons come from (the desktop's by default).
    void SetIconSource(IconSource source) { m_iconSource = std::move(source); }

protected:
    void mousePressEvent(QMouseEvent* pEvent) override;
    void wheelEvent(QWheelEvent* pEvent) override;

private:
    void onCurrentChanged();

    CTabBarHost* m_pHost;
    QList<QIcon> m_imageList;
    QHash<QString, int> m_iconCache;  // lower-cased extension to image index
    IconSource m_iconSource;
    bool m_bQuiet = false;  // set while the program itself changes the tabs
    CWheelNotches m_wheel;
};
