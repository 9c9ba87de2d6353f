#pragma once
// Arrows beside a number edit: each step reads the edit's number, moves it by
// one within the range and writes it back. Up and Down in the edit step too.
#include <QWidget>

class QLineEdit;
class QToolButton;

class CUpDownCtrl : public QWidget {
    Q_OBJECT
public:
    CUpDownCtrl(QLineEdit* pBuddy, QWidget* pParent);

    void SetRange(int nLower, int nUpper);
    void SetPos(int nPos);
    // +1 up, -1 down.
    void Step(int nDelta);

    QToolButton* GetUpButton() const { return m_pUp; }
    QToolButton* GetDownButton() const { return m_pDown; }

protected:
    bool eventFilter(QObject* pWatched, QEvent* pEvent) override;
    void resizeEvent(QResizeEvent* pEvent) override;

private:
    QLineEdit* m_pBuddy;
    QToolButton* m_pUp;
    QToolButton* m_pDown;
    int m_nLower = 0;
    int m_nUpper = 100;
    int m_nPos = 0;
};
