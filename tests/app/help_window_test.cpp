// The help window as ヘルプ opens it: the page beside the executable with its
// section links, the find bar, and the way out to the desktop's browser.
#include "app/help_window.h"

#include "app/app_fakes.h"
#include "resources/command_ids.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDesktopServices>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTextBrowser>
#include <QUrl>

namespace {

// Receives the URLs QDesktopServices is asked to open for one scheme, so
// nothing is launched.
class CUrlRecorder : public QObject {
    Q_OBJECT
public:
    explicit CUrlRecorder(const QString& strScheme) : m_strScheme(strScheme)
    {
        // The slot is called by its name, so renaming open() would still compile but no URL would
        // arrive.
        QDesktopServices::setUrlHandler(m_strScheme, this, "open");
    }
    // The handler is registered for the whole program, so it must end with this object or it would
    // reach into later tests.
    ~CUrlRecorder() override { QDesktopServices::unsetUrlHandler(m_strScheme); }

    QList<QUrl> m_urls;

public slots:
    void open(const QUrl& url) { m_urls << url; }

private:
    QString m_strScheme;
};

QList<CHelpWindow*> helpWindows()
{
    QList<CHelpWindow*> windows;
    // topLevelWidgets lists hidden windows too, so a help window that was hidden and not destroyed
    // is still counted.
    for (QWidget* pWidget : QApplication::topLevelWidgets())
        if (auto* pHelp = qobject_cast<CHelpWindow*>(pWidget))
            windows << pHelp;
    return windows;
}

// The started application with its help window shown.
class HelpWindowTest : public AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        m_app.InitInstance({});
        ASSERT_TRUE(m_app.OnCommand(ID_HELP));
        // Checked before the first element is taken, since an empty list has none.
        ASSERT_EQ(helpWindows().size(), 1);
        m_pHelp = helpWindows()[0];
        m_pBrowser = m_pHelp->GetBrowser();
        // The tests below read text positions and click on them, so the window must be on screen
        // and laid out.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_pHelp));
    }
    void TearDown() override
    {
        m_app.ExitInstance(0);
        AppTest::TearDown();
    }

    // Where the text starts in the browser's viewport; empty when the page lacks it.
    QRect TextRect(const QString& strText) const
    {
        // The search starts at the top of the document, so the first occurrence on the page wins.
        const QTextCursor found = m_pBrowser->document()->find(strText);
        if (found.isNull())
            return QRect();
        QTextCursor start(found);
        start.setPosition(found.selectionStart());
        // Relative to the viewport, so the result changes with scrolling: text above the visible
        // part has a negative top, and a rectangle taken before a scroll is out of date after it.
        return m_pBrowser->cursorRect(start);
    }

    // Declared before m_app, so it is built earlier and destroyed later, and catches file URLs for
    // the application's whole life.
    CUrlRecorder m_recorder{QStringLiteral("file")};
    CTestApp m_app;
    CHelpWindow* m_pHelp = nullptr;
    QTextBrowser* m_pBrowser = nullptr;
};

TEST_F(HelpWindowTest, ShowsThePageBesideTheExecutableInOneWindow)
{
    const QString strPage = QCoreApplication::applicationDirPath() + "/vellmn.htm";
    EXPECT_TRUE(m_pHelp->isVisible());
    EXPECT_EQ(m_pBrowser->source(), QUrl::fromLocalFile(strPage));
    EXPECT_EQ(m_pHelp->windowTitle(), "ヘルプ - Vellumine");
    EXPECT_TRUE(m_pBrowser->toPlainText().contains("キー操作"));
    EXPECT_TRUE(m_recorder.m_urls.empty());  // the desktop is not asked

    // A second ヘルプ brings the same window back.
    m_pHelp->hide();
    CMessageRecorder messages;
    EXPECT_TRUE(m_app.OnCommand(ID_HELP));
    // Compares the pointers, so a second window or a new one in place of the old would fail.
    EXPECT_EQ(helpWindows(), QList<CHelpWindow*>({m_pHelp}));
    EXPECT_TRUE(m_pHelp->isVisible());
    EXPECT_TRUE(messages.Texts().empty());
}

