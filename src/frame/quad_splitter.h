#pragma once
// The frame's client area: the four image views in two rows and two columns.
// Row 0's height and column 0's width are kept as percentages, so the panes keep
// their proportions when the frame is resized.
#include <QPoint>
#include <QSize>
#include <QWidget>

#include <functional>
#include <utility>

class CQuadSplitter : public QWidget {
    Q_OBJECT

public:
    // The views, in the order they are created.
    enum EView { VIEW_SOURCE, VIEW_COMPRESSED, VIEW_SOURCE_ZOOM, VIEW_COMPRESSED_ZOOM };
    // Makes one view as a child of pParent; nullptr when it cannot.
    using ViewFactory = std::function<QWidget*(EView eView, QWidget* pParent)>;

    static constexpr int kBarSize = 5;  // bar thickness, also the gap between panes
    static constexpr int kBorder = 1;   // sunken border around each pane

    explicit CQuadSplitter(QWidget* pParent = nullptr);

    // Makes the four views where the orientation puts them, then takes the
    // orientation and the percentages. False, with no view left, when a view
    // cannot be made.
    bool Create(const ViewFactory& factory, bool bHorizontal, int nColPercent, int nRowPercent);

    QWidget* GetPane(int nRow, int nCol) const { return m_apPanes[nRow][nCol]; }
    // 0 the source view, 1 the compressed view.
    QWidget* GetMainView(int n) const;
    // 0 the source zoom view, 1 the compressed zoom view.
    QWidget* GetZoomView(int n) const;

    void EqualSplit();
    void ToggleZoomViews();
    void ToggleSourcePanes();
    void SetOrientation(bool bHorizontal);

    bool IsZoomShown() const;
    bool IsSourceShown() const;
    bool IsHorizontal() const { return m_bHorizontal; }
    bool IsUserAdjusted() const { return m_bUserAdjusted; }
    // (column 0 percentage, row 0 percentage), refreshed from a drag first.
    std::pair<int, int> GetSplitPercents();

    // Lays the panes out for a client of nWidth x nHeight from the percentages.
    void ApplyPercents(int nWidth, int nHeight);
    // Takes the percentages from the pane sizes, only after the user dragged a bar.
    void RefreshPercents();

protected:
    void resizeEvent(QResizeEvent* pEvent) override;
    void paintEvent(QPaintEvent* pEvent) override;
    void mousePressEvent(QMouseEvent* pEvent) override;
    void mouseMoveEvent(QMouseEvent* pEvent) override;
    void mouseReleaseEvent(QMouseEvent* pEvent) override;

private:
    enum EHit { HIT_NONE = 0, HIT_COL_BAR = 1, HIT_ROW_BAR = 2, HIT_CROSSING = 3 };

    int HitTest(QPoint pt) const;
    void UpdateCursor(int nHit);
    void DragTo(QPoint pt);
    void LayoutPanes(QSize size);
    QRect PaneRect(int nRow, int nCol) const;

    bool m_bHorizontal = true;
    int m_nColPercent = 50;
    int m_nRowPercent = 50;
    int m_nSavedColPercent = 50;
    int m_nSavedRowPercent = 50;
    bool m_bUserAdjusted = false;

    QWidget* m_apPanes[2][2] = {};
    bool m_bCreated = false;

    // Column 0 and row 0: the sizes asked for and the sizes given in the last
    // layout, which was made for m_sizeLayout.
    int m_nColIdeal = 0;
    int m_nRowIdeal = 0;
    int m_nColSize = 0;
    int m_nRowSize = 0;
    QSize m_sizeLayout;

    int m_nDragHit = HIT_NONE;
    QPoint m_ptDragOffset;  // press point relative to the bars' top-left
};
