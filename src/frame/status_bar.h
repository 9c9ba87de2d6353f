#pragma once
// The main window's status bar: pane 0 takes what is left, panes 1 to 4 keep
// their widths while there is room. In a narrower window a pane with a short
// form shows that first; then panes go whole, in the order least wanted
// first, so no text is cut midway and the window can be made as narrow as a
// user wants.
#include <QLabel>
#include <QStatusBar>

#include <vector>

class CStatusBar : public QStatusBar {
    Q_OBJECT
public:
    explicit CStatusBar(QWidget* pParent = nullptr);

    // Pane 0 first, then panes 1, 2, ... which ask for SetPaneWidth's width.
    QLabel* AddPane(const QString& strText);
    // nShortWidth, when not 0, is the room of the pane's short form.
    void SetPaneWidth(int nPane, int nWidth, int nShortWidth = 0);
    // The text shown while there is room, and the one shown when there is not.
    void SetPaneText(int nPane, const QString& strText, const QString& strShort = QString());
    QLabel* GetPane(int nPane) const;
    // The width pane nPane asks for.
    int GetPaneWidth(int nPane) const;
    // The pane's full text, whichever form it shows.
    QString GetPaneText(int nPane) const;
    // The panes from the most wanted: the order they keep their room in.
    void SetKeepOrder(const std::vector<int>& order);
    // Room pane 0 keeps before the others get any.
    void SetReservedRoom(int nWidth);

protected:
    void resizeEvent(QResizeEvent* pEvent) override;
    bool eventFilter(QObject* pWatched, QEvent* pEvent) override;

private:
    class CPane;
    // Shares the panes' room out again.
    void ShareRoom();

    std::vector<CPane*> m_panes;
    std::vector<int> m_order;
    int m_nReserved = 0;
};
