/*
 * Shows a local page in a text browser, with a row of buttons above and a find bar below that
 * starts hidden. The constructor builds the widgets and leads buttons and shortcuts to the same
 * few methods. Load sets the page and keeps its path, which OpenInBrowser later hands to the
 * desktop, so Load has to come first. FindNext searches from the browser's text cursor, so the
 * match one search selects is where the next one starts.
 */
#include "app/help_window.h"

#include "platform/message_box.h"
#include "resources/string_table.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

CHelpWindow::CHelpWindow(QWidget* pOwner) : QWidget(pOwner, Qt::Window)
{
    setObjectName(QStringLiteral("HelpWindow"));
    setWindowTitle(LoadStringId(IDS_HELP_TITLE));

    // The widgets are made without a parent; the window becomes their owner once their layouts are
    // joined to pLayout.
    auto* pFindButton = new QPushButton(LoadStringId(IDS_HELP_FIND));
    connect(pFindButton, &QPushButton::clicked, this, &CHelpWindow::ShowFindBar);
    m_pBrowserButton = new QPushButton(LoadStringId(IDS_HELP_OPEN_IN_BROWSER));
    connect(m_pBrowserButton, &QPushButton::clicked, this, &CHelpWindow::OpenInBrowser);
    auto* pButtons = new QHBoxLayout;
    pButtons->addWidget(pFindButton);
    pButtons->addWidget(m_pBrowserButton);
    pButtons->addStretch();

    m_pBrowser = new QTextBrowser;
    // Section links move within the page; a link to the web goes to the browser.
    m_pBrowser->setOpenExternalLinks(true);

    auto* pLayout = new QVBoxLayout(this);
    pLayout->addLayout(pButtons);
    pLayout->addWidget(m_pBrowser, 1);
    pLayout->addWidget(makeFindBar());

    // These shortcuts work wherever the focus is in the window. F3 also repeats a search while the
    // bar is hidden, since the field keeps its text.
    new QShortcut(QKeySequence::Find, this, this, &CHelpWindow::ShowFindBar);
    new QShortcut(QKeySequence(Qt::Key_F3), this, this, [this] { FindNext(false); });
    new QShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F3), this, this, [this] { FindNext(true); });

    const QSize size(760, 680);
    // At most nine tenths of the screen's free area: with 700 pixels of free height the window is
    // 630 high, not 680.
    resize(screen() ? size.boundedTo(screen()->availableSize() * 9 / 10) : size);
}

QWidget* CHelpWindow::makeFindBar()
{
    m_pFindBar = new QWidget;
    m_pFindEdit = new QLineEdit;
    m_pFindEdit->setClearButtonEnabled(true);
    auto* pLabel = new QLabel(LoadStringId(IDS_HELP_FIND_LABEL));
    pLabel->setBuddy(m_pFindEdit);
    auto* pPrevious = new QPushButton(LoadStringId(IDS_HELP_FIND_PREVIOUS));
    auto* pNext = new QPushButton(LoadStringId(IDS_HELP_FIND_NEXT));
    auto* pClose = new QPushButton(LoadStringId(IDS_HELP_FIND_CLOSE));
    m_pFindStatus = new QLabel;
    // Enter in the field is already tied to FindNext, so none of these buttons needs to act as a
    // default button.
    for (QPushButton* pButton : {pPrevious, pNext, pClose})
        pButton->setAutoDefault(false);

    auto* pLayout = new QHBoxLayout(m_pFindBar);
    pLayout->setContentsMargins(0, 0, 0, 0);
    pLayout->addWidget(pLabel);
    pLayout->addWidget(m_pFindEdit, 1);
    pLayout->addWidget(pPrevious);
    pLayout->addWidget(pNext);
    pLayout->addWidget(m_pFindStatus);
    pLayout->addWidget(pClose);

    connect(m_pFindEdit, &QLineEdit::returnPressed, this, [this] { FindNext(false); });
    connect(pNext, &QPushButton::clicked, this, [this] { FindNext(false); });
    connect(pPrevious, &QPushButton::clicked, this, [this] { FindNext(true); });
    connect(pClose, &QPushButton::clicked, m_pFindBar, &QWidget::hide);
    auto* pEscape = new QShortcut(QKeySequence(Qt::Key_Escape), m_pFindBar, m_pFindBar, &QWidget::hide);
    // Escape counts only while the focus is inside the bar; the default context would take the key
    // in the whole window.
    pEscape->setContext(Qt::WidgetWithChildrenShortcut);
    // Hidden explicitly, so that showing the window does not show the bar with it.
    m_pFindBar->hide();
    return m_pFindBar;
}

bool CHelpWindow::Load(const QString& strPath)
{
    // Tested before anything changes, so a failed load keeps the old page and its path together.
    if (!QFileInfo(strPath).isReadable())
        return false;
    m_strPath = strPath;
    m_pBrowser->setSource(QUrl::fromLocalFile(strPath));
    return true;
}

void CHelpWindow::ShowFindBar()
{
    m_pFindBar->show();
    m_pFindEdit->setFocus(Qt::ShortcutFocusReason);
    m_pFindEdit->selectAll();
}

bool CHelpWindow::FindNext(bool bBackward)
{
    const QString strText = m_pFindEdit->text();
    if (strText.isEmpty())
        return false;
    const QTextDocument::FindFlags flags = bBackward ? QTextDocument::FindBackward : QTextDocument::FindFlags();
    bool bFound = m_pBrowser->find(strText, flags);
    if (!bFound) {
        // Past the last match: go round from the other end of the page.
        const QTextCursor kept = m_pBrowser->textCursor();
        QTextCursor cursor = kept;
        // Forward starts again at the top, backward at the end. With a single match the search
        // comes round to the one already selected and still counts as found.
        cursor.movePosition(bBackward ? QTextCursor::End : QTextCursor::Start);
        m_pBrowser->setTextCursor(cursor);
        bFound = m_pBrowser->find(strText, flags);
        // No match on the whole page: the old cursor goes back, so the user's selection is not
        // lost.
        if (!bFound)
            m_pBrowser->setTextCursor(kept);
    }
    m_pFindStatus->setText(bFound ? QString() : LoadStringId(IDS_HELP_NOT_FOUND));
    return bFound;
}

void CHelpWindow::OpenInBrowser()
{
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(m_strPath)))
        VlmMessageBox(LoadStringId(IDS_HELP_BROWSER_FAILED).arg(QDir::toNativeSeparators(m_strPath)),
                      MB_OK | MB_ICONEXCLAMATION);
}
