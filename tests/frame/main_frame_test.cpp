/*
 * Starts the real application with its main frame and drives it by commands, keys, clicks, wheel
 * turns, drops and a signal. Opening a picture or changing its settings starts a compression job
 * on a worker thread, whose notices reach the frame through the event loop; tests therefore call
 * Settle before they read panes, views or results. A counting document tells how many jobs were
 * started, and a recorder answers the message boxes. Tests of stored settings Stop the
 * application, edit or read the INI file, and Start again on the same file.
 */
#include "frame/main_frame.h"

#include "app/app_fakes.h"
#include "app/english_ui.h"
#include "app/format_size.h"
#include "app/ini_files.h"
#include "app/private_profile.h"
#include "app/profile_section.h"
#include "codec/jpeg_codec.h"
#include "curve/curve_plot.h"
#include "document/doc_fakes.h"
#include "frame/command_ui.h"
#include "frame/file_tab_ctrl.h"
#include "frame/quad_splitter.h"
#include "frame/status_bar.h"
#include "frame/tab_bar.h"
#include "image/clipboard.h"
#include "platform/session_signals.h"
#include "resources/command_ids.h"
#include "resources/string_table.h"
#include "views/view_fakes.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QAccessible>
#include <QApplication>
#include <QScreen>
#include <QComboBox>
#include <QScrollBar>
#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QMap>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QMimeData>
#include <QPushButton>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QUrl>
#include <QLabel>
#include <QStatusBar>
#include <QProgressBar>
#include <QTimer>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <QThread>
#include <QWheelEvent>
#include <QStyle>

#include <algorithm>
#include <csignal>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kWait = 30000;  // ms; only ever a limit for what must happen

// Counts the jobs started: each one takes one working file.
class CCountingDoc : public CTestDoc {
public:
    // Counts before the base class answers, so a job whose working file fails is counted as well.
    std::unique_ptr<CMemFile> CreateWorkFile() const override
    {
        ++m_nJobs;
        return CTestDoc::CreateWorkFile();
    }
    // Mutable because CreateWorkFile is const. Tests read it before and after a step to see how
    // many jobs that step started.
    mutable int m_nJobs = 0;
};

// Doc() may cast without a check because CreateDocument makes a CCountingDoc. The frame factory is
// set in the constructor, so it is in place before InitInstance runs.
class CFrameApp : public CVellumineApp {
public:
    CFrameApp() { SetFrameFactory(&CMainFrame::Make); }
    CCountingDoc* Doc() const { return static_cast<CCountingDoc*>(GetDocument()); }
    CMainFrame* Frame() const { return qobject_cast<CMainFrame*>(GetMainWnd()); }

protected:
    std::unique_ptr<CVellumineDoc> CreateDocument() override { return std::make_unique<CCountingDoc>(); }
};

// Pixels of the picture's area in the image that differ from the picture.
int mismatches(const QImage& shown, const CDib& dib)
{
    // An image too small to hold the picture gives -1, which fails a test for 0 as well as one for
    // more than 0.
    if (shown.width() < dib.GetWidth() || shown.height() < dib.GetHeight())
        return -1;
    int nWrong = 0;
    // Only the picture's own area is compared, from the top left corner; whatever the view draws
    // beyond it does not count.
    for (int y = 0; y < dib.GetHeight(); ++y)
        for (int x = 0; x < dib.GetWidth(); ++x)
            nWrong += shown.pixel(x, y) != PixelOf(dib, x, y);
    return nWrong;
}

// Compares what the view shows at this moment, so results and repaints have to be settled first.
int mismatches(QWidget* pView, const CDib& dib)
{
    return mismatches(CViewWindow::Grab(pView), dib);
}

// Counts the paint events a widget receives.
class CPaintCounter : public QObject {
public:
    explicit CPaintCounter(QWidget* pWidget) { pWidget->installEventFilter(this); }
    // Answering false lets the event go on to the widget, so counting does not change what is
    // painted.
    bool eventFilter(QObject*, QEvent* pEvent) override
    {
        m_nPaints += pEvent->type() == QEvent::Paint;
        return false;
    }
    int m_nPaints = 0;
};

// Compared as a whole text, both to check the question and to tell it from others in a recorder's
// callback.
const QString kAskClearClipboard = QStringLiteral("クリップボードにデータが残っています。\nデータを削除しますか?");

// The real frame of a started application, shown and active.
class MainFrameTest : public AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        // A fatal failure inside Start only leaves Start; the wrapper makes it end SetUp too, so
        // that the test body does not run with null pointers.
        ASSERT_NO_FATAL_FAILURE(Start());
    }
    void TearDown() override
    {
        // The application ends before the base class takes its own set-up down.
        Stop();
        AppTest::TearDown();
    }

    // May be called again after Stop. It waits for the window to be active because Press sends
    // keys to the focus widget, which needs an active window.
    void Start()
    {
        m_pApp = std::make_unique<CFrameApp>();
        ASSERT_TRUE(m_pApp->InitInstance({}));
        m_pFrame = m_pApp->Frame();
        m_pDoc = m_pApp->Doc();
        ASSERT_NE(m_pFrame, nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_pFrame));
        m_pFrame->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(m_pFrame));
    }
    // Harmless when called twice, as the second call finds no application; TearDown relies on this
    // after tests that stop by themselves. Running jobs are awaited first, and the plain pointers
    // are cleared because the frame and the document go with the application.
    void Stop()
    {
        if (!m_pApp)
            return;
        WaitForJobs(*m_pDoc);
        m_pApp->ExitInstance(0);
        m_pApp.reset();
        m_pFrame = nullptr;
        m_pDoc = nullptr;
    }

    // A 24-bit bitmap file in the test's folder.
    QString WritePicture(const QString& strName, int nWidth, int nHeight)
    {
        const QString strPath = m_strDir + QLatin1Char('/') + strName;
        EXPECT_TRUE(MakePattern(nWidth, nHeight, nWidth)->SaveBmp(strPath));
        return strPath;
    }
    // Answers the entry just opened while its first job may still be running. Call Settle before
    // reading its output.
    ImageEntry* Open(const QString& strName, int nWidth = 64, int nHeight = 48)
    {
        EXPECT_NE(m_pApp->OpenDocumentFile(WritePicture(strName, nWidth, nHeight)), nullptr);
        return m_pDoc->GetCurrentEntry();
    }
    // A JPEG with an XMP packet: each new metadata rule makes its output stale.
    ImageEntry* OpenPhoto(const QString& strName, int nWidth = 64, int nHeight = 48)
    {
        const QString strPath = m_strDir + QLatin1Char('/') + strName;
        JpegMetadata meta;
        const std::string strXmp = "<x:xmpmeta/>";
        meta.xmp.assign(strXmp.begin(), strXmp.end());
        const std::vector<JpegMarker> markers = BuildMetadataMarkers(meta, {});
        const std::unique_ptr<CDib> pPicture = MakePattern(nWidth, nHeight, nWidth);
        CJpegCodec codec;
        codec.SetImage(pPicture.get());
        // The codec is given pointers to the picture and the markers, so both locals have to stay
        // in scope until the file is written.
        codec.SetMarkers(&markers);
        EXPECT_TRUE(codec.CompressToFile(strPath, JpegParams{95, 1, 1, 0, 0}));
        EXPECT_NE(m_pApp->OpenDocumentFile(strPath), nullptr);
        return m_pDoc->GetCurrentEntry();
    }
    // Can answer null, since a failed EXPECT does not stop the helper; callers assert the result.
    CQualityCurveWnd* ShowCurve()
    {
        m_pFrame->SendCommand(ID_TOOL_SIZE_CURVE);
        CQualityCurveWnd* pWnd = m_pFrame->GetQualityCurve();
        EXPECT_TRUE(pWnd && QTest::qWaitForWindowExposed(pWnd));
        return pWnd;
    }
    // Types the target into the curve window and starts the search.
    void Find(CQualityCurveWnd* pWnd, uint64_t nTarget)
    {
        // Returns as soon as the search is started or answered. Where it has to measure,
        // SearchEnds waits for the outcome.
        pWnd->GetTargetEdit()->setText(QString::number(nTarget));
        QTest::mouseClick(pWnd->GetFindButton(), Qt::LeftButton);
    }
    bool SearchEnds() const
    {
        // Two minutes at most: a search may need many compressions on a busy machine.
        return QTest::qWaitFor([this] { return !m_pDoc->GetSizing().IsSearching(); }, 120000);
    }
    // Every job done and no application pending.
    bool Settle()
    {
        // Both conditions must hold at the same moment. An armed timer is about to start another
        // job, so waiting for the jobs alone could return between two of them.
        return QTest::qWaitFor([this] { return !m_pDoc->IsAnyJobBusy() && !m_pFrame->IsApplyArmed(); }, kWait) &&
               WaitForJobs(*m_pDoc);
    }
    bool TabBarShown() const { return m_pFrame->GetTabBar()->isVisible(); }
    void Press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        // Keys go to whatever has the focus, as typed keys do, and to the frame when nothing has
        // it.
        QWidget* pTarget = QApplication::focusWidget();
        QTest::keyClick(pTarget ? pTarget : m_pFrame, key, modifiers);
    }

    std::unique_ptr<CFrameApp> m_pApp;
    CMainFrame* m_pFrame = nullptr;
    CCountingDoc* m_pDoc = nullptr;
};

TEST_F(MainFrameTest, OpenedPictureFillsThePanesAndTheCompressedView)
{
    // Without a picture the size pane is empty, while the pane of the two scales already has its
    // text.
    EXPECT_EQ(m_pFrame->GetPaneText(1), QString());
    EXPECT_EQ(m_pFrame->GetPaneText(4), "x1 : x2");

    const QString strPath = WritePicture("photo.bmp", 64, 48);
    ASSERT_NE(m_pApp->OpenDocumentFile(strPath), nullptr);
    ImageEntry* pEntry = m_pDoc->GetCurrentEntry();
    ASSERT_NE(pEntry, nullptr);
    ASSERT_TRUE(Settle());

    ASSERT_NE(pEntry->m_pOutImage, nullptr);
    ASSERT_GT(pEntry->m_nCompressedSize, 0u);
    EXPECT_EQ(m_pFrame->GetPaneText(1), "64x48 (24bpp)");
    // The source size comes from the file on disk, not from the size of its pixels.
    EXPECT_EQ(m_pFrame->GetPaneText(2), QStringLiteral("元画像 ") + FormatSize(uint64_t(QFileInfo(strPath).size())));
    EXPECT_EQ(m_pFrame->GetPaneText(3), QStringLiteral("圧縮後 ") + FormatSize(pEntry->m_nCompressedSize));
    EXPECT_EQ(m_pFrame->GetProgressBar(), nullptr);
    EXPECT_FALSE(TabBarShown());

    // The compressed view shows the decoded output, not the source.
    QWidget* pCompressed = m_pFrame->GetSplitter()->GetMainView(1);
    EXPECT_EQ(mismatches(pCompressed, *pEntry->m_pOutImage), 0);
    // JPEG output differs from its source, so this proves that the match above could not have come
    // from a view still drawing the source.
    EXPECT_GT(mismatches(pCompressed, *pEntry->m_pSrcImage), 0);

    // Pane 4: the source view's reduction, then the magnification factor.
    ASSERT_TRUE(m_pFrame->GetRouter().OnCommand(ID_VIEW_REDUCE_2));
    // The first part is the source view's reduction, the second the magnifier's factor, which
    // starts at 2. A step moves the factor to 3 and the command sets 8 directly, while the
    // reduction stays.
    EXPECT_EQ(m_pFrame->GetPaneText(4), "x1/2 : x2");
    m_pFrame->StepZoomFactor(true);
    EXPECT_EQ(m_pFrame->GetPaneText(4), "x1/2 : x3");
    ASSERT_TRUE(m_pFrame->GetRouter().OnCommand(ID_ZOOM_8));
    EXPECT_EQ(m_pFrame->GetPaneText(4), "x1/2 : x8");
    ASSERT_TRUE(m_pFrame->GetRouter().OnCommand(ID_VIEW_REDUCE_1));
    EXPECT_EQ(m_pFrame->GetPaneText(4), "x1 : x8");
}

