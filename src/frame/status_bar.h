#pragma once
// The main window's status bar: pane 0 takes what is left, panes 1 to 4 keep
// their widths while there is room. In a narrower window the panes are cut,
// the last one first, so the window can be made as narrow as a user wants.
#include <QLabel>
#include <QStatusBar>

#include <vector>

class CStatusBar : public QStatusBar {
    Q_OBJECT
public:
    explicit CStatusBar(QWidget* pParent = nullptr);

    // Pane 0 first, then panes 1, 2, ... which ask for SetPaneWidth's width.
    QLabel* AddPane(const QString& strText);
    void SetPaneWidth(int nPane, int nWidth);
    QLabel* GetPane(int nPane) const;
    // The width pane nPane asks for.
    int GetPaneWidth(int nPane) const;

protected:
    void resizeEvent(QResizeEvent* pEvent) override;

private:
    class CPane;
    // Shares the panes' room out again, in order.
    void CutPanes();

    std::vector<CPane*> m_panes;
    std::vector<int> m_widths;
};
