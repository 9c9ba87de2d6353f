#pragma once
// The help page in a window of our own, so that it opens on a machine without
// a desktop browser: the page with its section links, a find bar (Ctrl+F;
// Enter or F3 the next match, Shift+F3 the previous, Esc closes the bar), and
// a button that hands the page to the desktop's browser.
#include <QString>
#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;
class QTextBrowser;

class CHelpWindow : public QWidget {
    Q_OBJECT
public:
    // A window of its own even with an owner, which takes it along when it goes.
    explicit CHelpWindow(QWidget* pOwner = nullptr);

    // Shows the page at strPath from its top; false when it cannot be read.
    bool Load(const QString& strPath);

    // Opens the find bar with the focus in its field, its text selected.
    void ShowFindBar();
    // The next match of the find text after the selection (before it when
    // bBackward), wrapping at the page's end; it becomes the selection.
    bool FindNext(bool bBackward);
    // The page in the desktop's browser; a failure is told.
    void OpenInBrowser();

    QTextBrowser* GetBrowser() const { return m_pBrowser; }
    QLineEdit* GetFindEdit() const { return m_pFindEdit; }
    QWidget* GetFindBar() const { return m_pFindBar; }
    QLabel* GetFindStatus() const { return m_pFindStatus; }
    QPushButton* GetBrowserButton() const { return m_pBrowserButton; }

private:
    QWidget* makeFindBar();

    QString m_strPath;
    QTextBrowser* m_pBrowser = nullptr;
    QPushButton* m_pBrowserButton = nullptr;
    QWidget* m_pFindBar = nullptr;
    QLineEdit* m_pFindEdit = nullptr;
    QLabel* m_pFindStatus = nullptr;
};