TEST_F(MainFrameTest, DroppedFilesOpenInOrderAndCtrlTabWrapsToTheFirst)
{
    // The names are not in alphabetical order, so a frame that sorted them would fail the
    // comparison of paths.
    const QStringList paths = {WritePicture("c.bmp", 40, 30), WritePicture("a.bmp", 50, 30),
                               WritePicture("b.bmp", 60, 30)};
    m_pFrame->OpenDroppedFiles(paths);
    ASSERT_TRUE(Settle());
    ASSERT_EQ(m_pDoc->GetEntryCount(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(m_pDoc->GetEntry(i)->m_strPath, paths[i]) << i;
    // The file opened last is the one shown, which is why the next Ctrl+Tab has to wrap from 2 to
    // 0.
    EXPECT_EQ(m_pDoc->GetCurrentIndex(), 2);
    EXPECT_EQ(m_pFrame->GetPaneText(1), "60x30 (24bpp)");
    EXPECT_TRUE(TabBarShown());

    QTest::keyClick(m_pFrame, Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(m_pDoc->GetCurrentIndex(), 0);
    EXPECT_EQ(m_pFrame->GetTabBar()->GetTabCtrl()->GetCurSel(), 0);
    EXPECT_EQ(m_pFrame->GetPaneText(1), "40x30 (24bpp)");
    // Qt reports Shift+Tab as a key of its own, Key_Backtab. From the first picture it wraps back
    // to index 2.
    QTest::keyClick(m_pFrame, Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(m_pDoc->GetCurrentIndex(), 2);
}

TEST_F(MainFrameTest, TabBarShowsFromTheSecondPictureAndHidesWhenAllClose)
{
    Open("one.bmp");
    ASSERT_TRUE(Settle());
    EXPECT_FALSE(TabBarShown());
    Open("two.bmp");
    ASSERT_TRUE(Settle());
    EXPECT_TRUE(TabBarShown());
    EXPECT_EQ(m_pFrame->GetTabBar()->GetTabCtrl()->GetItemCount(), 2);

    // Answers No to a save question, should one come, so that closing can go on.
    CMessageRecorder answers(IDNO);
    ASSERT_TRUE(m_pFrame->GetRouter().OnCommand(ID_FILE_CLOSE_ALL));
    EXPECT_EQ(m_pDoc->GetEntryCount(), 0);
    EXPECT_FALSE(TabBarShown());
    for (int n = 1; n <= 3; ++n)
        EXPECT_EQ(m_pFrame->GetPaneText(n), QString()) << n;
}

TEST_F(MainFrameTest, QualityChangesInABurstStartOneJob)
{
    ImageEntry* pEntry = Open("photo.bmp");
    ASSERT_TRUE(Settle());
    // Opening the picture took one job, so the count starts at 1 here.
    ASSERT_EQ(m_pDoc->m_nJobs, 1);
    const int nQuality = pEntry->m_params.quality;
    QWidget* pCompressed = m_pFrame->GetSplitter()->GetMainView(1);
    const QImage before = CViewWindow::Grab(pCompressed);
    ASSERT_EQ(mismatches(before, *pEntry->m_pOutImage), 0);
    // A scroll area draws on its viewport, so the paint events have to be counted there and not on
    // the view itself.
    CPaintCounter paints(qobject_cast<QAbstractScrollArea*>(pCompressed)->viewport());

    // Both steps come before the event loop runs again. The timer fires once after them, so the
    // quality rises by 2 and the job count goes from 1 to 2.
    m_pFrame->StepQuality(true);
    m_pFrame->StepQuality(true);
    EXPECT_TRUE(m_pFrame->IsApplyArmed());
    // The entry's own parameter changes when the timer applies the quality bar's value, so waiting
    // for it also waits for the timer.
    ASSERT_TRUE(QTest::qWaitFor([&] { return pEntry->m_params.quality == nQuality + 2; }, kWait));
    ASSERT_TRUE(Settle());
    EXPECT_EQ(m_pDoc->m_nJobs, 2);
    EXPECT_EQ(pEntry->m_bModified, 1);
    EXPECT_EQ(m_pFrame->GetPaneText(3), QStringLiteral("圧縮後 ") + FormatSize(pEntry->m_nCompressedSize));
    // The compressed view repaints with the new output.
    EXPECT_TRUE(QTest::qWaitFor([&] { return paints.m_nPaints > 0; }, 5000));
    // The new output must differ from the old picture of the view, or the match below would pass
    // without a repaint.
    ASSERT_GT(mismatches(before, *pEntry->m_pOutImage), 0);
    EXPECT_EQ(mismatches(pCompressed, *pEntry->m_pOutImage), 0);
}

TEST_F(MainFrameTest, ChangeWhileTheJobRunsIsAppliedAfterIt)
{
    ImageEntry* pEntry = Open("photo.bmp", 320, 240);
    ASSERT_TRUE(Settle());
    const int nQuality = pEntry->m_params.quality;

    m_pFrame->StepQuality(true);
    // Applies the step at once instead of waiting for the timer.
    m_pFrame->ApplyCurrentParameters();
    // The job stays busy until this thread takes its result, so the next
    // change is sure to find it running.
    ASSERT_TRUE(pEntry->IsBusy());
    ASSERT_NE(m_pFrame->GetProgressBar(), nullptr);
    EXPECT_TRUE(m_pFrame->GetProgressBar()->isVisible());

    m_pFrame->StepQuality(true);
    m_pFrame->ApplyCurrentParameters();
    // The second change cannot start while the first job is busy. It stays armed, and the entry
    // keeps the value the running job was started with.
    EXPECT_TRUE(m_pFrame->IsApplyArmed());
    EXPECT_EQ(pEntry->m_params.quality, nQuality + 1);

    ASSERT_TRUE(QTest::qWaitFor([&] { return pEntry->m_params.quality == nQuality + 2; }, kWait));
    ASSERT_TRUE(Settle());
    // One job for opening, one for quality + 1 and one for quality + 2.
    EXPECT_EQ(m_pDoc->m_nJobs, 3);
    EXPECT_EQ(m_pFrame->GetProgressBar(), nullptr);
}

TEST_F(MainFrameTest, TabAndShiftTabWalkTheRingSkippingWhatIsOff)
{
    Open("one.bmp");
    Open("two.bmp");
    ASSERT_TRUE(Settle());
    QWidget* pSource = m_pFrame->GetSourceView();
    QWidget* pEdit = m_pFrame->GetCtrlBar()->GetQualityEdit();
    QWidget* pCombo = m_pFrame->GetCtrlBar()->GetSamplingCombo();
    QWidget* pTabs = m_pFrame->GetTabBar()->GetTabCtrl();
    // Turns a focus widget into a readable name for failure messages. One that is not in the ring
    // gives its class name, and no focus gives "none".
    const auto name = [&](const QWidget* pWidget) -> std::string {
        if (pWidget == pSource)
            return "source";
        if (pWidget == pEdit)
            return "quality";
        if (pWidget == pCombo)
            return "sampling";
        if (pWidget == pTabs)
            return "tabs";
        return pWidget ? pWidget->metaObject()->className() : "none";
    };

    struct Case {
        bool bSampling;
        bool bTabs;
        std::vector<QWidget*> ring;  // forward from the source view
    };
    const Case cases[] = {
        {false, false, {pSource, pEdit}},
        {true, false, {pSource, pEdit, pCombo}},
        {false, true, {pSource, pEdit, pTabs}},
        {true, true, {pSource, pEdit, pCombo, pTabs}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "sampling " << c.bSampling << ", tabs " << c.bTabs);
        m_pFrame->EnableSampling(c.bSampling, true);
        // The command toggles the bar, so it is sent only when the bar is not yet as the case
        // wants it.
        if (TabBarShown() != c.bTabs) {
            ASSERT_TRUE(m_pFrame->GetRouter().OnCommand(ID_VIEW_FILE_TAB));
        }
        ASSERT_EQ(TabBarShown(), c.bTabs);

        pSource->setFocus();
        ASSERT_EQ(name(QApplication::focusWidget()), "source");
        // Runs one step past the last stop, and the remainder brings the ring back to its start.
        // With source, quality and tabs, the three presses reach quality, tabs and, as 3 % 3 is 0,
        // source again.
        for (size_t i = 1; i <= c.ring.size(); ++i) {
            Press(Qt::Key_Tab);
            EXPECT_EQ(name(QApplication::focusWidget()), name(c.ring[i % c.ring.size()])) << "forward " << i;
        }
        // Starts from the source view and walks the ring from its end. The index is unsigned, so
        // it is compared before it is lowered and the loop stops after 0.
        for (size_t i = c.ring.size(); i-- > 0;) {
            Press(Qt::Key_Backtab, Qt::ShiftModifier);
            EXPECT_EQ(name(QApplication::focusWidget()), name(c.ring[i])) << "backward " << i;
        }
    }

    // Any other view counts as the source view.
    m_pFrame->GetSplitter()->GetMainView(1)->setFocus();
    Press(Qt::Key_Tab);
    EXPECT_EQ(name(QApplication::focusWidget()), "quality");

    // With the source panes hidden the ring passes through the compressed view.
    ASSERT_TRUE(m_pFrame->GetRouter().OnCommand(ID_VIEW_SOURCE));
    Press(Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(QApplication::focusWidget(), m_pFrame->GetSplitter()->GetMainView(1));
}

TEST_F(MainFrameTest, WAndZAloneToggleThePanes)
{
    CQuadSplitter* pSplitter = m_pFrame->GetSplitter();
    struct Case {
        const char* pszName;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        bool bSourceShown;
        bool bZoomShown;
    };
    const Case cases[] = {
        {"W", Qt::Key_W, Qt::NoModifier, false, true},
        {"Z", Qt::Key_Z, Qt::NoModifier, true, false},
        {"Ctrl+W", Qt::Key_W, Qt::ControlModifier, true, true},
        {"Ctrl+Z", Qt::Key_Z, Qt::ControlModifier, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszName);
        // The focus is set again for each case, since Press sends the key to the focus widget and
        // a pane hidden before may have lost it.
        m_pFrame->GetSourceView()->setFocus();
        // With Ctrl held, the letters must leave both panes alone; the second press below then
        // repeats that check.
        Press(c.key, c.modifiers);
        EXPECT_EQ(pSplitter->IsSourceShown(), c.bSourceShown);
        EXPECT_EQ(pSplitter->IsZoomShown(), c.bZoomShown);
        // The same key again puts the panes back.
        Press(c.key, c.modifiers);
        EXPECT_TRUE(pSplitter->IsSourceShown());
        EXPECT_TRUE(pSplitter->IsZoomShown());
    }
}

TEST_F(MainFrameTest, ScorePaneFollowsTheShownResultAndClearsOnAChange)
{
    EXPECT_EQ(m_pFrame->GetScoreText(), QString());
    const QString strPath = WritePicture("photo.bmp", 64, 48);
    ASSERT_NE(m_pApp->OpenDocumentFile(strPath), nullptr);
    ASSERT_TRUE(Settle());
    // Scores are worked out after the job itself, so Settle alone is not enough to have them.
    ASSERT_TRUE(WaitForScores(*m_pDoc));
    ImageEntry* pEntry = m_pDoc->GetCurrentEntry();
    ASSERT_TRUE(pEntry->m_score.bComplete);
    // The output is lossy, so its SSIM is expected just below 1 and the text begins with "0.".
    EXPECT_TRUE(m_pFrame->GetScoreText().startsWith(QStringLiteral("SSIM 0.")));
    EXPECT_EQ(m_pFrame->GetScoreText(), FormatScore(pEntry->m_score));
    // Its pane comes after the four others in the status bar.
    auto* pStatus = static_cast<CStatusBar*>(m_pFrame->statusBar());
    EXPECT_EQ(pStatus->GetPaneText(5), m_pFrame->GetScoreText());
    // Compares the positions on screen, as the pane number alone does not say where a pane stands.
    EXPECT_GT(pStatus->GetPane(5)->x(), pStatus->GetPane(4)->x());

    // A change empties the pane at once; the new result's score fills it again.
    m_pFrame->StepQuality(false);
    m_pFrame->ApplyCurrentParameters();
    // Checked before the event loop runs, so the old score must be gone as soon as the new job is
    // started and not when it ends.
    EXPECT_EQ(m_pFrame->GetScoreText(), QString());
    ASSERT_TRUE(Settle());
    ASSERT_TRUE(WaitForScores(*m_pDoc));
    EXPECT_EQ(m_pFrame->GetScoreText(), FormatScore(pEntry->m_score));
    EXPECT_FALSE(m_pFrame->GetScoreText().isEmpty());

    // Its tooltip says what the result was compared with: the source's luma for grey output;
    // then what the numbers mean, the bands the word at the end follows, and what it saves
    // against the source file.
    const auto ratioLine = [pEntry] {
        // Built at each call, because the grayscale job below changes the compressed size and with
        // it the ratio.
        return QLatin1Char('\n') + FormatSourceRatio(pEntry->m_nCompressedSize, pEntry->m_nFileSize);
    };
    EXPECT_TRUE(pStatus->GetPane(5)->toolTip().startsWith(LoadStringId(IDS_SCORE_TIP)));
    EXPECT_TRUE(pStatus->GetPane(5)->toolTip().endsWith(ratioLine()));
    for (const char* pszBand : {"butteraugli 1.0 未満: ほとんどの人には劣化が見えません (「劣化なし」)",
                                "1.0 以上 2.0 未満: 注意して見ると分かります (「軽微」)",
                                "2.0 以上: 「目立つ」。3 を超えると、はっきり見えます"})
        EXPECT_TRUE(pStatus->GetPane(5)->toolTip().contains(QString::fromUtf8(pszBand))) << pszBand;
    // The output turns grey, and the tooltip's first line has to change with it while the ratio
    // line stays at the end.
    m_pFrame->SendCommand(ID_OPTION_GRAYSCALE);
    ASSERT_TRUE(Settle());
    ASSERT_TRUE(pEntry->m_params.grayscale);
    EXPECT_TRUE(pStatus->GetPane(5)->toolTip().startsWith(LoadStringId(IDS_SCORE_GRAY_TIP)));
    EXPECT_TRUE(pStatus->GetPane(5)->toolTip().endsWith(ratioLine()));
    EXPECT_TRUE(pStatus->GetPane(5)->toolTip().contains(QStringLiteral("輝度")));
}

TEST_F(MainFrameTest, TheSizeCurveFillsInAndSetsTheQualityByClickByKeysAndByTarget)
{
    ImageEntry* pEntry = Open(QStringLiteral("photo.bmp"), 120, 90);
    ASSERT_TRUE(Settle());
    m_pFrame->SendCommand(ID_TOOL_SIZE_CURVE);
    CQualityCurveWnd* pWnd = m_pFrame->GetQualityCurve();
    ASSERT_NE(pWnd, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(pWnd));
    // Sizes are kept per encoding, so the key of the current settings selects the curve that the
    // window draws.
    const SizeKey key = SizeKey::Of(pEntry->Encoding());
    const CQualitySizes& sizes = pEntry->m_sizes[key];
    // One size for each quality from 1 to 100.
    ASSERT_TRUE(QTest::qWaitFor([&] { return sizes.GetKnownCount() == 100; }, 120000));  // idle workers on a busy machine
    // The entry may know its last size before the window has been told, so the posted notices are
    // delivered before the window is read.
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(pWnd->GetPlot()->GetSizes().GetKnownCount(), 100);
    EXPECT_EQ(pWnd->GetProgressText(), QStringLiteral("全 100 点を計測しました"));
    EXPECT_TRUE(pWnd->windowTitle().endsWith(QStringLiteral("photo.bmp")));

    // A click on a point sets the quality bar, and the job's result is that point.
    QTest::mouseClick(pWnd->GetPlot(), Qt::LeftButton, {}, pWnd->GetPlot()->PointOf(40).toPoint());
    EXPECT_EQ(m_pFrame->GetCtrlBar()->GetQuality(), 40);
    ASSERT_TRUE(Settle());
    EXPECT_EQ(pEntry->m_params.quality, 40);
    // The size measured for the curve must be exactly what the real job produces at that quality,
    // or the curve would promise sizes that saving does not keep.
    EXPECT_EQ(pEntry->m_nCompressedSize, sizes.Get(40));

    // The keys do what the click does: an arrow only chooses, Enter takes.
    CCurvePlot* pPlot = pWnd->GetPlot();
    pWnd->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(pWnd));
    pPlot->setFocus();
    ASSERT_TRUE(pPlot->hasFocus());
    EXPECT_EQ(pPlot->GetSelectedQuality(), 40) << "the keys start at the current quality";
    QTest::keyClick(pPlot, Qt::Key_Right);
    EXPECT_EQ(pPlot->GetSelectedQuality(), 41);
    // The arrow moved the plot's choice to 41 while the quality bar still says 40; only Enter
    // carries it over.
    EXPECT_EQ(m_pFrame->GetCtrlBar()->GetQuality(), 40);
    QTest::keyClick(pPlot, Qt::Key_Return);
    EXPECT_EQ(m_pFrame->GetCtrlBar()->GetQuality(), 41);
    ASSERT_TRUE(Settle());
    EXPECT_EQ(pEntry->m_params.quality, 41);
    EXPECT_EQ(pEntry->m_nCompressedSize, sizes.Get(41));

    // A target: the highest quality whose size fits, found among the known sizes.
    const auto fits = [&](uint64_t nTarget) {
        // Goes through the qualities upwards and keeps the last one that fits. That is right even
        // where a higher quality happens to give a smaller size than a lower one.
        int nBest = 0;
        for (int q = 1; q <= 100; ++q)
            nBest = sizes.Get(q) <= nTarget ? q : nBest;
        return nBest;
    };
    // One byte above the size at 63, so 63 fits. A higher quality may still win if its size is no
    // larger, which is why the expected value comes from fits() and is not written as 63.
    const uint64_t nTarget = sizes.Get(63) + 1;
    pWnd->GetTargetEdit()->setText(QString::number(nTarget));
    QTest::mouseClick(pWnd->GetFindButton(), Qt::LeftButton);
    EXPECT_EQ(m_pFrame->GetCtrlBar()->GetQuality(), fits(nTarget));
    EXPECT_TRUE(pWnd->GetResultText().contains(FormatSize(sizes.Get(fits(nTarget))))) << pWnd->GetResultText().toStdString();
    ASSERT_TRUE(Settle());

    // Even quality 1 is too large: said so, with its size; the bar stays.
    const int nBefore = m_pFrame->GetCtrlBar()->GetQuality();
    // No JPEG fits into 10 bytes, so this target fails at every quality.
    pWnd->GetTargetEdit()->setText(QStringLiteral("10"));
    QTest::mouseClick(pWnd->GetFindButton(), Qt::LeftButton);
    EXPECT_EQ(pWnd->GetResultText(), QStringLiteral("品質 1 でも %1 になり、目標の %2 を超えます。")
                                         .arg(FormatSize(sizes.Get(1)), FormatSize(10)));
    EXPECT_EQ(m_pFrame->GetCtrlBar()->GetQuality(), nBefore);
    // Not a number: the window has to say so and not treat it as some size.
    pWnd->GetTargetEdit()->setText(QStringLiteral("たくさん"));
    QTest::mouseClick(pWnd->GetFindButton(), Qt::LeftButton);
    EXPECT_TRUE(pWnd->GetResultText().startsWith(QStringLiteral("目標サイズを読み取れません。")));

    // Another sampling draws another curve; closing the picture empties the window.
    m_pFrame->SendCommand(ID_OPTION_PROGRESSIVE);
    ASSERT_TRUE(Settle());
    // A few points are enough to show that the new curve is being measured; the test need not wait
    // for all 100.
    EXPECT_TRUE(QTest::qWaitFor([&] { return pWnd->GetPlot()->GetSizes().GetKnownCount() > 3; }, 120000));
    CMessageRecorder answers(IDNO);  // not saved
    m_pFrame->SendCommand(ID_FILE_CLOSE);
    EXPECT_EQ(m_pDoc->GetEntryCount(), 0);
    EXPECT_EQ(pWnd->GetPlot()->GetSizes().GetKnownCount(), 0);
    EXPECT_FALSE(pWnd->GetFindButton()->isEnabled());
    // Ends the measuring that the closed picture leaves behind before the test is over.
    EXPECT_TRUE(QTest::qWaitFor([&] { return m_pDoc->GetSizing().IsIdle(); }, 120000));
}

TEST_F(MainFrameTest, TheCurveIsMeasuredAgainUnderANewMetadataRuleAndItsSearchStartsOver)
{
    ImageEntry* pEntry = OpenPhoto(QStringLiteral("photo.jpg"));
    ASSERT_TRUE(Settle());
    CQualityCurveWnd* pWnd = ShowCurve();
    ASSERT_NE(pWnd, nullptr);
    const SizeKey key = SizeKey::Of(pEntry->Encoding());
    // Looked up again at each call instead of being kept as a reference, because the rule change
    // below empties the cache.
    const auto known = [&] { return pEntry->m_sizes[key].GetKnownCount(); };  // the cache is emptied
    ASSERT_TRUE(QTest::qWaitFor([&] { return known() == 100; }, 120000));
    // Copied as a number while it is still known; after the next line the cache holds nothing to
    // read.
    const uint64_t nTarget = pEntry->m_sizes[key].Get(50);

    m_pDoc->SetPhotoOptions({true, MetadataPolicy::StripAll});
    // Read at once after the rule change: the old sizes must be gone before any new one is
    // measured.
    EXPECT_EQ(known(), 0);
    EXPECT_EQ(pWnd->GetProgressText(), QStringLiteral("0 / 100 点を計測中"));
    // A search under way when the rule changes again starts over and ends.
    Find(pWnd, nTarget);
    ASSERT_TRUE(m_pDoc->GetSizing().IsSearching());
    m_pDoc->SetPhotoOptions({true, MetadataPolicy::KeepAll});
    // The second change must restart the search, not drop it, so it is still under way here.
    EXPECT_TRUE(m_pDoc->GetSizing().IsSearching());
    ASSERT_TRUE(SearchEnds());
    EXPECT_TRUE(pWnd->GetResultText().startsWith(QStringLiteral("目標 "))) << pWnd->GetResultText().toStdString();
    // The target is the size that quality 50 had. A higher quality may win if it is no larger, so
    // 50 is the lower limit and not the exact answer.
    EXPECT_GE(m_pFrame->GetCtrlBar()->GetQuality(), 50);
    ASSERT_TRUE(QTest::qWaitFor([&] { return known() == 100; }, 120000));
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(pWnd->GetProgressText(), QStringLiteral("全 100 点を計測しました"));
    ASSERT_TRUE(Settle());
}

TEST_F(MainFrameTest, TheCurveDropsAnAnswerThatNoLongerApplies)
{
    Open(QStringLiteral("a.bmp"));
    Open(QStringLiteral("b.bmp"));
    ASSERT_TRUE(Settle());
    CQualityCurveWnd* pWnd = ShowCurve();
    ASSERT_NE(pWnd, nullptr);
    // Not even quality 1 fits: an answer that moves nothing.
    const auto answer = [&] {
        // Ten bytes are too few for any quality, so the answer text appears and the quality bar
        // stays where it is.
        Find(pWnd, 10);
        return SearchEnds() && pWnd->GetResultText().startsWith(QStringLiteral("品質 1 でも "));
    };
    ASSERT_TRUE(answer());
    // The second of two pictures is shown, so the next one wraps round to the first.
    m_pFrame->CycleFileTab(false, true);
    EXPECT_EQ(pWnd->GetResultText(), QString()) << "another picture";
    for (const UINT nID : {ID_OPTION_PROGRESSIVE, ID_OPTION_GRAYSCALE}) {
        SCOPED_TRACE(nID);
        ASSERT_TRUE(answer());
        m_pFrame->SendCommand(nID);
        // Read before the job is settled: the answer has to go with the change itself, not with
        // the new result.
        EXPECT_EQ(pWnd->GetResultText(), QString());
        ASSERT_TRUE(Settle());
    }

    // A search on a picture that closes ends, and says so. Nothing is measured
    // while the window is hidden, so the search has to measure.
    pWnd->hide();
    ImageEntry* pEntry = Open(QStringLiteral("c.bmp"));
    ASSERT_TRUE(Settle());
    ASSERT_EQ(m_pFrame->ShowQualityCurve(), pWnd);
    // Half the size at the current quality cannot be met by that one known size, so the search has
    // to start measuring and is still running at the next check.
    Find(pWnd, pEntry->m_sizes[SizeKey::Of(pEntry->Encoding())].Get(pEntry->m_params.quality) / 2);
    ASSERT_TRUE(m_pDoc->GetSizing().IsSearching());
    m_pFrame->SendCommand(ID_FILE_CLOSE);
    // The entry has gone with its picture; the pointer is compared as an address and must not be
    // followed.
    ASSERT_NE(m_pDoc->GetCurrentEntry(), pEntry);
    EXPECT_FALSE(m_pDoc->GetSizing().IsSearching());
    EXPECT_EQ(pWnd->GetResultText(), QStringLiteral("品質を探すのを中止しました。"));
}

// Every menu item below pMenu (a menu bar or a menu), through the accessible tree.
void collectMenuItems(QAccessibleInterface* pMenu, std::vector<QAccessibleInterface*>& items)
{
    // An item's first child is the menu it opens, so the function calls itself with that child and
    // gathers submenus to any depth. Children with another role, such as separators, are left out.
    for (int n = 0; n < pMenu->childCount(); ++n) {
        QAccessibleInterface* pChild = pMenu->child(n);
        if (!pChild || pChild->role() != QAccessible::MenuItem)
            continue;
        items.push_back(pChild);
        if (QAccessibleInterface* pPopup = pChild->child(0))
            collectMenuItems(pPopup, items);
    }
}

TEST_F(MainFrameTest, ScreenReadersHearEachPaneByNameAndNoKeysInItemNames)
{
    Open(QStringLiteral("photo.bmp"));
    ASSERT_TRUE(Settle());
    ASSERT_TRUE(WaitForScores(*m_pDoc));
    ASSERT_FALSE(m_pFrame->GetScoreText().isEmpty());
    const CQuadSplitter* pSplitter = m_pFrame->GetSplitter();
    const CCtrlBar* pBar = m_pFrame->GetCtrlBar();
    CQualityCurveWnd* pCurve = ShowCurve();
    ASSERT_NE(pCurve, nullptr);
    // Under AT-SPI a list is named by the label its relation points to.
    const auto heardName = [](QAccessibleInterface* pAccessible) {
        // For a list this gives the name of the first widget in its label relation, or an empty
        // text if there is none, which then fails the comparison.
        if (pAccessible->role() != QAccessible::ComboBox)
            return pAccessible->text(QAccessible::Name);
        const auto labels = pAccessible->relations(QAccessible::Label);
        return labels.isEmpty() ? QString() : labels.first().first->text(QAccessible::Name);
    };
    const struct {
        QWidget* pWidget;
        QString strName;
    } panes[] = {
        {pSplitter->GetMainView(0), "元の画像"},
        {pSplitter->GetMainView(1), "圧縮後の画像"},
        {pSplitter->GetZoomView(0), "元の画像の拡大"},
        {pSplitter->GetZoomView(1), "圧縮後の画像の拡大"},
        {pBar->GetQualityEdit(), "画質"},
        {pBar->GetQualityScroll(), "画質の変更"},
        {pBar->GetSamplingCombo(), "ダウンサンプリング"},
        {m_pFrame->findChild<QLabel*>(QStringLiteral("scorepane")), "スコア " + m_pFrame->GetScoreText()},
        {pCurve->GetPlot(), "サイズと品質の曲線"},
    };
    for (const auto& pane : panes) {
        SCOPED_TRACE(pane.strName.toStdString());
        ASSERT_NE(pane.pWidget, nullptr);
        QAccessibleInterface* pAccessible = QAccessible::queryAccessibleInterface(pane.pWidget);
        ASSERT_NE(pAccessible, nullptr);
        EXPECT_EQ(heardName(pAccessible), pane.strName);
        // Asks for a real sentence: a missing description or a mere word would not be longer than
        // ten characters.
        EXPECT_GT(pAccessible->text(QAccessible::Description).size(), 10);
    }

    // Menu items, the menu bar's and those of every other menu made so far.
    std::vector<QAccessibleInterface*> items;
    collectMenuItems(QAccessible::queryAccessibleInterface(m_pFrame->menuBar()), items);
    for (QMenu* pMenu : m_pFrame->findChildren<QMenu*>())
        collectMenuItems(QAccessible::queryAccessibleInterface(pMenu), items);
    // Without this, an empty tree would let the loop below pass with nothing checked.
    ASSERT_GT(items.size(), 40u);
    QAccessibleInterface* pOpen = nullptr;
    for (QAccessibleInterface* pItem : items) {
        const QString strName = pItem->text(QAccessible::Name);
        // In a menu text a tab sets off the key and "&" marks the mnemonic. Neither belongs in a
        // spoken name: the open item is heard as "開く(O)...", and its key comes separately as the
        // accelerator.
        EXPECT_FALSE(strName.contains(QLatin1Char('\t')) || strName.contains(QLatin1Char('&'))) << strName.toStdString();
        QAccessibleInterface* pParent = pItem->parent();
        ASSERT_NE(pParent, nullptr) << strName.toStdString();
        // Screen readers move between items by parent and index, so asking the parent for the
        // child at the item's own index must lead back to the same item.
        EXPECT_EQ(pParent->child(pParent->indexOfChild(pItem)), pItem) << strName.toStdString();
        if (strName == QStringLiteral("開く(O)..."))
            pOpen = pItem;
    }
    ASSERT_NE(pOpen, nullptr);
    EXPECT_EQ(pOpen->text(QAccessible::Accelerator), QStringLiteral("Ctrl+O"));
    EXPECT_EQ(pOpen->text(QAccessible::Description), QStringLiteral("既存のファイルを開く"));

    // Toolbar buttons are named by their commands' menu texts.
    const QList<QToolButton*> buttons = m_pFrame->GetToolBar()->findChildren<QToolButton*>();
    ASSERT_FALSE(buttons.isEmpty());
    for (QToolButton* pButton : buttons) {
        if (!pButton->defaultAction())
            continue;  // the bar's own extension button
        const QString strName = QAccessible::queryAccessibleInterface(pButton)->text(QAccessible::Name);
        EXPECT_FALSE(strName.isEmpty() || strName.contains(QLatin1Char('\t')) || strName.contains(QLatin1Char('&')))
            << strName.toStdString();
    }
    // The open button has a drop-down part and is looked up through the command UI; its name must
    // be the same as that of the menu item.
    QToolButton* pOpenButton = m_pFrame->GetCommandUI()->GetDropDownButton(m_pFrame->GetToolBar());
    EXPECT_EQ(QAccessible::queryAccessibleInterface(pOpenButton)->text(QAccessible::Name), QStringLiteral("開く(O)..."));
}

TEST_F(MainFrameTest, DAndShiftDShowTheDifferenceAndStepItsScale)
{
    const QString strPath = WritePicture("photo.bmp", 64, 48);
    ASSERT_NE(m_pApp->OpenDocumentFile(strPath), nullptr);
    ASSERT_TRUE(Settle());
    ImageEntry* pEntry = m_pDoc->GetCurrentEntry();
    QWidget* pCompressed = m_pFrame->GetSplitter()->GetMainView(1);
    // Asks the router for the command's check mark, the same state that menus and toolbar show.
    auto checked = [&](UINT nID) { return m_pFrame->GetRouter().QueryState(nID).m_nCheck; };
    EXPECT_EQ(m_pFrame->GetDiffView(), DiffView::Off);
    // The scale is marked even while the difference is off, since it is the one D will show.
    EXPECT_EQ(checked(ID_DIFF_TIMES_4), 1);

    m_pFrame->GetSourceView()->setFocus();
    Press(Qt::Key_D, Qt::NoModifier);
    EXPECT_EQ(m_pFrame->GetDiffView(), DiffView::Times4);
    EXPECT_EQ(checked(ID_VIEW_DIFFERENCE), 1);
    // The view must now draw something other than the output itself.
    EXPECT_GT(mismatches(pCompressed, *pEntry->m_pOutImage), 0);
    const struct {
        DiffView view;
        UINT nRadio;
        const char* pszPane;
    } steps[] = {{DiffView::Times16, ID_DIFF_TIMES_16, "差分 x16"},
                 {DiffView::FalseColour, ID_DIFF_FALSE_COLOUR, "差分 擬似カラー"},
                 {DiffView::HeatMap, ID_DIFF_HEAT_MAP, "差分 知覚差マップ"},
                 {DiffView::Times1, ID_DIFF_TIMES_1, "差分 x1"}};
    // Shift+D goes from x4 to x16, false colour and the heat map, and then round to x1.
    for (const auto& step : steps) {
        Press(Qt::Key_D, Qt::ShiftModifier);
        EXPECT_EQ(m_pFrame->GetDiffView(), step.view);
        EXPECT_EQ(checked(step.nRadio), 1);
        // The status bar names the amplification shown.
        EXPECT_EQ(m_pFrame->GetDiffPaneText(), QString::fromUtf8(step.pszPane));
    }
    // Off keeps the scale; choosing one from the menu shows it again.
    Press(Qt::Key_D, Qt::NoModifier);
    EXPECT_EQ(m_pFrame->GetDiffView(), DiffView::Off);
    EXPECT_EQ(checked(ID_DIFF_TIMES_1), 1);
    EXPECT_EQ(m_pFrame->GetDiffPaneText(), QString());
    EXPECT_EQ(mismatches(pCompressed, *pEntry->m_pOutImage), 0);
    // Choosing a scale turns the difference on by itself, without D.
    ASSERT_TRUE(m_pFrame->GetRouter().OnCommand(ID_DIFF_TIMES_16));
    EXPECT_EQ(m_pFrame->GetDiffView(), DiffView::Times16);
}

TEST_F(MainFrameTest, ClosingAsksToClearOnlyALargeEnoughPictureStillOurs)
{
    // 64 x 48 at 24 bits: 40 + 192 x 48 = 9256 bytes, just over 9 KB.
    struct Case {
        // nSizeKB is the limit in KB: the copy's 9256 bytes lie above 9 x 1024 = 9216 and below 10
        // x 1024 = 10240. bOwner says whether the clipboard still counts as ours, and nClears how
        // often it must have been emptied.
        const char* pszName;
        int bClear;
        int nSizeKB;
        bool bOwner;
        int nAnswer;
        bool bAsked;
        bool bClosed;
        int nClears;
    };
    const Case cases[] = {
        {"smaller than the limit", 1, 10, true, IDYES, false, true, 0},
        {"larger, Cancel keeps the window", 1, 9, true, IDCANCEL, true, false, 0},
        {"larger, Yes clears", 1, 9, true, IDYES, true, true, 1},
        {"larger, No keeps the data", 1, 9, true, IDNO, true, true, 0},
        {"another program owns it now", 1, 9, false, IDYES, false, true, 0},
        {"limit 0 takes any copy", 1, 0, true, IDYES, true, true, 1},
        {"setting off", 0, 0, true, IDYES, false, true, 0},
    };
    // The fixture has already started an application, and each case needs one of its own with its
    // own clipboard.
    Stop();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszName);
        CFakeClipboard clipboard;
        // The fake clipboard is in place and ours before the application starts; the case's own
        // ownership follows just before the copy.
        clipboard.m_bOwner = true;
        ASSERT_NO_FATAL_FAILURE(Start());
        Open("photo.bmp");
        ASSERT_TRUE(Settle());
        m_pApp->GetSettings().m_bClearClipboard = c.bClear;
        m_pApp->GetSettings().m_nClearClipboardSize = c.nSizeKB;
        clipboard.m_bOwner = c.bOwner;
        ASSERT_TRUE(m_pFrame->GetRouter().OnCommand(ID_EDIT_COPY));
        ASSERT_FALSE(clipboard.m_block.isEmpty());
        // A row takes 64 x 3 = 192 bytes and needs no padding to a multiple of 4, so the block is
        // the 40-byte header and 48 such rows.
        EXPECT_EQ(m_pFrame->GetClipboardDataSize(), 9256);

        CMessageRecorder answers(c.nAnswer);
        EXPECT_EQ(m_pFrame->close(), c.bClosed);
        EXPECT_EQ(m_pFrame->isVisible(), !c.bClosed);
        // The picture was not changed, so the clipboard question is the only one that may appear.
        EXPECT_EQ(answers.Texts(), c.bAsked ? std::vector<QString>{kAskClearClipboard} : std::vector<QString>{});
        EXPECT_EQ(clipboard.m_nClears, c.nClears);
        // Ends the application in the Cancel case too, where the window is still open.
        Stop();
    }
}

TEST_F(MainFrameTest, CloseIsRefusedWhileAJobRuns)
{
    CMessageRecorder answers(IDYES);
    ImageEntry* pEntry = Open("large.bmp", 640, 480);
    // Busy until this thread takes the result, which needs the event loop.
    ASSERT_TRUE(pEntry->IsBusy());
    // Both the frame's own check and a real close must refuse while the job is busy, and the
    // picture has to stay open.
    EXPECT_FALSE(m_pFrame->QueryClose());
    EXPECT_FALSE(m_pFrame->close());
    EXPECT_TRUE(m_pFrame->isVisible());
    EXPECT_EQ(m_pDoc->GetEntryCount(), 1);

    ASSERT_TRUE(Settle());
    EXPECT_TRUE(m_pFrame->QueryClose());
    // The refusals came without a message, even though the recorder stood ready to answer Yes.
    EXPECT_TRUE(answers.Texts().empty());
}

TEST_F(MainFrameTest, ClosingWaitsForAJobThatTheLastQuestionLetStart)
{
    CFakeClipboard clipboard;
    clipboard.m_bOwner = true;
    ImageEntry* pEntry = Open("photo.bmp", 320, 240);
    ASSERT_TRUE(Settle());
    // With a limit of 0 a copy of any size brings the clipboard question, which this test needs as
    // the moment for the timer to fire.
    m_pApp->GetSettings().m_nClearClipboardSize = 0;
    ASSERT_TRUE(m_pFrame->GetRouter().OnCommand(ID_EDIT_COPY));
    const int nJobs = m_pDoc->m_nJobs;

    // A change just before closing: its timer fires while the clipboard question is up.
    m_pFrame->StepQuality(true);
    ASSERT_TRUE(m_pFrame->IsApplyArmed());
    bool bBusyDuringQuestion = false;
    // The callback runs while the box is up, before the answer is given. Other questions pass
    // straight through.
    CMessageRecorder answers(IDNO, [&](const QString& strText) {
        if (strText != kAskClearClipboard)
            return;
        // The box's event loop, until the timer has started the job. One pass
        // at a time: the job then waits for its first notice to be answered.
        QDeadlineTimer deadline(kWait);
        while (m_pDoc->m_nJobs == nJobs && !deadline.hasExpired()) {
            QCoreApplication::processEvents();
            QThread::msleep(1);
        }
        bBusyDuringQuestion = pEntry->IsBusy();
    });
    // The answer No would let the window close, but a job has started since the close began, so
    // the frame has to look again after the question and refuse.
    EXPECT_FALSE(m_pFrame->close());
    EXPECT_TRUE(bBusyDuringQuestion);
    EXPECT_TRUE(m_pFrame->isVisible());
    EXPECT_FALSE(m_pFrame->IsApplyArmed());

    // Once the job is done the window closes, and starts nothing more.
    ASSERT_TRUE(Settle());
    // The armed change led to exactly one job; the refused close did not add another.
    EXPECT_EQ(m_pDoc->m_nJobs, nJobs + 1);
    // If the question comes again, the callback finds the job count already raised, so its loop
    // ends at once.
    EXPECT_TRUE(m_pFrame->close());
    EXPECT_FALSE(m_pFrame->IsApplyArmed());
    EXPECT_FALSE(m_pDoc->IsAnyJobBusy());
}

// Quitting after a new metadata rule with a changed picture hidden: showing
// it for its question starts no job, so the answer No closes.
TEST_F(MainFrameTest, QuittingAfterANewMetadataRuleClosesOnNo)
{
    ImageEntry* pA = OpenPhoto(QStringLiteral("a.jpg"));
    OpenPhoto(QStringLiteral("b.jpg"));
    ASSERT_TRUE(Settle());
    // From b, the last of two, the next picture wraps to a, so the quality step changes a. The
    // second cycle below shows b again and leaves the changed a hidden.
    m_pFrame->CycleFileTab(false, true);
    m_pFrame->StepQuality(true);
    ASSERT_TRUE(Settle());
    ASSERT_EQ(pA->m_bModified, 1);
    m_pFrame->CycleFileTab(false, true);
    // The new rule makes the output of both photos stale, the hidden one's too. Settle then
    // finishes what the change starts by itself, so the count taken next is a fair base.
    m_pDoc->SetPhotoOptions({true, MetadataPolicy::StripAll});
    ASSERT_TRUE(Settle());
    const int nJobs = m_pDoc->m_nJobs;

    // The box's event loop runs the timers, the apply step's among them.
    CMessageRecorder answers(IDNO, [](const QString&) { QTest::qWait(3 * CMainFrame::kApplyDelay); });
    EXPECT_TRUE(m_pFrame->close());
    EXPECT_EQ(answers.Texts(), std::vector<QString>{QStringLiteral("a.jpg への変更を保存しますか?")});
    // Still the count from before closing: a was shown and asked about but not compressed again.
    EXPECT_EQ(m_pDoc->m_nJobs, nJobs);
}

// A first job that fails is reported once: nothing tries it again by itself,
// and closing asks nothing about a picture that was only opened.
TEST_F(MainFrameTest, AFailedFirstJobIsReportedOnceAndClosingAsksNothing)
{
    // Three apply delays pass while the error box is up, long enough for an unwanted second try to
    // show itself in the count.
    CMessageRecorder messages(IDYES, [](const QString&) { QTest::qWait(3 * CMainFrame::kApplyDelay); });
    // Set before the picture is opened, so its very first job fails.
    m_pDoc->m_bWorkFileFails = true;
    ImageEntry* pEntry = Open("photo.bmp", 320, 240);
    ASSERT_TRUE(Settle());
    EXPECT_EQ(messages.Texts(), std::vector<QString>{QStringLiteral("作業ファイルエラー")});
    // The failed try counts as one job; a retry would make it 2.
    EXPECT_EQ(m_pDoc->m_nJobs, 1);
    EXPECT_EQ(pEntry->m_bModified, 0);
    EXPECT_TRUE(m_pFrame->close());
    // Still just the error from before: closing added no question.
    EXPECT_EQ(messages.Texts().size(), 1u);
    EXPECT_EQ(m_pDoc->m_nJobs, 1);
}

TEST_F(MainFrameTest, ExitWhileAJobRunsEndsTheJobBeforeTheFrameGoes)
{
    ImageEntry* pEntry = Open("large.bmp", 640, 480);
    ASSERT_TRUE(pEntry->IsBusy());
    // A QPointer turns null when its object is deleted, so it can be asked after the exit. The job
    // may be deleted or merely ended; both will do.
    QPointer<CCompressJob> pJob = pEntry->m_pThread;
    // The application's own teardown: the frame (the jobs' receiver), then the document.
    m_pApp->ExitInstance(0);
    EXPECT_TRUE(pJob.isNull() || pJob->HasEnded());
    m_pApp.reset();
    // With the application gone and the pointers cleared, the Stop in TearDown finds nothing left
    // to do.
    m_pFrame = nullptr;
    m_pDoc = nullptr;
    // Delivers what is still queued, deferred deletions included, so that a notice left for the
    // deleted frame would show up within this test.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST_F(MainFrameTest, AFailedOpenKeepsTheSaveQuestionOfAPastedPicture)
{
    CFakeClipboard clipboard;
    clipboard.m_bOwner = true;
    const QString strJunk = m_strDir + "/junk.bmp";
    ASSERT_TRUE(WriteFileBytes(strJunk, "not a picture"));
    const struct {
        const char* pszCase;
        QString strPath;
        QString strMessage;
    } cases[] = {
        {"missing", m_strDir + "/missing.bmp", m_strDir + QStringLiteral("/missing.bmp が見つかりませんでした。")},
        {"unreadable", strJunk, QStringLiteral("junk.bmp は読み込み可能な形式ではありません。")},
    };
    // Counts the pastes over both cases: the number in a pasted picture's name goes on from 1 to 2
    // even though the first one was closed.
    int nPaste = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszCase);
        ASSERT_TRUE(MakePattern(40, 30, 40)->CopyToClipboard());
        ASSERT_TRUE(m_pFrame->GetRouter().OnCommand(ID_EDIT_PASTE));
        const QString strName = QStringLiteral("クリップボード%1").arg(++nPaste);
        ASSERT_EQ(m_pDoc->GetEntryCount(), 1);
        ASSERT_TRUE(Settle());

        CMessageRecorder failed;
        // A failed open must leave the current picture alone, with its title and its modified
        // mark.
        EXPECT_EQ(m_pApp->OpenDocumentFile(c.strPath), nullptr);
        EXPECT_EQ(failed.Texts(), std::vector<QString>{c.strMessage});
        EXPECT_EQ(m_pDoc->GetTitle(), strName);
        EXPECT_TRUE(m_pDoc->IsModified());

        // Closing asks; Cancel keeps the picture, No lets it go.
        CMessageRecorder cancel(IDCANCEL);
        // The command counts as handled even when the user cancels, so the entry count is what
        // tells whether the picture was closed.
        ASSERT_TRUE(m_pFrame->GetRouter().OnCommand(ID_FILE_CLOSE));
        EXPECT_EQ(cancel.Texts(), std::vector<QString>{strName + QStringLiteral(" への変更を保存しますか?")});
        EXPECT_EQ(m_pDoc->GetEntryCount(), 1);
        // The newest recorder takes the messages, so from here on the question is answered No.
        CMessageRecorder no(IDNO);
        ASSERT_TRUE(m_pFrame->GetRouter().OnCommand(ID_FILE_CLOSE));
        EXPECT_EQ(m_pDoc->GetEntryCount(), 0);
    }
}

TEST_F(MainFrameTest, TheTabFollowsThePictureAskedAboutAtClose)
{
    Open("a.bmp");
    Open("b.bmp");
    Open("c.bmp");
    ASSERT_TRUE(Settle());
    CFileTabCtrl* pTabs = m_pFrame->GetTabBar()->GetTabCtrl();
    // a is changed, then c is shown.
    m_pFrame->CycleFileTab(false, true);
    ASSERT_EQ(m_pDoc->GetCurrentIndex(), 0);
    m_pFrame->StepQuality(true);
    ASSERT_TRUE(Settle());
    ASSERT_EQ(m_pDoc->GetEntry(0)->m_bModified, 1);
    // Backwards from index 0 wraps to 2, so a is changed but hidden when the window is closed.
    m_pFrame->CycleFileTab(true, true);
    ASSERT_EQ(m_pDoc->GetCurrentIndex(), 2);

    CMessageRecorder cancel(IDCANCEL);
    EXPECT_FALSE(m_pFrame->close());
    EXPECT_EQ(cancel.Texts(), std::vector<QString>{QStringLiteral("a.bmp への変更を保存しますか?")});
    // The question about a brought it into view, and after Cancel the document, the tab and the
    // panes must agree on it.
    EXPECT_EQ(m_pDoc->GetCurrentIndex(), 0);
    EXPECT_EQ(pTabs->GetCurSel(), 0);
    EXPECT_EQ(m_pFrame->GetPaneText(1), "64x48 (24bpp)");

    // Closing closes the picture the tab shows.
    CMessageRecorder no(IDNO);
    // Closes a, the picture the cancelled close left in view, and not c, which was shown before
    // it.
    ASSERT_TRUE(m_pFrame->GetRouter().OnCommand(ID_FILE_CLOSE));
    ASSERT_EQ(m_pDoc->GetEntryCount(), 2);
    EXPECT_EQ(m_pDoc->GetEntry(0)->m_strName, "b.bmp");
    EXPECT_EQ(m_pDoc->GetEntry(1)->m_strName, "c.bmp");
    EXPECT_EQ(pTabs->GetCurSel(), m_pDoc->GetCurrentIndex());
}

TEST_F(MainFrameTest, ASessionEndClosesWithoutQuestionsAndNamesTheChangesLost)
{
    Open("a.bmp");
    Open("b.bmp");
    ASSERT_TRUE(Settle());
    m_pFrame->StepQuality(true);
    ASSERT_TRUE(Settle());
    ASSERT_EQ(m_pDoc->GetEntry(1)->m_bModified, 1);
    // Makes a temporary file, so that there is a folder whose removal can be checked at the end.
    ASSERT_EQ(m_pDoc->WriteTempBitmap(m_pDoc->GetSourceImage()), 1);
    const QString strTempDir = QFileInfo(m_pDoc->GetTempFile()).absolutePath();
    ASSERT_TRUE(QFileInfo::exists(m_pDoc->GetTempFile()));

    // A question would keep the program open.
    CMessageRecorder answers(IDCANCEL);
    // Has to be in place before the signal is raised: SIGTERM without a handler would end the test
    // program itself.
    const CSessionSignals sessionEnd([this](int nSignal) { m_pApp->EndSession(nSignal); });
    QTimer limit;
    limit.setSingleShot(true);
    // A way out if the signal does not end the loop: exec then answers 1 and the check below fails
    // instead of hanging.
    QObject::connect(&limit, &QTimer::timeout, [] { QCoreApplication::exit(1); });
    limit.start(kWait);
    testing::internal::CaptureStderr();
    ASSERT_EQ(raise(SIGTERM), 0);
    // The signal was raised before the loop started, so it is dealt with inside exec; 0 tells that
    // the session end, not the time limit, ended the loop.
    EXPECT_EQ(QApplication::exec(), 0);
    // The application is taken down while the error output is still captured. The pointers it
    // clears are not used again.
    Stop();
    const QString strErr = QString::fromLocal8Bit(testing::internal::GetCapturedStderr());
    EXPECT_TRUE(answers.Texts().empty());
    // Only b was changed, so a must not be named among the losses.
    EXPECT_TRUE(strErr.contains(QStringLiteral("vellmn: 終了の要求 (シグナル 15) を受けたため、保存していない画像の変更を破棄しました: b.bmp\n")))
        << strErr.toStdString();
    EXPECT_FALSE(QFileInfo::exists(strTempDir));
}

// Holds back the notices posted to a receiver for as long as it lives.
class CHeldNotices : public QObject {
public:
    explicit CHeldNotices(QObject* pReceiver) : m_pReceiver(pReceiver) { pReceiver->installEventFilter(this); }
    ~CHeldNotices() override { m_pReceiver->removeEventFilter(this); }
    bool eventFilter(QObject*, QEvent* pEvent) override
    {
        // Posted notices are events of our own; progress comes as a blocking call.
        if (pEvent->type() < QEvent::User)
            return false;
        ++m_nHeld;
        // The event is swallowed, not kept for later: it is lost for the receiver, and a test that
        // wants it to arrive has to post one of its own.
        return true;
    }
    QObject* m_pReceiver;
    int m_nHeld = 0;
};

TEST_F(MainFrameTest, ACompletionArrivingDuringTheNextJobShowsItsResult)
{
    ImageEntry* pEntry = Open("photo.bmp", 320, 240);
    ASSERT_TRUE(Settle());
    const QString strBefore = m_pFrame->GetPaneText(3);

    // A job whose completion notice is late...
    m_pFrame->StepQuality(false);
    {
        CHeldNotices held(m_pFrame->GetNotifyReceiver());
        m_pFrame->ApplyCurrentParameters();
        // The job itself ends although its completion notice will not reach the frame.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !pEntry->IsBusy(); }, kWait));
        // Pushes the notice into the filter while it is installed, so that it cannot arrive after
        // the block.
        QCoreApplication::sendPostedEvents(m_pFrame->GetNotifyReceiver());
        ASSERT_EQ(held.m_nHeld, 1);
    }
    const QString strDone = QStringLiteral("圧縮後 ") + FormatSize(pEntry->m_nCompressedSize);
    ASSERT_NE(strDone, strBefore);
    // The size pane still shows the old result, as the frame has not heard of the new one.
    EXPECT_EQ(m_pFrame->GetPaneText(3), strBefore);

    // ...arrives while the next job of the same picture runs.
    m_pFrame->StepQuality(false);
    m_pFrame->ApplyCurrentParameters();
    ASSERT_TRUE(pEntry->IsBusy());
    // Nothing is answered here: the worker stops at its first notice.
    QDeadlineTimer deadline(kWait);
    // Waits without running the event loop. The state leaves JOB_IDLE once the worker has begun,
    // so the late notice meets a job that is really running.
    while (pEntry->m_nState.load() == JOB_IDLE && !deadline.hasExpired())
        QThread::yieldCurrentThread();
    ASSERT_NE(pEntry->m_nState.load(), JOB_IDLE);
    // Posts the completion that was swallowed above; a first value of 0 marks it as one. The frame
    // must show the finished result and leave the running job's progress bar standing.
    PostNotify(m_pFrame->GetNotifyReceiver(), WM_COMPRESSNOTIFY, 0, reinterpret_cast<LPARAM>(pEntry));
    QCoreApplication::sendPostedEvents(m_pFrame->GetNotifyReceiver());
    EXPECT_EQ(m_pFrame->GetPaneText(3), strDone);
    ASSERT_NE(m_pFrame->GetProgressBar(), nullptr);
    EXPECT_NE(m_pFrame->GetProgressBar()->value(), 49);
    ASSERT_TRUE(Settle());
}

TEST_F(MainFrameTest, AFailedJobTakesItsProgressBarDown)
{
    Open("photo.bmp", 320, 240);
    ASSERT_TRUE(Settle());
    // Set after the first job has succeeded, so it is the second one that fails.
    m_pDoc->m_bWorkFileFails = true;
    CMessageRecorder answers;
    m_pFrame->StepQuality(true);
    m_pFrame->ApplyCurrentParameters();
    // The bar is there as soon as the job is started, before the failure is known.
    ASSERT_NE(m_pFrame->GetProgressBar(), nullptr);
    ASSERT_TRUE(Settle());
    EXPECT_EQ(answers.Texts(), std::vector<QString>{QStringLiteral("作業ファイルエラー")});
    EXPECT_EQ(m_pFrame->GetProgressBar(), nullptr);
}

TEST_F(MainFrameTest, AHiddenPicturesJobLeavesTheShownPicture)
{
    ImageEntry* pA = Open("a.bmp", 64, 48);
    ASSERT_TRUE(Settle());
    const QString strSize = m_pFrame->GetPaneText(3);
    ImageEntry* pB = Open("b.bmp", 320, 240);
    // The larger picture's job must still be running when the tab changes, or the test would not
    // have a hidden job at all.
    ASSERT_TRUE(pB->IsBusy());
    m_pFrame->CycleFileTab(true, true);
    ASSERT_EQ(m_pDoc->GetCurrentEntry(), pA);
    ASSERT_TRUE(Settle());
    ASSERT_TRUE(pB->m_pOutImage);

    EXPECT_EQ(m_pFrame->GetPaneText(1), "64x48 (24bpp)");
    // The panes must keep describing a, although b's job ended after a was shown.
    EXPECT_EQ(m_pFrame->GetPaneText(3), strSize);
    EXPECT_EQ(m_pFrame->GetProgressBar(), nullptr);
    EXPECT_EQ(mismatches(m_pFrame->GetSplitter()->GetMainView(1), *pA->m_pOutImage), 0);
}

// A wheel turned nCount times by nDelta over the middle of pWidget.
void turnWheel(QWidget* pWidget, int nDelta, int nCount = 1)
{
    // Sent to the middle of the widget directly, so the real pointer does not matter. Each event
    // is separate, which lets small deltas add up in the receiver.
    const QPointF pt(pWidget->width() / 2.0, pWidget->height() / 2.0);
    for (int i = 0; i < nCount; ++i) {
        QWheelEvent wheel(pt, pWidget->mapToGlobal(pt), QPoint(), QPoint(0, nDelta), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(pWidget, &wheel);
    }
}

TEST_F(MainFrameTest, WheelsStepOncePerNotchWhereverTheyAreTurned)
{
    Open("a.bmp");
    Open("b.bmp");
    ASSERT_TRUE(Settle());
    CCtrlBar* pBar = m_pFrame->GetCtrlBar();
    QWidget* pZoom = m_pFrame->GetSplitter()->GetZoomView(0);
    QWidget* pCompressedZoom = m_pFrame->GetSplitter()->GetZoomView(1);
    QWidget* pTabs = m_pFrame->GetTabBar()->GetTabCtrl();
    // Puts all four values into one text, so that a wheel that moves the wrong one is caught as
    // well as one that moves nothing.
    const auto state = [&] {
        return QStringLiteral("zoom %1, quality %2, sampling %3, picture %4")
            .arg(m_pFrame->GetZoomFactor())
            .arg(pBar->GetQuality())
            .arg(pBar->GetSamplingCombo()->currentIndex())
            .arg(m_pDoc->GetCurrentIndex());
    };
    // The cases build on each other. A notch is 120: five turns of 24 make one, ten make two, and
    // four turns of -24 reach only -96 and change nothing. The first row turns nothing and checks
    // the start values.
    const struct {
        const char* pszCase;
        QWidget* pOver;
        QWidget* pFocus;
        int nDelta;
        int nCount;
        const char* pszAfter;
    } cases[] = {
        {"start", nullptr, nullptr, 0, 0, "zoom 2, quality 85, sampling 3, picture 1"},
        {"magnifier, a notch", pZoom, m_pFrame->GetSourceView(), 120, 1, "zoom 3, quality 85, sampling 3, picture 1"},
        {"other magnifier, fine", pCompressedZoom, m_pFrame->GetSourceView(), 24, 5, "zoom 4, quality 85, sampling 3, picture 1"},
        {"magnifier, short of a notch", pZoom, m_pFrame->GetSourceView(), -24, 4, "zoom 4, quality 85, sampling 3, picture 1"},
        {"quality bar, a notch", pBar->GetQualityScroll(), m_pFrame->GetSourceView(), 120, 1, "zoom 4, quality 86, sampling 3, picture 1"},
        {"quality bar, fine, towards", pBar->GetQualityScroll(), m_pFrame->GetSourceView(), -24, 5, "zoom 4, quality 85, sampling 3, picture 1"},
        {"edit box, fine", pBar->GetQualityEdit(), pBar->GetQualityEdit(), 24, 10, "zoom 4, quality 87, sampling 3, picture 1"},
        {"list without the focus", pBar->GetSamplingCombo(), m_pFrame->GetSourceView(), 120, 2, "zoom 4, quality 87, sampling 3, picture 1"},
        // The first picture shows its own quality.
        {"tabs, fine, away: previous", pTabs, pTabs, 24, 5, "zoom 4, quality 85, sampling 3, picture 0"},
        {"tabs, at the first", pTabs, pTabs, 120, 1, "zoom 4, quality 85, sampling 3, picture 0"},
    };
    // The sampling list must be enabled, so that its row shows it ignoring the wheel for want of
    // the focus and not because it is switched off.
    m_pFrame->EnableSampling(true, true);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszCase);
        if (c.pFocus) {
            c.pFocus->setFocus();
            ASSERT_EQ(QApplication::focusWidget(), c.pFocus);
        }
        if (c.pOver)
            turnWheel(c.pOver, c.nDelta, c.nCount);
        EXPECT_EQ(state(), QString::fromLatin1(c.pszAfter));
    }
    ASSERT_TRUE(Settle());
}

