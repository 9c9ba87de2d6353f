#include "frame/status_bar.h"

#include <QEvent>
#include <QTimer>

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
    void SetTexts(const QString& strText, const QString& strShort)
    {
        m_strText = strText;
        m_strShort = strShort;
        ShowForm();
    }
    void SetShort(bool bShort)
    {
        m_bShort = bShort;
        ShowForm();
    }
    const QString& GetText() const { return m_strText; }
    QSize sizeHint() const override { return QSize(m_nWidth, QLabel::sizeHint().height()); }
    QSize minimumSizeHint() const override { return QSize(0, QLabel::minimumSizeHint().height()); }

    int m_nFullWidth = 0;
    int m_nShortWidth = 0;

private:
    void ShowForm() { setText(m_bShort && !m_strShort.isEmpty() ? m_strShort : m_strText); }

    int m_nWidth = 0;
    bool m_bShort = false;
    QString m_strText;
    QString m_strShort;
};

CStatusBar::CStatusBar(QWidget* pParent) : QStatusBar(pParent)
{
    setSizeGripEnabled(false);
}

QLabel* CStatusBar::AddPane(const QString& strText)
{
    auto* pPane = new CPane(strText, this);
    pPane->SetTexts(strText, QString());
    pPane->installEventFilter(this);
    if (m_panes.empty()) {
        // Its text never widens the window; it is cut instead.
        pPane->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        addWidget(pPane, 1);
    } else {
        pPane->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Preferred);
        addPermanentWidget(pPane);
        m_order.push_back(int(m_panes.size()));
    }
    m_panes.push_back(pPane);
    return pPane;
}

void CStatusBar::SetPaneWidth(int nPane, int nWidth, int nShortWidth)
{
    if (nPane < 1 || nPane >= int(m_panes.size()))
        return;
    CPane* pPane = m_panes[size_t(nPane)];
    pPane->m_nFullWidth = nWidth;
    pPane->m_nShortWidth = nShortWidth > 0 ? std::min(nShortWidth, nWidth) : nWidth;
    pPane->SetWidth(nWidth);
}

void CStatusBar::SetPaneText(int nPane, const QString& strText, const QString& strShort)
{
    if (nPane >= 0 && nPane < int(m_panes.size()))
        m_panes[size_t(nPane)]->SetTexts(strText, strShort);
}

QLabel* CStatusBar::GetPane(int nPane) const
{
    return nPane >= 0 && nPane < int(m_panes.size()) ? m_panes[size_t(nPane)] : nullptr;
}

int CStatusBar::GetPaneWidth(int nPane) const
{
    return nPane >= 1 && nPane < int(m_panes.size()) ? m_panes[size_t(nPane)]->m_nFullWidth : 0;
}

QString CStatusBar::GetPaneText(int nPane) const
{
    return nPane >= 0 && nPane < int(m_panes.size()) ? m_panes[size_t(nPane)]->GetText() : QString();
}

void CStatusBar::SetKeepOrder(const std::vector<int>& order)
{
    m_order = order;
    ShareRoom();
}

void CStatusBar::SetReservedRoom(int nWidth)
{
    m_nReserved = nWidth;
    ShareRoom();
}

void CStatusBar::resizeEvent(QResizeEvent* pEvent)
{
    // The layout has placed the panes for the new size by now.
    QStatusBar::resizeEvent(pEvent);
    ShareRoom();
}

// A pane shown or hidden changes the room without resizing the bar: share it
// again once the layout has placed the panes.
bool CStatusBar::eventFilter(QObject* pWatched, QEvent* pEvent)
{
    if (pEvent->type() == QEvent::ShowToParent || pEvent->type() == QEvent::HideToParent)
        QTimer::singleShot(0, this, &CStatusBar::ShareRoom);
    return QStatusBar::eventFilter(pWatched, pEvent);
}

void CStatusBar::ShareRoom()
{
    int nRoom = 0;
    for (const CPane* pPane : m_panes) {
        if (!pPane->isHidden())
            nRoom += pPane->width();
    }
    nRoom -= std::min(nRoom, m_nReserved);
    // The short forms first, from the most wanted pane; one that does not fit
    // gets nothing, and a narrower one after it may still fit.
    std::vector<int> widths(m_panes.size(), 0);
    for (const int n : m_order) {
        const CPane* pPane = m_panes[size_t(n)];
        if (!pPane->isHidden() && pPane->m_nShortWidth <= nRoom) {
            widths[size_t(n)] = pPane->m_nShortWidth;
            nRoom -= pPane->m_nShortWidth;
        }
    }
    // Then the full forms in the same order, up to the first that does not
    // fit, so a less wanted pane never shows more than a more wanted one.
    for (const int n : m_order) {
        const int nMore = m_panes[size_t(n)]->m_nFullWidth - widths[size_t(n)];
        if (widths[size_t(n)] == 0 || nMore == 0)
            continue;
        if (nMore > nRoom)
            break;
        widths[size_t(n)] += nMore;
        nRoom -= nMore;
    }
    // A hidden pane keeps its room for when it comes back.
    for (const int n : m_order) {
        CPane* pPane = m_panes[size_t(n)];
        if (pPane->isHidden())
            continue;
        pPane->SetWidth(widths[size_t(n)]);
        pPane->SetShort(widths[size_t(n)] < pPane->m_nFullWidth);
    }
}
