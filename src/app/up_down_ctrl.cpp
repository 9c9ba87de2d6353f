/*
 * Two arrow buttons and an event filter on the edit both lead to Step, which computes the new
 * number and writes it to the edit. The edit may be null; the control then counts in m_nPos alone.
 */
#include "app/up_down_ctrl.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QToolButton>

#include <algorithm>

CUpDownCtrl::CUpDownCtrl(QLineEdit* pBuddy, QWidget* pParent)
    : QWidget(pParent),
      m_pBuddy(pBuddy),
      m_pUp(new QToolButton(this)),
      m_pDown(new QToolButton(this))
{
    for (QToolButton* pButton : {m_pUp, m_pDown}) {
        // Clicking an arrow leaves the focus in the edit.
        pButton->setFocusPolicy(Qt::NoFocus);
        pButton->setAutoRepeat(true);
    }
    m_pUp->setArrowType(Qt::UpArrow);
    m_pDown->setArrowType(Qt::DownArrow);
    connect(m_pUp, &QToolButton::clicked, this, [this] { Step(1); });
    connect(m_pDown, &QToolButton::clicked, this, [this] { Step(-1); });
    if (m_pBuddy)
        m_pBuddy->installEventFilter(this);
}

// Bounds may come in either order. Sorting them keeps std::clamp valid, which needs lower <=
// upper.
void CUpDownCtrl::SetRange(int nLower, int nUpper)
{
    m_nLower = std::min(nLower, nUpper);
    m_nUpper = std::max(nLower, nUpper);
}

void CUpDownCtrl::SetPos(int nPos)
{
    m_nPos = std::clamp(nPos, m_nLower, m_nUpper);
}

void CUpDownCtrl::Step(int nDelta)
{
    // The edit's number when it holds one, else the last position.
    bool bOk = false;
    const int nShown = m_pBuddy ? m_pBuddy->text().trimmed().toInt(&bOk) : 0;
    // Added in 64 bits so that a number near the int limit can't overflow. With 0 to 100, "250"
    // steps up to 100.
    SetPos(int(std::clamp<qint64>(qint64(bOk ? nShown : m_nPos) + nDelta, m_nLower, m_nUpper)));
    if (m_pBuddy)
        m_pBuddy->setText(QString::number(m_nPos));
}

bool CUpDownCtrl::eventFilter(QObject* pWatched, QEvent* pEvent)
{
    if (pWatched == m_pBuddy && pEvent->type() == QEvent::KeyPress) {
        const int nKey = static_cast<QKeyEvent*>(pEvent)->key();
        if (nKey == Qt::Key_Up || nKey == Qt::Key_Down) {
            Step(nKey == Qt::Key_Up ? 1 : -1);
            // The key is consumed, so the edit doesn't handle it as well.
            return true;
        }
    }
    return QWidget::eventFilter(pWatched, pEvent);
}

void CUpDownCtrl::resizeEvent(QResizeEvent*)
{
    const int nHalf = height() / 2;
    m_pUp->setGeometry(0, 0, width(), nHalf);
    // The lower button takes the odd pixel: height 21 splits into 10 and 11.
    m_pDown->setGeometry(0, nHalf, width(), height() - nHalf);
}