TEST_F(MainFrameTest, ANarrowWindowShortensPanesBeforeItDropsThemAndKeepsTheScoreAndTheProgressBar)
{
    auto* pStatus = qobject_cast<CStatusBar*>(m_pFrame->statusBar());
    ASSERT_NE(pStatus, nullptr);
    ImageEntry* pEntry = Open(QStringLiteral("photo.bmp"), 640, 480);
    ASSERT_TRUE(Settle());
    ASSERT_TRUE(WaitForScores(*m_pDoc));
    ASSERT_TRUE(pEntry->m_score.bComplete);
    // What each pane shows, 1 to 5: F its whole text, S its short form, - nothing.
    const auto forms = [&] {
        // Indexed by pane number. Pane 0 is not read, and panes 1 and 4 have no short form, so
        // their places are empty.
        const QString astrShort[6] = {QString(),
                                      QString(),
                                      QStringLiteral("元画像 ") + FormatShortSize(pEntry->m_nFileSize),
                                      QStringLiteral("圧縮後 ") + FormatShortSize(pEntry->m_nCompressedSize),
                                      QString(),
                                      FormatShortScore(pEntry->m_score)};
        std::string strForms;
        for (int n = 1; n <= 5; ++n) {
            const QLabel* pPane = pStatus->GetPane(n);
            // The width is tested first, since a dropped pane may keep its text. A "?" means that
            // a pane shows neither its short nor its full text. "-SSFS" reads as pane 1 gone,
            // panes 2, 3 and 5 short, and pane 4 whole.
            strForms += pPane->width() == 0                        ? '-'
                        : pPane->text() == astrShort[n]            ? 'S'
                        : pPane->text() == pStatus->GetPaneText(n) ? 'F'
                                                                   : '?';
        }
        return strForms;
    };
    EXPECT_LE(m_pFrame->minimumSizeHint().width(), 600) << "the toolbar row sets the limit";
    const struct {
        int nWidth;
        const char* pszForms;
    } cases[] = {
        {1400, "FFFFF"},
        {1000, "FFFFF"},
        {800, "FSSFF"},  // the size panes drop their exact counts first
        {600, "-SSFS"},  // then the score its word; the picture's dimensions go
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.nWidth);
        m_pFrame->resize(c.nWidth, 400);
        ASSERT_TRUE(QTest::qWaitFor([&] { return m_pFrame->width() == c.nWidth; }, kWait));
        // The new width is known, but the panes are shared out by a later layout request; it is
        // delivered before the panes are read.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QCoreApplication::processEvents();
        EXPECT_EQ(forms(), c.pszForms);
        // No text is cut: a pane is wide enough for what it shows, or empty.
        for (int n = 1; n <= 5; ++n) {
            const QLabel* pPane = pStatus->GetPane(n);
            if (pPane->width() > 0) {
                EXPECT_GE(pPane->contentsRect().width() - pPane->indent(), pPane->fontMetrics().horizontalAdvance(pPane->text()))
                    << "pane " << n << " " << pPane->text().toStdString();
            }
        }
        // The exact counts stay in the size panes' tooltips.
        EXPECT_EQ(pStatus->GetPane(2)->toolTip(), m_pFrame->GetPaneText(2));
        EXPECT_EQ(pStatus->GetPane(3)->toolTip(), m_pFrame->GetPaneText(3));

        // A job's progress bar lies whole in pane 0.
        m_pFrame->StepQuality(c.nWidth % 2 == 0);
        // A new job at each width gives a new progress bar to measure.
        m_pFrame->ApplyCurrentParameters();
        const QProgressBar* pProgress = m_pFrame->GetProgressBar();
        ASSERT_NE(pProgress, nullptr);
        EXPECT_TRUE(pProgress->isVisible());
        EXPECT_EQ(pProgress->width(), CMainFrame::kProgressWidth);
        EXPECT_TRUE(pStatus->GetPane(0)->geometry().contains(pProgress->geometry()));
        // The job and its score are finished here, so that the next width starts with panes that
        // have their final texts.
        ASSERT_TRUE(Settle());
        ASSERT_TRUE(WaitForScores(*m_pDoc));
    }
}