TEST_F(HelpWindowTest, SectionLinkMovesToItsHeading)
{
    const QString strHeading = "10. キー操作";
    // If the heading were already in view, the link could work without any scrolling and the test
    // would prove nothing.
    ASSERT_GT(TextRect(strHeading).top(), m_pBrowser->viewport()->height());  // below the first screen
    const QRect rcLink = TextRect("キー操作");  // the contents list comes first
    ASSERT_TRUE(rcLink.isValid());
    // The rectangle is that of a text cursor, a thin line before the first letter; 4 pixels to the
    // right lands on the link's text.
    QTest::mouseClick(m_pBrowser->viewport(), Qt::LeftButton, Qt::NoModifier, rcLink.center() + QPoint(4, 0));
    EXPECT_GT(m_pBrowser->verticalScrollBar()->value(), 0);
    // Taken again after the scroll. The heading must now lie in the top third of the viewport.
    const QRect rcHeading = TextRect(strHeading);
    EXPECT_GE(rcHeading.top(), 0);
    EXPECT_LT(rcHeading.bottom(), m_pBrowser->viewport()->height() / 3);
    EXPECT_TRUE(m_recorder.m_urls.empty());
}

TEST_F(HelpWindowTest, FindBarSelectsEachMatchInTurnAndWraps)
{
    const QString strText = "Susie";
    std::vector<int> matches;  // where each match starts, in page order
    // The expected positions come from the document itself, so edits to the page do not break the
    // test. Passing c continues the search after the match just found.
    for (QTextCursor c = m_pBrowser->document()->find(strText); !c.isNull();
         c = m_pBrowser->document()->find(strText, c))
        matches.push_back(c.selectionStart());
    // With only two matches the next and the previous one would be the same, and a wrong direction
    // would go unseen.
    ASSERT_GE(matches.size(), 3u);
    const auto selected = [this] { return m_pBrowser->textCursor().selectionStart(); };

    EXPECT_FALSE(m_pHelp->GetFindBar()->isVisible());
    QTest::keyClick(m_pBrowser, Qt::Key_F, Qt::ControlModifier);
    ASSERT_TRUE(m_pHelp->GetFindBar()->isVisible());
    QLineEdit* pEdit = m_pHelp->GetFindEdit();
    EXPECT_TRUE(pEdit->hasFocus());
    QTest::keyClicks(pEdit, strText);
    QTest::keyClick(pEdit, Qt::Key_Return);
    EXPECT_EQ(m_pBrowser->textCursor().selectedText(), strText);
    EXPECT_EQ(selected(), matches[0]);
    QTest::keyClick(pEdit, Qt::Key_F3);
    EXPECT_EQ(selected(), matches[1]);
    QTest::keyClick(pEdit, Qt::Key_F3, Qt::ShiftModifier);
    EXPECT_EQ(selected(), matches[0]);
    // The selection is on the first match, so one more step back has to go round to the last.
    QTest::keyClick(pEdit, Qt::Key_F3, Qt::ShiftModifier);
    EXPECT_EQ(selected(), matches.back()) << "wraps to the last";
    QTest::keyClick(pEdit, Qt::Key_Return);
    EXPECT_EQ(selected(), matches[0]) << "wraps to the first";

    // A text the page lacks keeps the selection and says so.
    pEdit->setText("ありえない語句");
    QTest::keyClick(pEdit, Qt::Key_Return);
    // Still the first match, where the wrap above left it.
    EXPECT_EQ(selected(), matches[0]);
    EXPECT_EQ(m_pHelp->GetFindStatus()->text(), "見つかりません");

    // Escape closes only the find bar; the help window stays open.
    QTest::keyClick(pEdit, Qt::Key_Escape);
    EXPECT_FALSE(m_pHelp->GetFindBar()->isVisible());
    EXPECT_TRUE(m_pHelp->isVisible());
}

TEST_F(HelpWindowTest, BrowserButtonHandsThePageToTheDesktop)
{
    QPushButton* pButton = m_pHelp->GetBrowserButton();
    EXPECT_EQ(pButton->text(), "ブラウザで開く(&B)");
    CMessageRecorder messages;
    pButton->click();
    // The whole list is compared, so the page must be handed over exactly once.
    EXPECT_EQ(m_recorder.m_urls,
              QList<QUrl>({QUrl::fromLocalFile(QCoreApplication::applicationDirPath() + "/vellmn.htm")}));
    EXPECT_TRUE(messages.Texts().empty());
}

TEST(HelpWindow, MissingPageIsRefused)
{
    // Made without the fixture and its application object; Load must report the absent file by
    // returning false.
    CHelpWindow wnd;
    EXPECT_FALSE(wnd.Load(MakeTempDir() + "/vellmn.htm"));
}

}  // namespace

#include "help_window_test.moc"
