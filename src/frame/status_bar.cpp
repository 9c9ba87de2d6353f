#include "frame/status_bar.h"

#include <algorithm>

// A pane that asks for its allotted width and accepts less while the layout
// settles; it never holds the window wider than the screen allows.
class CStatusBar::CPane : public QLabel {
public:
    using QLabel::QLabel;
    void SetWidth(int nWidth)
    {
        if (nWidth == m_nWidth)
            return;
        m_nWidth = nWidth;
        updateGeometry();
    }
    QSize sizeHint() const override { return QSize(m_nWidth, QLabel::sizeHint().height()); }
    QSize minimumSizeHint() const override { return QSize(0, QLabel::minimumSizeHint().height()); }

private:
    int m_nWidth = 0;
};

CStatusBar::CStatusBar(QWidget* pParent) : QStatusBar(pParent)
{
    setSizeGripEnabled(false);
}

QLabel* CStatusBar::AddPane(const QString& strText)
{
    auto* pPane = new CPane(strText, this);
    if (m_panes.empty()) {
        // Its text never widens the window; it is cut instead.
        pPane->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        addWidget(pPane, 1);
    } else {
        pPane->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Preferred);
        addPermanentWidget(pPane);
    }
    m_panes.push_back(pPane);
    m_widths.push_back(0);
    return pPane;
}

void CStatusBar::SetPaneWidth(int nPane, int nWidth)
{
    if (nPane < 1 || nPane >= int(m_panes.size()))
        return;
    m_widths[size_t(nPane)] = nWidth;
    m_panes[size_t(nPane)]->SetWidth(nWidth);
}

QLabel* CStatusBar::GetPane(int nPane) const
{
    return nPane >= 0 && nPane < int(m_panes.size()) ? m_panes[size_t(nPane)] : nullptr;
}

int CStatusBar::GetPaneWidth(int nPane) const
{
    return nPane >= 0 && nPane < int(m_widths.size()) ? m_widths[size_t(nPane)] : 0;
}

void CStatusBar::resizeEvent(QResizeEvent* pEvent)
{
    // The layout has placed the panes for the new size by now.
    QStatusBar::resizeEvent(pEvent);
    CutPanes();
}

void CStatusBar::CutPanes()
{
    int nRoom = 0;
    for (const CPane* pPane : m_panes) {
        if (!pPane->isHidden())
            nRoom += pPane->width();
    }
    for (size_t n = 1; n < m_panes.size(); ++n) {
        if (m_panes[n]->isHidden())
            continue;
        const int nWidth = std::min(m_widths[n], nRoom);
        m_panes[n]->SetWidth(nWidth);
        nRoom -= nWidth;
    }
}