// The difference pane coming and going shares the room out as a resize
// would, and keeps its text through one.
TEST_F(MainFrameTest, TheDifferencePaneTakesItsShareOfTheStatusBarAndKeepsItsText)
{
    auto* pStatus = qobject_cast<CStatusBar*>(m_pFrame->statusBar());
    ASSERT_NE(pStatus, nullptr);
    Open(QStringLiteral("photo.bmp"), 640, 480);
    ASSERT_TRUE(Settle());
    ASSERT_TRUE(WaitForScores(*m_pDoc));
    const auto settle = [] {
        // Done twice, because handling the events in between can ask for another layout.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    };
    const auto widths = [&] {
        QStringList parts;
        // A hidden pane gives -1, so it differs from one that is shown with no width.
        for (int n = 0; n <= 6; ++n)
            parts << QString::number(pStatus->GetPane(n)->isVisible() ? pStatus->GetPane(n)->width() : -1);
        return parts.join(QLatin1Char(' ')).toStdString();
    };
    const auto resizeTo = [&](int nWidth) {
        m_pFrame->resize(nWidth, 400);
        ASSERT_TRUE(QTest::qWaitFor([&] { return m_pFrame->width() == nWidth; }, kWait));
        settle();
    };
    for (const int nWidth : {1000, 800}) {
        SCOPED_TRACE(nWidth);
        ASSERT_NO_FATAL_FAILURE(resizeTo(nWidth));
        const std::string strWithout = widths();
        ASSERT_TRUE(m_pFrame->GetRouter().OnCommand(ID_VIEW_DIFFERENCE));
        settle();
        const std::string strWith = widths();
        // Pane 0 has to keep room for a whole progress bar and its inset on both sides, even
        // though the new pane takes its share.
        EXPECT_GE(pStatus->GetPane(0)->width(), CMainFrame::kProgressWidth + 2 * CMainFrame::kProgressInset);
        // One pixel wider and back again forces a fresh layout at the same width; the panes must
        // come out as they did when the difference pane appeared.
        ASSERT_NO_FATAL_FAILURE(resizeTo(nWidth + 1));
        ASSERT_NO_FATAL_FAILURE(resizeTo(nWidth));
        EXPECT_EQ(widths(), strWith) << "as after a resize";
        EXPECT_EQ(pStatus->GetPane(6)->text(), QStringLiteral("差分 x4"));
        // The command toggles, so this takes the pane away and the widths must return to those
        // from before.
        ASSERT_TRUE(m_pFrame->GetRouter().OnCommand(ID_VIEW_DIFFERENCE));
        settle();
        EXPECT_EQ(widths(), strWithout);
    }
}

TEST_F(MainFrameTest, AWindowOnNoScreenComesOntoTheNearestWhole)
{
    // The application is stopped first, because the placement is read at the start and written at
    // the end; an edit made while it ran could be lost.
    Stop();
    const QRect rcScreen = QGuiApplication::primaryScreen()->availableGeometry();
    ASSERT_TRUE(WritePrivateProfileString("Window", "Position", QStringLiteral("%1,%2").arg(rcScreen.right() + 3000).arg(rcScreen.top() + 10), m_strIni));
    ASSERT_TRUE(WritePrivateProfileString("Window", "Size", "500,300", m_strIni));
    ASSERT_NO_FATAL_FAILURE(Start());
    const QRect rc = m_pFrame->geometry();
    EXPECT_TRUE(rcScreen.contains(m_pFrame->frameGeometry())) << rc.x() << "," << rc.y() << " " << rc.width() << "x" << rc.height();
    EXPECT_EQ(rc.size(), QSize(500, 300));
    // At the side it was beyond.
    EXPECT_GT(rc.left() - rcScreen.left(), rcScreen.right() - rc.right());
}

// The state the frame's own update handler gives command nID.
std::string commandState(CMainFrame& frame, UINT nID)
{
    // Asks the frame alone and puts the outcome into one text: "on", "off", either with " checked"
    // added, or "unhandled" when the frame does not know the command.
    CCmdUI ui;
    ui.m_nID = nID;
    if (!frame.OnUpdateCommand(ui))
        return "unhandled";
    return std::string(ui.m_bEnabled ? "on" : "off") + (ui.m_nCheck ? " checked" : "");
}

TEST_F(MainFrameTest, UpdateHandlersFollowTheFramesState)
{
    EXPECT_EQ(commandState(*m_pFrame, ID_VIEW_ZOOM), "on checked");
    EXPECT_EQ(commandState(*m_pFrame, ID_VIEW_SOURCE), "on checked");
    // Both commands toggle, so the same two calls below bring the panes back for the rest of the
    // test.
    ASSERT_TRUE(m_pFrame->GetRouter().OnCommand(ID_VIEW_ZOOM));
    ASSERT_TRUE(m_pFrame->GetRouter().OnCommand(ID_VIEW_SOURCE));
    EXPECT_EQ(commandState(*m_pFrame, ID_VIEW_ZOOM), "on");
    EXPECT_EQ(commandState(*m_pFrame, ID_VIEW_SOURCE), "on");
    ASSERT_TRUE(m_pFrame->GetRouter().OnCommand(ID_VIEW_ZOOM));
    ASSERT_TRUE(m_pFrame->GetRouter().OnCommand(ID_VIEW_SOURCE));

    // No picture, one, two: the window commands need a second picture, the tab bar a first.
    const struct {
        int nPictures;
        const char* pszWindow;
        const char* pszTabBar;
    } counts[] = {{0, "off", "off"}, {1, "off", "on"}, {2, "on", "on checked"}};
    for (const auto& c : counts) {
        SCOPED_TRACE(c.nPictures);
        // Pictures stay open from one row to the next, so each row opens just what is still
        // missing.
        while (m_pDoc->GetEntryCount() < c.nPictures)
            Open(QStringLiteral("p%1.bmp").arg(m_pDoc->GetEntryCount()));
        EXPECT_EQ(commandState(*m_pFrame, ID_WINDOW_NEXT), c.pszWindow);
        EXPECT_EQ(commandState(*m_pFrame, ID_WINDOW_PREV), c.pszWindow);
        EXPECT_EQ(commandState(*m_pFrame, ID_VIEW_FILE_TAB), c.pszTabBar);
    }
    ASSERT_TRUE(Settle());

    // Grayscale and progressive are checked and applied at once.
    ImageEntry* pEntry = m_pDoc->GetCurrentEntry();
    for (const UINT nID : {UINT(ID_OPTION_GRAYSCALE), UINT(ID_OPTION_PROGRESSIVE)}) {
        SCOPED_TRACE(nID);
        EXPECT_EQ(commandState(*m_pFrame, nID), "on");
        const int nJobs = m_pDoc->m_nJobs;
        ASSERT_TRUE(m_pFrame->GetRouter().OnCommand(nID));
        EXPECT_EQ(commandState(*m_pFrame, nID), "on checked");
        // Read straight after the command, before any event could run: these options start their
        // job directly and do not arm the timer.
        EXPECT_EQ(m_pDoc->m_nJobs, nJobs + 1) << "applied without the timer";
        EXPECT_FALSE(m_pFrame->IsApplyArmed());
        // The next command has to find no job running, as a change made during one would be armed
        // instead of applied.
        ASSERT_TRUE(Settle());
    }
    EXPECT_EQ(pEntry->m_params.grayscale, 1);
    EXPECT_EQ(pEntry->m_params.progressive, 1);
}

TEST_F(MainFrameTest, SwitchingBetweenGrayscaleAndColourPicturesShowsEachOnesSettings)
{
    m_pFrame->EnableSampling(true, true);
    Open("colour.bmp");
    ASSERT_TRUE(Settle());
    Open("gray.bmp");
    ASSERT_TRUE(Settle());
    ASSERT_TRUE(m_pFrame->GetRouter().OnCommand(ID_OPTION_GRAYSCALE));
    ASSERT_TRUE(Settle());
    QComboBox* pList = m_pFrame->GetCtrlBar()->GetSamplingCombo();
    const struct {
        // The grayscale mark and the sampling list must follow the shown picture. A grey JPEG has
        // no colour to sample down, so the list is off for it and comes back with the colour
        // picture.
        int nIndex;
        const char* pszGrayscale;
        bool bListEnabled;
    } steps[] = {{0, "on", true}, {1, "on checked", false}, {0, "on", true}};
    for (const auto& step : steps) {
        SCOPED_TRACE(step.nIndex);
        m_pFrame->SelectEntry(step.nIndex);
        EXPECT_EQ(commandState(*m_pFrame, ID_OPTION_GRAYSCALE), step.pszGrayscale);
        EXPECT_EQ(pList->isEnabled(), step.bListEnabled);
    }
    ASSERT_TRUE(Settle());
    // Switching must show the settings without carrying them over to the other picture.
    EXPECT_EQ(m_pDoc->GetEntry(0)->m_params.grayscale, 0);
    EXPECT_EQ(m_pDoc->GetEntry(1)->m_params.grayscale, 1);
}

TEST_F(MainFrameTest, ProgressNoticesMoveTheBarOfTheShownPictureOnly)
{
    ImageEntry* pShown = Open("shown.bmp");
    ImageEntry* pHidden = Open("hidden.bmp");
    ASSERT_TRUE(Settle());
    m_pFrame->SelectEntry(0);
    ASSERT_TRUE(Settle());
    const auto notice = [&](ImageEntry* pEntry, int nRows, int nTotal, int32_t nState) {
        // Plays the worker's part: sets the state, calls the frame's handler directly and puts the
        // state back to idle. It answers the bar's value, or -100 when there is no bar.
        pEntry->m_nState = nState;
        // The total goes into the upper 16 bits and the rows done into the lower ones, so 100 of
        // 400 is sent as 400 << 16 | 100.
        m_pFrame->OnCompressNotify(WPARAM(nTotal) << 16 | WPARAM(nRows), reinterpret_cast<LPARAM>(pEntry));
        pEntry->m_nState = JOB_IDLE;
        return m_pFrame->GetProgressBar() ? m_pFrame->GetProgressBar()->value() : -100;
    };
    EXPECT_EQ(notice(pShown, 100, 400, JOB_COMPRESSING), 13);  // MulDiv(100, 50, 400) rounds 12.5 up
    ASSERT_NE(m_pFrame->GetProgressBar(), nullptr);
    // In status pane 0, two pixels in from its edges, 100 wide.
    const QRect rcPane = m_pFrame->statusBar()->findChildren<QLabel*>().first()->geometry();
    EXPECT_EQ(m_pFrame->GetProgressBar()->geometry(),
              QRect(rcPane.left() + 2, rcPane.top() + 2, 100, rcPane.height() - 4));
    EXPECT_EQ(notice(pShown, 399, 400, JOB_DECODING), 100);
    EXPECT_EQ(notice(pShown, 1, 3, JOB_DECODING), 67);
    EXPECT_EQ(notice(pHidden, 300, 400, JOB_COMPRESSING), 67) << "a hidden picture's notice is ignored";

    // With the status bar hidden nothing shows, nor comes back by itself.
    ASSERT_TRUE(m_pFrame->GetRouter().OnCommand(ID_VIEW_STATUS_BAR));
    EXPECT_EQ(m_pFrame->GetProgressBar(), nullptr);
    EXPECT_EQ(notice(pShown, 10, 400, JOB_COMPRESSING), -100);
    ASSERT_TRUE(m_pFrame->GetRouter().OnCommand(ID_VIEW_STATUS_BAR));
    // A first value of 0 is the completion notice. It must not make a bar that is no longer there.
    m_pFrame->OnCompressNotify(0, reinterpret_cast<LPARAM>(pShown));
    EXPECT_EQ(m_pFrame->GetProgressBar(), nullptr);
}

TEST_F(MainFrameTest, AnOpenMenuHidesPanesOneToFour)
{
    auto* pStatus = qobject_cast<CStatusBar*>(m_pFrame->statusBar());
    ASSERT_NE(pStatus, nullptr);
    QMenu* pFileMenu = m_pFrame->menuBar()->actions().first()->menu();
    ASSERT_NE(pFileMenu, nullptr);
    const auto panesShown = [&] {
        // One digit for each of panes 1 to 4, so "1111" means all shown and "0000" all hidden.
        QString strShown;
        for (int n = 1; n < 5; ++n)
            strShown += pStatus->GetPane(n)->isVisible() ? QLatin1Char('1') : QLatin1Char('0');
        return strShown;
    };
    EXPECT_EQ(panesShown(), "1111");
    // popup returns at once, unlike a menu run with its own loop, so the panes can be read while
    // the menu is open.
    pFileMenu->popup(m_pFrame->mapToGlobal(QPoint(10, 10)));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(pFileMenu));
    EXPECT_EQ(panesShown(), "0000");
    pFileMenu->hide();
    // The panes may come back some time after the menu has gone, so this waits instead of checking
    // at once.
    EXPECT_TRUE(QTest::qWaitFor([&] { return panesShown() == "1111"; }, kWait));
}

TEST_F(MainFrameTest, DroppedUrlsOpenTheLocalFilesInOrder)
{
    const QString strB = WritePicture("b.bmp", 30, 20);
    const QString strA = WritePicture("a.bmp", 40, 20);
    // The drag events only point to the data, so the test keeps it and deletes it at the end.
    auto* pData = new QMimeData;
    pData->setUrls({QUrl::fromLocalFile(strB), QUrl(QStringLiteral("https://example.invalid/c.bmp")),
                    QUrl::fromLocalFile(strA)});
    const QPoint pt(m_pFrame->width() / 2, m_pFrame->height() / 2);
    QDragEnterEvent enter(pt, Qt::CopyAction, pData, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(m_pFrame, &enter);
    // Qt sends a drop only after the drag was accepted on entering, so this answer matters as much
    // as the drop itself.
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(pt), Qt::CopyAction, pData, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(m_pFrame, &drop);
    ASSERT_TRUE(Settle());
    // Two entries from three addresses: the web address is skipped, and the local files keep their
    // order, b before a.
    ASSERT_EQ(m_pDoc->GetEntryCount(), 2);
    EXPECT_EQ(m_pDoc->GetEntry(0)->m_strPath, strB);
    EXPECT_EQ(m_pDoc->GetEntry(1)->m_strPath, strA);
    delete pData;
}

TEST_F(MainFrameTest, ShiftF10OpensTheViewsContextMenu)
{
    Open("photo.bmp");
    ASSERT_TRUE(Settle());
    QWidget* pView = m_pFrame->GetSourceView();
    pView->setFocus();
    QMenu* pShown = nullptr;
    // Queued before the key is pressed, because the menu may hold this thread in its own event
    // loop. The timer then fires inside that loop, notes the menu and closes it.
    QTimer::singleShot(0, [&] {
        pShown = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (pShown)
            pShown->close();
    });
    QTest::keyClick(pView, Qt::Key_F10, Qt::ShiftModifier);
    ASSERT_NE(pShown, nullptr);
    QStringList items;
    for (const QAction* pItem : pShown->actions())
        if (!pItem->isSeparator())
            items << pItem->text();
    EXPECT_EQ(items.first(), QStringLiteral("拡大位置固定(&L)"));
    EXPECT_EQ(items.last(), QStringLiteral("画像情報(&I)..."));
}

// The Window keys as the INI file holds them; "-" for a missing one.
QMap<QString, QString> windowKeys(const QString& strIni)
{
    QMap<QString, QString> keys;
    for (const char* pszKey : {"Position", "Size", "ShowCmd", "HolizontalSplit", "Split"})
        keys[pszKey] = GetPrivateProfileString("Window", pszKey, "-", strIni);
    return keys;
}

QString xy(int n1, int n2)
{
    return QStringLiteral("%1,%2").arg(n1).arg(n2);
}

// The keys present spelt otherwise with the same values: a key written again
// comes back in the frame's own spelling.
void respellWindowKeys(const QString& strIni)
{
    for (const char* pszKey : {"Position", "Size", "ShowCmd", "HolizontalSplit", "Split"}) {
        QString strValue = GetPrivateProfileString("Window", pszKey, QString(), strIni);
        // A missing key stays missing, so that a test can still see whether the frame writes it.
        if (strValue.isEmpty())
            continue;
        // "10,20" becomes "10, 20" and "3" becomes "03". Both read as the same numbers, but the
        // text shows whether the frame has written the key again.
        strValue = strValue.contains(QLatin1Char(',')) ? strValue.replace(QLatin1String(","), QLatin1String(", "))
                                                        : QLatin1Char('0') + strValue;
        ASSERT_TRUE(WritePrivateProfileString("Window", QString::fromLatin1(pszKey), strValue, strIni));
    }
}

TEST_F(MainFrameTest, WindowKeysAreWrittenOnlyWhenChanged)
{
    // The first run, without an INI file: only the placement, whose start values were -1.
    const QRect rcFirst = m_pFrame->normalGeometry();
    EXPECT_TRUE(m_pFrame->GetSplitter()->IsHorizontal());
    // The keys are written when the application ends, so the file is read after this.
    Stop();
    QMap<QString, QString> expected = windowKeys(m_strIni);
    EXPECT_EQ(expected["Position"], xy(rcFirst.x(), rcFirst.y()));
    EXPECT_EQ(expected["Size"], xy(rcFirst.width(), rcFirst.height()));
    // Keys still at their start values are left out of the file.
    EXPECT_EQ(expected["ShowCmd"], "-");
    EXPECT_EQ(expected["HolizontalSplit"], "-");
    EXPECT_EQ(expected["Split"], "-");

    // Each step runs the program once more on the same file; it answers the keys it changed.
    struct Step {
        const char* pszName;
        // Acts on the running frame and answers the keys that this must change, with their new
        // texts. An empty answer means that the file must stay as it is.
        std::function<QMap<QString, QString>(CMainFrame&)> act;
    };
    const Step steps[] = {
        {"nothing changed", [rcFirst](CMainFrame& frame) -> QMap<QString, QString> {
             EXPECT_EQ(frame.normalGeometry(), rcFirst);
             return {};
         }},
        {"moved", [](CMainFrame& frame) -> QMap<QString, QString> {
             const QPoint pt = frame.pos() + QPoint(17, 23);
             frame.move(pt);
             // The window system moves the window in its own time, so the position to be stored is
             // read after the move has arrived.
             EXPECT_TRUE(QTest::qWaitFor([&] { return frame.pos() == pt; }, kWait));
             const QRect rc = frame.normalGeometry();
             return {{"Position", xy(rc.x(), rc.y())}};
         }},
        {"vertical split", [](CMainFrame& frame) -> QMap<QString, QString> {
             frame.GetRouter().OnCommand(ID_VIEW_SPLIT_VERT);
             return {{"HolizontalSplit", "0"}};
         }},
        {"started vertical, nothing changed", [](CMainFrame& frame) -> QMap<QString, QString> {
             EXPECT_FALSE(frame.GetSplitter()->IsHorizontal());
             return {};
         }},
        {"maximized", [](CMainFrame& frame) -> QMap<QString, QString> {
             frame.showMaximized();
             EXPECT_TRUE(QTest::qWaitFor([&] { return frame.isMaximized(); }, kWait));
             // 3 is the Windows show command for a maximized window.
             return {{"ShowCmd", "3"}};
         }},
        {"started maximized, nothing changed", [](CMainFrame& frame) -> QMap<QString, QString> {
             EXPECT_TRUE(frame.isMaximized());
             return {};
         }},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.pszName);
        // Every key gets a spelling the frame would not use. Expected values are then read from
        // this file and replaced by the frame's own spelling just for the keys the step changes.
        ASSERT_NO_FATAL_FAILURE(respellWindowKeys(m_strIni));
        expected = windowKeys(m_strIni);
        const QByteArray before = ReadFileBytes(m_strIni);
        ASSERT_NO_FATAL_FAILURE(Start());
        const QMap<QString, QString> changed = step.act(*m_pFrame);
        Stop();
        for (auto it = changed.begin(); it != changed.end(); ++it)
            expected[it.key()] = it.value();
        EXPECT_EQ(windowKeys(m_strIni), expected);
        if (changed.isEmpty()) {
            // Byte for byte the same, which also catches a rewrite that merely changes the order
            // or adds a key.
            EXPECT_EQ(ReadFileBytes(m_strIni), before);
        }
    }
}

// Also run at a fractional scale factor, where the logical screen is smaller
// and rounding could change the size from one run to the next.
TEST_F(MainFrameTest, StoredPlacementIsFittedIntoTheScreenAndKeptWhenItFits)
{
    Stop();
    const QRect rcScreen = QGuiApplication::primaryScreen()->availableGeometry();
    // A little smaller than the screen: on 1920x1080 this is 1891x1049, and at an offset of 13,17
    // it leaves 16 pixels at the right and 14 below.
    const QSize sizeFits(rcScreen.width() - 29, rcScreen.height() - 31);
    struct Case {
        const char* pszName;
        QRect rcStored;
        bool bKept;  // shown as stored; else the frame inside the screen, the title bar with room
        bool bSizeKept;
    };
    // Sizes larger than the screen have to shrink. Those that fit but lie outside keep their size
    // and are moved only.
    const Case cases[] = {
        {"fits", QRect(rcScreen.topLeft() + QPoint(13, 17), sizeFits), true, true},
        {"4K size", QRect(rcScreen.topLeft(), QSize(3840, 2160)), false, false},
        {"100000 square", QRect(rcScreen.topLeft() + QPoint(5, 5), QSize(100000, 100000)), false, false},
        {"wider only", QRect(rcScreen.topLeft() + QPoint(9, 40), QSize(rcScreen.width() * 3, sizeFits.height() - 40)), false, false},
        {"off to the lower right", QRect(rcScreen.bottomRight() - QPoint(40, 40), sizeFits), false, true},
        {"above and left", QRect(rcScreen.topLeft() - QPoint(3000, 3000), sizeFits), false, true},
    };
    // The height a title bar takes in this style, used as the least distance a fitted window keeps
    // from the top of the screen.
    const int nTitle = QApplication::style()->pixelMetric(QStyle::PM_TitleBarHeight);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszName);
        ASSERT_TRUE(WritePrivateProfileString("Window", "Position", xy(c.rcStored.x(), c.rcStored.y()), m_strIni));
        ASSERT_TRUE(WritePrivateProfileString("Window", "Size", xy(c.rcStored.width(), c.rcStored.height()), m_strIni));
        ASSERT_NO_FATAL_FAILURE(Start());
        const QRect rcShown = m_pFrame->normalGeometry();
        const auto text = [](const QRect& rc) {
            return (xy(rc.x(), rc.y()) + " " + xy(rc.width(), rc.height())).toStdString();
        };
        if (c.bKept) {
            EXPECT_EQ(text(rcShown), text(c.rcStored));
        } else {
            // The outer frame counts here, not just the contents, so borders and title bar have to
            // lie on the screen too.
            EXPECT_TRUE(rcScreen.contains(m_pFrame->frameGeometry())) << text(m_pFrame->frameGeometry());
            EXPECT_GE(rcShown.top() - rcScreen.top(), nTitle) << text(rcShown);
        }
        if (c.bSizeKept) {
            EXPECT_EQ(rcShown.size(), c.rcStored.size());
        }
        Stop();
        // The placement actually shown is what is stored, not the one that did not fit.
        EXPECT_EQ(GetPrivateProfileString("Window", "Position", "-", m_strIni), xy(rcShown.x(), rcShown.y()));
        EXPECT_EQ(GetPrivateProfileString("Window", "Size", "-", m_strIni), xy(rcShown.width(), rcShown.height()));

        // What was written comes back as it was and is not written again.
        ASSERT_NO_FATAL_FAILURE(respellWindowKeys(m_strIni));
        const QByteArray before = ReadFileBytes(m_strIni);
        ASSERT_NO_FATAL_FAILURE(Start());
        // A second run from the stored numbers must not move or resize the window again, or it
        // would wander a little at each start.
        EXPECT_EQ(text(m_pFrame->normalGeometry()), text(rcShown));
        Stop();
        EXPECT_EQ(ReadFileBytes(m_strIni), before);
    }
}

// The curve's keys as the INI file holds them; "-" for a missing one.
QMap<QString, QString> curveKeys(const QString& strIni)
{
    QMap<QString, QString> keys;
    for (const char* pszKey : {"CurveArea", "CurveFloating", "CurvePosition", "CurveSize", "CurveDockWidth"})
        keys[pszKey] = GetPrivateProfileString("Window", pszKey, "-", strIni);
    return keys;
}

TEST_F(MainFrameTest, TheCurveDocksBesideTheViewsAndComesBackWhereItWasLeft)
{
    const QRect rcScreen = QGuiApplication::primaryScreen()->availableGeometry();
    const auto text = [](const QRect& rc) { return (xy(rc.x(), rc.y()) + " " + xy(rc.width(), rc.height())).toStdString(); };

    // At first at the right of the views, below the bars.
    CQualityCurveWnd* pWnd = ShowCurve();
    ASSERT_NE(pWnd, nullptr);
    EXPECT_EQ(m_pFrame->dockWidgetArea(pWnd), Qt::RightDockWidgetArea);
    EXPECT_FALSE(pWnd->isFloating());
    EXPECT_GE(pWnd->x(), m_pFrame->GetSplitter()->geometry().right());
    EXPECT_GE(pWnd->y(), m_pFrame->GetCtrlBar()->geometry().bottom());
    // Put at the left, narrower.
    m_pFrame->addDockWidget(Qt::LeftDockWidgetArea, pWnd);
    // A quarter of the frame's width is asked for; the width the layout really grants is read
    // below and used in the checks.
    m_pFrame->resizeDocks({pWnd}, {m_pFrame->width() / 4}, Qt::Horizontal);
    QCoreApplication::processEvents();
    const int nDocked = pWnd->width();
    Stop();
    QMap<QString, QString> keys = curveKeys(m_strIni);
    // 1 is the value of Qt::LeftDockWidgetArea.
    EXPECT_EQ(keys["CurveArea"], "1");
    EXPECT_EQ(keys["CurveDockWidth"], QString::number(nDocked));
    EXPECT_EQ(keys["CurveFloating"], "-");

    // It comes back there; floated by its button, it opens inside the screen.
    ASSERT_NO_FATAL_FAILURE(Start());
    pWnd = ShowCurve();
    ASSERT_NE(pWnd, nullptr);
    EXPECT_EQ(m_pFrame->dockWidgetArea(pWnd), Qt::LeftDockWidgetArea);
    // The stored width may be applied after the window is shown, so the test waits for it.
    EXPECT_TRUE(QTest::qWaitFor([&] { return pWnd->width() == nDocked; }, kWait)) << pWnd->width();
    // Docked at the left of a window partly off the screen, where it was would be off it too.
    m_pFrame->move(rcScreen.topLeft() - QPoint(300, 0));
    ASSERT_TRUE(QTest::qWaitFor([&] { return m_pFrame->x() == rcScreen.left() - 300; }, kWait));
    // The name Qt itself gives to the float button in a dock window's title bar.
    auto* pFloat = pWnd->findChild<QAbstractButton*>(QStringLiteral("qt_dockwidget_floatbutton"));
    ASSERT_NE(pFloat, nullptr);
    QTest::mouseClick(pFloat, Qt::LeftButton);
    ASSERT_TRUE(pWnd->isFloating());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(pWnd));
    EXPECT_TRUE(rcScreen.contains(pWnd->frameGeometry())) << text(pWnd->frameGeometry());
    // It must open beside the frame's contents and not on top of the views.
    EXPECT_FALSE(pWnd->frameGeometry().intersects(m_pFrame->geometry()))
        << text(pWnd->frameGeometry()) << " beside " << text(m_pFrame->geometry());
    const QRect rcFloat(rcScreen.topLeft() + QPoint(30, 50), QSize(420, 400));
    pWnd->setGeometry(rcFloat);
    ASSERT_TRUE(QTest::qWaitFor([&] { return pWnd->geometry() == rcFloat; }, kWait));
    Stop();
    keys = curveKeys(m_strIni);
    EXPECT_EQ(keys["CurveFloating"], "1");
    EXPECT_EQ(keys["CurvePosition"], xy(rcFloat.x(), rcFloat.y()));
    EXPECT_EQ(keys["CurveSize"], xy(rcFloat.width(), rcFloat.height()));
    EXPECT_EQ(keys["CurveDockWidth"], QString::number(nDocked)) << "the docked width is kept for later";

    // Floating where it was left, and nothing is written again.
    ASSERT_TRUE(WritePrivateProfileString("Window", "CurveSize", xy(rcFloat.width(), rcFloat.height()).replace(",", ", "), m_strIni));
    ASSERT_NO_FATAL_FAILURE(Start());
    pWnd = ShowCurve();
    ASSERT_NE(pWnd, nullptr);
    EXPECT_TRUE(pWnd->isFloating());
    EXPECT_EQ(text(pWnd->geometry()), text(rcFloat));
    Stop();
    keys["CurveSize"] = xy(rcFloat.width(), rcFloat.height()).replace(",", ", ");
    EXPECT_EQ(curveKeys(m_strIni), keys);

    // A place off every screen is brought onto one.
    ASSERT_TRUE(WritePrivateProfileString("Window", "CurvePosition", xy(rcScreen.right() + 3000, rcScreen.bottom() + 10), m_strIni));
    ASSERT_NO_FATAL_FAILURE(Start());
    pWnd = ShowCurve();
    ASSERT_NE(pWnd, nullptr);
    EXPECT_TRUE(rcScreen.contains(pWnd->frameGeometry())) << text(pWnd->frameGeometry());
    // Bringing the window onto the screen moves it but leaves its size.
    EXPECT_EQ(pWnd->size(), rcFloat.size());
}

TEST_F(MainFrameTest, ToolsStandBeforeTheRegistrationItemWithTheirKeys)
{
    CToolArray tools;
    // One more than the menu has room for, to see the eleventh left out.
    for (int i = 0; i < 11; ++i)
        tools.Add(QStringLiteral("Tool &%1").arg(i + 1), QStringLiteral("/bin/true"), 1);
    QMenu* pMenu = m_pFrame->GetCommandUI()->FindMenuHolding(m_pFrame->menuBar(), ID_TOOL_REGISTER);
    ASSERT_NE(pMenu, nullptr);
    const auto items = [pMenu] {
        QStringList texts;
        for (const QAction* pItem : pMenu->actions())
            texts << (pItem->isSeparator() ? QStringLiteral("-") : pItem->text());
        return texts;
    };
    // Taken before any tool is added; the last check compares the menu with this again.
    const QStringList before = items();

    // Rebuilding twice leaves one set; the eleventh tool gets no item.
    m_pFrame->RebuildToolsMenu(tools);
    m_pFrame->RebuildToolsMenu(tools);
    QStringList expected = before;
    QStringList toolItems;
    // The tenth tool gets Ctrl+0, since (9 + 1) % 10 is 0.
    for (int i = 0; i < 10; ++i)
        toolItems << QStringLiteral("Tool &%1\tCtrl+%2").arg(i + 1).arg((i + 1) % 10);
    const qsizetype nRegister = before.indexOf(QStringLiteral("ツール登録(&A)..."));
    ASSERT_GE(nRegister, 0);
    // Inserted from the last to the first at the same index; each one pushes the others down, so
    // they end up in order before the registration item.
    for (qsizetype i = toolItems.size(); i-- > 0;)
        expected.insert(nRegister, toolItems[i]);
    EXPECT_EQ(items(), expected);

    // An empty list takes the tool items away and leaves the rest of the menu as it was.
    m_pFrame->RebuildToolsMenu(CToolArray());
    EXPECT_EQ(items(), before);
}

TEST_F(MainFrameTest, ToolTitlesAreShownAsWritten)
{
    // Titles with place markers such as %1 would be altered if they went through QString::arg
    // together with the key text.
    const QString titles[] = {"A%1B", "%2", "100%", "%1%2%3", "A&B %L1", "画像%1編集"};
    CToolArray tools;
    for (const QString& strTitle : titles)
        tools.Add(strTitle, QStringLiteral("/bin/true"), 1);
    m_pFrame->RebuildToolsMenu(tools);
    QMenu* pMenu = m_pFrame->GetCommandUI()->FindMenuHolding(m_pFrame->menuBar(), ID_TOOL_REGISTER);
    ASSERT_NE(pMenu, nullptr);
    QStringList shown;
    for (const QAction* pItem : pMenu->actions())
        if (const UINT nID = pItem->data().toUInt(); nID >= ID_TOOL_FIRST && nID <= ID_TOOL_LAST)
            shown << pItem->text();
    QStringList expected;
    // Joined by + and not by arg, so that the expected text cannot lose its own markers.
    for (int i = 0; i < int(std::size(titles)); ++i)
        expected << titles[i] + "\tCtrl+" + QString::number(i + 1);
    EXPECT_EQ(shown, expected);
}

// Under the English catalogue the whole window speaks English: the menus,
// the toolbar's tool tips, the quality bar, the panes, the screen reader's
// names and the curve window, with a picture open and a search done.
TEST_F(MainFrameTest, EnglishWindowShowsNoJapaneseAndFitsItsTexts)
{
    Stop();
    // Set while no application runs, as the texts are loaded when the window is built.
    CUiLanguageGuard english(EUiLanguage::English);
    ASSERT_NO_FATAL_FAILURE(Start());
    Open("a.bmp");
    ASSERT_TRUE(Settle());
    CQualityCurveWnd* pCurve = ShowCurve();
    ASSERT_NE(pCurve, nullptr);
    Find(pCurve, 1);  // too small for any quality: the answer says so
    ASSERT_TRUE(SearchEnds());
    for (const QWidget* pWindow : {static_cast<const QWidget*>(m_pFrame), static_cast<const QWidget*>(pCurve)}) {
        const QStringList japanese = JapaneseTexts(pWindow);
        EXPECT_TRUE(japanese.isEmpty()) << japanese.join(QLatin1Char('\n')).toStdString();
    }
    // English texts can be longer than the Japanese ones, so each window is also checked for texts
    // that do not fit.
    for (const QWidget* pWindow : {static_cast<const QWidget*>(m_pFrame), static_cast<const QWidget*>(pCurve)}) {
        const QStringList clipped = ClippedTexts(pWindow);
        EXPECT_TRUE(clipped.isEmpty()) << clipped.join(QLatin1Char('\n')).toStdString();
    }
    // Ends the application while the guard still holds the English catalogue; the guard goes at
    // the end of the test.
    Stop();
}

}  // namespace

// Optimised tables by default; the command turns them off for every
// compression from then on (the shown picture at once) and the settings keep
// it. Copying the result offers the very stream saving writes, as image/jpeg.
TEST_F(MainFrameTest, OptimisedCodingCommandAndTheCopiedStream)
{
    CFakeClipboard clipboard;
    ImageEntry* pEntry = Open("photo.bmp", 160, 120);
    ASSERT_TRUE(Settle());
    const auto checked = [&] { return m_pFrame->GetRouter().QueryState(ID_OPTION_OPTIMIZE_CODING).m_nCheck; };
    // Hands its results back through references, because ASSERT needs a function that returns
    // nothing.
    const auto copyAndSave = [&](QByteArray& copied, QByteArray& saved) {
        ASSERT_TRUE(m_pFrame->GetRouter().OnCommand(ID_EDIT_COPY_OUTPUT));
        copied = clipboard.m_jpeg;
        const QString strPath = m_strDir + QStringLiteral("/saved.jpg");
        ASSERT_TRUE(m_pDoc->OnSaveDocument(strPath));
        QFile file(strPath);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        saved = file.readAll();
    };
    EXPECT_EQ(checked(), 1);
    const DWORD nOptimised = pEntry->m_nCompressedSize;
    QByteArray copied, saved;
    ASSERT_NO_FATAL_FAILURE(copyAndSave(copied, saved));
    // Copying and saving must give the same bytes, so the clipboard holds the finished output and
    // not a second compression.
    EXPECT_EQ(copied, saved);
    EXPECT_EQ(qint64(nOptimised), saved.size());
    EXPECT_FALSE(clipboard.m_block.isEmpty());  // the bitmap still goes with it

    ASSERT_TRUE(m_pFrame->GetRouter().OnCommand(ID_OPTION_OPTIMIZE_CODING));
    ASSERT_TRUE(Settle());
    EXPECT_EQ(checked(), 0);
    // The same picture at the same quality takes more room with the standard tables, which shows
    // that the shown picture really was compressed again.
    EXPECT_GT(pEntry->m_nCompressedSize, nOptimised);
    ASSERT_NO_FATAL_FAILURE(copyAndSave(copied, saved));
    EXPECT_EQ(copied, saved);
    EXPECT_EQ(qint64(pEntry->m_nCompressedSize), saved.size());
    // Read while the application still runs, so the command itself has to store the setting. The
    // default of -1 tells a missing key from a stored 0.
    EXPECT_EQ(GetPrivateProfileInt("Settings", "OptimizeCoding", -1, m_strIni), 0);

    // A stored 0 wins at the next start.
    Stop();
    ASSERT_NO_FATAL_FAILURE(Start());
    EXPECT_EQ(checked(), 0);
    EXPECT_FALSE(m_pDoc->GetOptimizeCoding());
}

namespace {

// Our view options: large pictures open fitted and the outline shows, until
// the user turns them off; the settings file keeps both. S splits and
// unsplits; Space held over the views shows the source.
TEST_F(MainFrameTest, FitOutlineSplitAndFlipThroughTheFrame)
{
    ImageEntry* pLarge = Open("large.bmp", 3000, 2000);
    ASSERT_TRUE(Settle());
    EXPECT_TRUE(pLarge->m_bFit);
    // A reduction above 1 means that the picture is shown smaller than it is; 3000x2000 does not
    // fit into the view at x1.
    EXPECT_GT(m_pFrame->GetSourceView()->GetReduction(), 1);
    ASSERT_TRUE(m_pFrame->GetSplitter()->IsZoomShown());
    EXPECT_FALSE(m_pFrame->GetZoomOutline().isEmpty());

    m_pFrame->GetSourceView()->setFocus();
    Press(Qt::Key_S);
    EXPECT_TRUE(m_pFrame->IsSplitCompare());
    // While the split is on, the column is 0 or more; -1 stands for no split.
    EXPECT_GE(m_pFrame->GetSplitColumn(), 0);
    Press(Qt::Key_S);
    EXPECT_FALSE(m_pFrame->IsSplitCompare());
    EXPECT_EQ(m_pFrame->GetSplitColumn(), -1);
    // Press and release are sent separately, because the source shows only while the key is down.
    QTest::keyPress(m_pFrame->GetSourceView(), Qt::Key_Space);
    EXPECT_TRUE(m_pFrame->IsFlipped());
    QTest::keyRelease(m_pFrame->GetSourceView(), Qt::Key_Space);
    EXPECT_FALSE(m_pFrame->IsFlipped());

    // Both options start switched on and the commands toggle, so this turns them off.
    ASSERT_TRUE(m_pFrame->GetRouter().OnCommand(ID_VIEW_ZOOM_OUTLINE));
    ASSERT_TRUE(m_pFrame->GetRouter().OnCommand(ID_VIEW_OPEN_FITTED));
    EXPECT_TRUE(m_pFrame->GetZoomOutline().isEmpty());
    Stop();
    {
        const CProfileSection profile(QStringLiteral("Views"));
        // The default given here is 1, so reading 0 proves that the value was stored and not just
        // missing.
        EXPECT_EQ(profile.GetInt(QStringLiteral("ZoomOutline"), 1), 0);
        EXPECT_EQ(profile.GetInt(QStringLiteral("OpenFitted"), 1), 0);
    }
    ASSERT_NO_FATAL_FAILURE(Start());
    EXPECT_TRUE(m_pFrame->GetZoomOutline().isEmpty());
    // The same size as before but opened under the stored setting, so it has to come up at x1.
    ImageEntry* pAtX1 = Open("again.bmp", 3000, 2000);
    ASSERT_TRUE(Settle());
    EXPECT_FALSE(pAtX1->m_bFit);
    EXPECT_EQ(m_pFrame->GetSourceView()->GetReduction(), 1);
}

}  // namespace
