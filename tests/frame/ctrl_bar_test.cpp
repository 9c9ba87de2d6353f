/*
 * Drives the bar for JPEG quality and sampling through its real controls and reads the result back
 * from its getters. The quality is shown in an edit box and on a scroll bar, and accepted input
 * from mouse, wheel, keys, typing or loading has to reach both. It may lie outside 1 to 100 after
 * typing or loading, while the scroll bar stays within that range. The bar reports changes through
 * CCtrlBarHost::ScheduleApply, seen here as a call count, so the count has to be cleared before
 * the action under test.
 */
#include "app/english_ui.h"
#include "frame/ctrl_bar.h"
#include "frame/sampling_combo.h"
#include "resources/string_table.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QScrollBar>
#include <QShortcut>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QStyleOptionSlider>
#include <QTest>
#include <QWheelEvent>

#include <memory>

namespace {

// Counts the requests and applies nothing, so a test can tell whether an action armed the host
// without waiting for a timer.
class FakeHost : public CCtrlBarHost {
public:
    void ScheduleApply() override { ++m_nCalls; }
    int m_nCalls = 0;
};

// Builds the entry in the field order of JpegParams; the fourth field stays 0 in these tests.
JpegParams params(int nQuality, int nH, int nV, int nGray = 0)
{
    return JpegParams{nQuality, nH, nV, 0, nGray};
}

// A bar docked in a shown, active main window, initialised at quality 50, 2x2.
class CtrlBarTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_pWindow = std::make_unique<QMainWindow>();
        m_pWindow->setCentralWidget(new QLineEdit(m_pWindow.get()));  // somewhere else to hold the focus
        m_pBar = new CCtrlBar(&m_host, m_pWindow.get());
        m_pWindow->addToolBar(m_pBar);
        m_pBar->Initialize(params(50, 2, 2));
        m_pWindow->resize(600, 200);
        m_pWindow->show();
        m_pWindow->activateWindow();
        // Several tests depend on which widget has the focus, and that is only dependable once the
        // window is active.
        ASSERT_TRUE(QTest::qWaitForWindowActive(m_pWindow.get()));
    }

    QLineEdit* Edit() const { return m_pBar->GetQualityEdit(); }
    QScrollBar* Scroll() const { return m_pBar->GetQualityScroll(); }
    QComboBox* Combo() const { return m_pBar->GetSamplingCombo(); }

    // Quality nQuality as if loaded, the call count cleared, the focus away from the bar.
    void Reset(int nQuality)
    {
        // Loading arms the host itself, so the counter is cleared last. The box, the scroll bar
        // and the list all follow the loaded entry, which makes each table row independent of the
        // one before.
        m_pBar->LoadParameters(params(nQuality, 2, 2));
        m_pWindow->centralWidget()->setFocus();
        m_host.m_nCalls = 0;
    }

    // Asks the style where a part of the scroll bar lies, as the mouse needs a point inside it.
    // QScrollBar keeps its own initStyleOption() protected, so the option is filled by hand from
    // the current values; the rectangle is therefore only right until the thumb moves.
    QRect SubControl(QStyle::SubControl sc) const
    {
        QStyleOptionSlider opt;
        opt.initFrom(Scroll());
        opt.orientation = Qt::Horizontal;
        opt.state |= QStyle::State_Horizontal;
        opt.minimum = Scroll()->minimum();
        opt.maximum = Scroll()->maximum();
        opt.sliderPosition = Scroll()->sliderPosition();
        opt.sliderValue = Scroll()->value();
        opt.singleStep = Scroll()->singleStep();
        opt.pageStep = Scroll()->pageStep();
        return Scroll()->style()->subControlRect(QStyle::CC_ScrollBar, &opt, sc, Scroll());
    }

    void Click(QStyle::SubControl sc)
    {
        const QRect rc = SubControl(sc);
        // The page areas shrink to nothing when the thumb stands at their end, so a page click
        // needs a start value a little away from the bound, such as 5 or 95.
        ASSERT_FALSE(rc.isEmpty()) << "sub-control " << sc;
        QTest::mouseClick(Scroll(), Qt::LeftButton, {}, rc.center());
    }

    // Sends the event straight to the widget, whatever has the focus. A delta of 120 is one notch
    // away from the user, and -120 one notch towards them.
    static void Wheel(QWidget* pWidget, int nDelta)
    {
        const QPointF pt = QRectF(pWidget->rect()).center();
        QWheelEvent event(pt, pWidget->mapToGlobal(pt), QPoint(), QPoint(0, nDelta), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(pWidget, &event);
    }

    FakeHost m_host;  // outlives the window and its bar
    std::unique_ptr<QMainWindow> m_pWindow;
    CCtrlBar* m_pBar = nullptr;
};

TEST(SamplingComboTest, FillsTheTableInOrderWithThePairAsItemData)
{
    // A null list is refused with false and not dereferenced.
    EXPECT_FALSE(FillSamplingCombo(nullptr));

    QComboBox combo;
    ASSERT_TRUE(FillSamplingCombo(&combo));
    ASSERT_EQ(combo.count(), kSamplingModeCount);
    for (int i = 0; i < kSamplingModeCount; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(combo.itemText(i), QString::fromLatin1(kSamplingModes[i].szName));
        // The pair is packed into one number, horizontal in the low 16 bits and vertical in the
        // high 16. For 3x2 that is 3 + 2 * 65536 = 131075.
        EXPECT_EQ(combo.itemData(i).toUInt(), kSamplingModes[i].wHorizontal + kSamplingModes[i].wVertical * 65536u);
    }
    EXPECT_EQ(combo.itemText(6), QStringLiteral("6:1:1 (3x2)"));
    EXPECT_EQ(combo.itemData(6).toUInt(), 3u + 2u * 65536u);

    // Each half is a signed 16-bit number.
    const SamplingPair pair = samplingPairFromItemData(0xFFFE0003u);
    EXPECT_EQ(pair.nHorizontal, 3);
    // 0xFFFE in the high half reads as -2 and not as 65534.
    EXPECT_EQ(pair.nVertical, -2);
}

TEST(CtrlBarInitTest, ShowsTheParametersFramesTheScrollBarAndArmsNothing)
{
    // Covers a pair from the table, the standard one, a pair the table lacks, which selects no
    // entry (-1), and a quality of 150, which the edit box shows as it is while the scroll bar
    // stops at 100.
    struct Case {
        const char* name;
        JpegParams params;
        int nIndex;
    } cases[] = {
        {"3x2", params(70, 3, 2), 6},
        {"standard", params(85, 2, 2), kStandardSamplingMode},
        {"pair not in the table", params(1, 4, 4), -1},
        {"typed quality above the range", params(150, 1, 1), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeHost host;
        QMainWindow window;
        auto* pBar = new CCtrlBar(&host, &window);
        window.addToolBar(pBar);
        pBar->Initialize(c.params);

        EXPECT_EQ(pBar->GetParams(), c.params);
        EXPECT_EQ(pBar->GetQualityEdit()->text(), QString::number(c.params.quality));
        EXPECT_EQ(pBar->GetQualityScroll()->minimum(), 1);
        EXPECT_EQ(pBar->GetQualityScroll()->maximum(), 100);
        EXPECT_EQ(pBar->GetQualityScroll()->value(), std::clamp(c.params.quality, 1, 100));
        EXPECT_EQ(pBar->GetSamplingCombo()->count(), kSamplingModeCount);
        EXPECT_EQ(pBar->GetSamplingCombo()->currentIndex(), c.nIndex);
        EXPECT_TRUE(pBar->GetSamplingCombo()->isEnabled());  // as the template has it
        // The list looks usable, yet the permission starts as false; EnableSampling has to grant
        // it.
        EXPECT_FALSE(pBar->IsSamplingAllowed());
        // The frame stands out two pixels on each side of the scroll bar.
        EXPECT_EQ(pBar->GetScrollFrame()->geometry(), pBar->GetQualityScroll()->geometry().adjusted(-2, -2, 2, 2));
        // Initialize fills the controls, and these would report a change if their signals got
        // through. Unlike LoadParameters, it must not arm the host.
        EXPECT_EQ(host.m_nCalls, 0);
    }
}

TEST_F(CtrlBarTest, EveryScrollCodeSetsTheQualityClampedAndArmsTheTimer)
{
    // The ways to move the scroll bar: the arrows and the page areas are clicked, and the two ends
    // are reached with Home and End.
    enum EDrive { LINE_LEFT, LINE_RIGHT, PAGE_LEFT, PAGE_RIGHT, TO_LEFT, TO_RIGHT };
    struct Case {
        const char* name;
        int nStart;
        EDrive eDrive;
        int nExpected;
    } cases[] = {
        {"line left", 50, LINE_LEFT, 49},
        {"line left at 1 stays", 1, LINE_LEFT, 1},
        {"line right", 50, LINE_RIGHT, 51},
        {"line right at 100 stays", 100, LINE_RIGHT, 100},
        {"page left", 50, PAGE_LEFT, 40},
        {"page left at 5", 5, PAGE_LEFT, 1},
        {"page right", 50, PAGE_RIGHT, 60},
        {"page right at 95", 95, PAGE_RIGHT, 100},
        {"left end", 50, TO_LEFT, 1},
        {"right end", 50, TO_RIGHT, 100},
        {"line left from a typed 150", 150, LINE_LEFT, 100},
        {"line right from a typed 0", 0, LINE_RIGHT, 1},
        {"line left from a typed -7", -7, LINE_LEFT, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Reset(c.nStart);
        switch (c.eDrive) {
        case LINE_LEFT:
            Click(QStyle::SC_ScrollBarSubLine);
            break;
        case LINE_RIGHT:
            Click(QStyle::SC_ScrollBarAddLine);
            break;
        case PAGE_LEFT:
            Click(QStyle::SC_ScrollBarSubPage);
            break;
        case PAGE_RIGHT:
            Click(QStyle::SC_ScrollBarAddPage);
            break;
        case TO_LEFT:
            QTest::keyClick(Scroll(), Qt::Key_Home);
            break;
        case TO_RIGHT:
            QTest::keyClick(Scroll(), Qt::Key_End);
            break;
        }
        EXPECT_EQ(m_pBar->GetQuality(), c.nExpected);
        EXPECT_EQ(Scroll()->value(), c.nExpected);
        EXPECT_EQ(Edit()->text(), QString::number(c.nExpected));
        // Holds for the rows that stay at a bound too: the scroll bar arms the host even when the
        // value does not change, unlike the step keys of the edit box.
        EXPECT_GT(m_host.m_nCalls, 0);
    }
}

TEST_F(CtrlBarTest, DraggingTheThumbTracksAndItsReleaseTakesTheFocusToTheBar)
{
    Reset(50);
    const QPoint ptThumb = SubControl(QStyle::SC_ScrollBarSlider).center();
    QTest::mousePress(Scroll(), Qt::LeftButton, {}, ptThumb);
    // The baseline is read after the press, so that only the moves are measured.
    int nPrevious = m_pBar->GetQuality();
    // The distances are counted from the point of the press and grow, so each move has to raise
    // the quality further.
    for (int dx : {6, 12, 18}) {
        m_host.m_nCalls = 0;
        QTest::mouseMove(Scroll(), ptThumb + QPoint(dx, 0));
        EXPECT_GT(m_pBar->GetQuality(), nPrevious) << dx;
        // During a drag the quality follows the thumb itself, without waiting for the release.
        EXPECT_EQ(m_pBar->GetQuality(), Scroll()->sliderPosition());
        EXPECT_EQ(Edit()->text(), QString::number(m_pBar->GetQuality()));
        EXPECT_GT(m_host.m_nCalls, 0) << "every move re-arms";
        nPrevious = m_pBar->GetQuality();
    }
    m_host.m_nCalls = 0;
    QTest::mouseRelease(Scroll(), Qt::LeftButton, {}, ptThumb + QPoint(18, 0));
    // The release is at the point of the last move, so the value stays, but the host is armed once
    // more and the focus goes to the bar.
    EXPECT_EQ(m_pBar->GetQuality(), nPrevious);
    EXPECT_GT(m_host.m_nCalls, 0);
    EXPECT_EQ(m_pWindow->focusWidget(), m_pBar);

    // Dragged to past the left end: the thumb stops at 1.
    QTest::mousePress(Scroll(), Qt::LeftButton, {}, SubControl(QStyle::SC_ScrollBarSlider).center());
    // Only x leaves the scroll bar; y stays at the height of the thumb.
    QTest::mouseMove(Scroll(), QPoint(-50, ptThumb.y()));
    QTest::mouseRelease(Scroll(), Qt::LeftButton, {}, QPoint(-50, ptThumb.y()));
    EXPECT_EQ(m_pBar->GetQuality(), 1);
}

// Parsing accepts blanks and tabs around the number and one sign, and takes the full range of a
// 32-bit int. The value is stored as typed; only the scroll bar clamps it, so +150 gives quality
// 150 with the thumb at 100.
TEST_F(CtrlBarTest, TheEditBoxTakesAnyIntegerAndRefusesEverythingElse)
{
    struct Case {
        const char* name;
        QString strText;
        bool bValid;
        int nQuality;  // when valid
    } cases[] = {
        {"plain", QStringLiteral("85"), true, 85},
        {"blanks, tabs and a sign", QStringLiteral(" \t-5 \t"), true, -5},
        {"plus sign, above the range", QStringLiteral("+150"), true, 150},
        {"zero", QStringLiteral("0"), true, 0},
        {"minus zero", QStringLiteral("-0"), true, 0},
        {"largest 32-bit", QStringLiteral("2147483647"), true, 2147483647},
        {"smallest 32-bit", QStringLiteral("-2147483648"), true, -2147483647 - 1},
        {"empty", QString(), false, 0},
        {"blanks only", QStringLiteral("  "), false, 0},
        {"sign only", QStringLiteral("-"), false, 0},
        {"trailing letter", QStringLiteral("8a"), false, 0},
        {"inner blank", QStringLiteral("8 5"), false, 0},
        {"decimal point", QStringLiteral("1.5"), false, 0},
        {"beyond 32 bits", QStringLiteral("2147483648"), false, 0},
        {"full-width digits", QStringLiteral("８５"), false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Puts 50 into the box and the focus elsewhere. A refused text then shows by the quality
        // staying 50, and by the focus coming back to the box.
        Reset(50);
        // Created after the reset, so it holds only messages caused by the text set below.
        CMessageRecorder recorder;
        // QLineEdit reports a change only when the text differs from the present one, so no row
        // may use "50".
        Edit()->setText(c.strText);
        if (c.bValid) {
            EXPECT_TRUE(recorder.Texts().empty());
            EXPECT_EQ(m_pBar->GetQuality(), c.nQuality);
            EXPECT_EQ(Scroll()->value(), std::clamp(c.nQuality, 1, 100));
            EXPECT_GT(m_host.m_nCalls, 0);
        } else {
            ASSERT_EQ(recorder.Texts().size(), 1u);
            EXPECT_EQ(recorder.Texts()[0], QStringLiteral("整数を入力してください。"));
            EXPECT_EQ(LoadStringId(IDS_PARSE_INT), recorder.Texts()[0]);
            // The refused text changes neither the quality nor the scroll bar, and the host is not
            // armed.
            EXPECT_EQ(m_pBar->GetQuality(), 50);
            EXPECT_EQ(Scroll()->value(), 50);
            EXPECT_EQ(m_host.m_nCalls, 0);
            EXPECT_TRUE(Edit()->hasFocus());
        }
    }
}

TEST_F(CtrlBarTest, TypingArmsAfterEveryKeyAndDeletingAllAsksForAnInteger)
{
    Reset(50);
    CMessageRecorder recorder;
    Edit()->setFocus();
    // With all of the old text selected the first key replaces "50"; otherwise the 8 would be
    // added to it.
    Edit()->selectAll();
    QTest::keyClick(Edit(), Qt::Key_8);
    EXPECT_EQ(m_pBar->GetQuality(), 8);
    // One key is one call: the box is read after each change, so 8 is taken as a quality of its
    // own before 85 is.
    EXPECT_EQ(m_host.m_nCalls, 1);
    QTest::keyClick(Edit(), Qt::Key_5);
    EXPECT_EQ(m_pBar->GetQuality(), 85);
    EXPECT_EQ(m_host.m_nCalls, 2);
    EXPECT_TRUE(recorder.Texts().empty());

    Edit()->selectAll();
    QTest::keyClick(Edit(), Qt::Key_Backspace);
    ASSERT_EQ(recorder.Texts().size(), 1u);
    EXPECT_EQ(recorder.Texts()[0], QStringLiteral("整数を入力してください。"));
    // An empty box is refused like any other text that is no integer, so the last good value
    // stays.
    EXPECT_EQ(m_pBar->GetQuality(), 85);
    EXPECT_TRUE(Edit()->hasFocus());
}

TEST_F(CtrlBarTest, StepKeysInTheEditBoxComeFirstAndStopAtTheBounds)
{
    // A shortcut on the same key must not take it from the edit box.
    int nShortcut = 0;
    // Qt offers a key to the focused widget before it looks for shortcuts, and the widget may
    // claim it. The counter has to stay 0, which shows that the edit box claims the Up key.
    auto* pShortcut = new QShortcut(QKeySequence(Qt::Key_Up), m_pWindow.get());
    QObject::connect(pShortcut, &QShortcut::activated, [&nShortcut] { ++nShortcut; });

    struct Case {
        const char* name;
        int nStart;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        int nExpected;
        // False where the step changes nothing. A typed 150 does change to 100, in both
        // directions: 151 and 149 are both clamped, so the host is armed.
        bool bArms;
    } cases[] = {
        {"up", 50, Qt::Key_Up, Qt::NoModifier, 51, true},
        {"up at 100 does nothing", 100, Qt::Key_Up, Qt::NoModifier, 100, false},
        {"down", 50, Qt::Key_Down, Qt::NoModifier, 49, true},
        {"down at 1 does nothing", 1, Qt::Key_Down, Qt::NoModifier, 1, false},
        {"keypad plus", 50, Qt::Key_Plus, Qt::KeypadModifier, 51, true},
        {"keypad minus at 50", 50, Qt::Key_Minus, Qt::KeypadModifier, 49, true},
        {"up from a typed 150", 150, Qt::Key_Up, Qt::NoModifier, 100, true},
        {"down from a typed 150", 150, Qt::Key_Down, Qt::NoModifier, 100, true},
        {"up from a typed -3", -3, Qt::Key_Up, Qt::NoModifier, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Reset(c.nStart);
        Edit()->setFocus();
        QTest::keyClick(Edit(), c.key, c.modifiers);
        EXPECT_EQ(m_pBar->GetQuality(), c.nExpected);
        EXPECT_EQ(Edit()->text(), QString::number(c.nExpected));
        EXPECT_EQ(Scroll()->value(), std::clamp(c.nExpected, 1, 100));
        // Compares two truth values, so an unwanted call fails as well as a missing one.
        EXPECT_EQ(m_host.m_nCalls > 0, c.bArms);
    }
    EXPECT_EQ(nShortcut, 0);

    // The other plus is a character: it goes into the box.
    Reset(50);
    CMessageRecorder recorder;
    Edit()->setFocus();
    // Moves the caret behind the text without selecting it, so that the plus is appended and
    // replaces nothing.
    Edit()->end(false);
    QTest::keyClick(Edit(), Qt::Key_Plus);
    EXPECT_EQ(Edit()->text(), QStringLiteral("50+"));
    // "50+" is no integer, so there is one message and the quality stays, but the box keeps what
    // was typed.
    EXPECT_EQ(recorder.Texts().size(), 1u);
    EXPECT_EQ(m_pBar->GetQuality(), 50);
}

TEST_F(CtrlBarTest, TheWheelStepsOnlyWhileTheEditBoxHasTheFocus)
{
    // The first label stands for the parts of the bar that do not use the wheel themselves.
    QLabel* pLabel = m_pBar->GetDialog()->findChildren<QLabel*>().value(0);
    ASSERT_NE(pLabel, nullptr);

    // With the focus in the edit box one notch is one step, wherever on the bar the pointer is.
    // That includes the scroll bar and the list, which would otherwise use the wheel for
    // themselves.
    struct Case {
        const char* name;
        QWidget* pTarget;
        int nDelta;
        int nExpected;
    } cases[] = {
        {"away over the box", Edit(), 120, 51},
        {"towards over the box", Edit(), -120, 49},
        {"over a label", pLabel, 120, 51},
        {"over the scroll bar", Scroll(), -120, 49},
        {"over the list", Combo(), 120, 51},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Reset(50);
        Edit()->setFocus();
        const int nIndex = Combo()->currentIndex();
        Wheel(c.pTarget, c.nDelta);
        EXPECT_EQ(m_pBar->GetQuality(), c.nExpected);
        EXPECT_EQ(Edit()->text(), QString::number(c.nExpected));
        // The wheel was over the list in the last row, and it must not have chosen another mode.
        EXPECT_EQ(Combo()->currentIndex(), nIndex);
        EXPECT_GT(m_host.m_nCalls, 0);
    }

    Reset(100);
    Edit()->setFocus();
    Wheel(Edit(), 120);
    EXPECT_EQ(m_pBar->GetQuality(), 100);
    // At 100 a notch upwards changes nothing, so the host is not armed either.
    EXPECT_EQ(m_host.m_nCalls, 0);

    Reset(50);  // the focus is elsewhere
    Wheel(pLabel, 120);
    EXPECT_EQ(m_pBar->GetQuality(), 50);
    EXPECT_EQ(m_host.m_nCalls, 0);
}

TEST_F(CtrlBarTest, ChoosingAModeTakesItsPairFromTheItem)
{
    // Without the permission the list is disabled and would take neither the focus nor the keys
    // below.
    m_pBar->EnableSampling(true, true);
    m_pBar->LoadParameters(params(50, 1, 4));  // "4:1:1 (1x4)", index 5
    ASSERT_EQ(Combo()->currentIndex(), 5);
    m_host.m_nCalls = 0;
    Combo()->setFocus();
    // A single step down leads from entry 5 to entry 6, whose item data holds the pair 3x2.
    QTest::keyClick(Combo(), Qt::Key_Down);
    EXPECT_EQ(Combo()->currentIndex(), 6);
    EXPECT_EQ(m_pBar->GetHorizontal(), 3);
    EXPECT_EQ(m_pBar->GetVertical(), 2);
    EXPECT_EQ(m_pBar->GetQuality(), 50);
    EXPECT_GT(m_host.m_nCalls, 0);

    m_host.m_nCalls = 0;
    Wheel(Combo(), -120);  // the focus is in the list, not the edit box
    // One notch towards the user goes one entry further, to 2x3: the mirror of the pair before it,
    // so swapped halves would show.
    EXPECT_EQ(Combo()->currentIndex(), 7);
    EXPECT_EQ(m_pBar->GetHorizontal(), 2);
    EXPECT_EQ(m_pBar->GetVertical(), 3);
    EXPECT_GT(m_host.m_nCalls, 0);
}

TEST_F(CtrlBarTest, LoadParametersShowsTheEntryAndArmsTheTimer)
{
    m_pBar->EnableSampling(true, true);
    struct Case {
        const char* name;
        JpegParams params;
        int nIndex;
        bool bEnabled;
    } cases[] = {
        {"colour 4:4:4", params(60, 1, 1), 0, true},
        {"colour 6:1:1 (3x2)", params(75, 3, 2), 6, true},
        {"pair not in the table selects nothing", params(75, 4, 4), -1, true},
        {"grayscale disables the list", params(40, 2, 2, 1), 3, false},
        {"quality above the range kept", params(150, 2, 1), 1, true},
        {"quality below the range kept", params(-20, 2, 1), 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_host.m_nCalls = 0;
        m_pBar->LoadParameters(c.params);
        EXPECT_EQ(m_pBar->GetParams(), c.params);
        EXPECT_EQ(Edit()->text(), QString::number(c.params.quality));
        EXPECT_EQ(Scroll()->value(), std::clamp(c.params.quality, 1, 100));
        EXPECT_EQ(Combo()->currentIndex(), c.nIndex);
        EXPECT_EQ(Combo()->isEnabled(), c.bEnabled);
        EXPECT_TRUE(m_pBar->IsSamplingAllowed()) << "loading never changes the permission";
        // Loading counts as a change, even though no control was touched by the user.
        EXPECT_GT(m_host.m_nCalls, 0);
    }
}

TEST_F(CtrlBarTest, TheListIsUsableOnlyWithThePermissionAndAColourResult)
{
    // The steps build on each other. The first argument asks for the list to be usable; only with
    // the second one true is it also stored as the permission. The list is enabled when both the
    // request and the permission are true, so a grayscale result disables it and leaves the
    // permission in place.
    struct Step {
        const char* name;
        bool bEnable;
        bool bRemember;
        bool bAllowed;
        bool bEnabled;
    } steps[] = {
        {"not allowed yet", true, false, false, false},
        {"setting on", true, true, true, true},
        {"grayscale result", false, false, true, false},
        {"colour result", true, false, true, true},
        {"setting off", false, true, false, false},
        {"colour result while off", true, false, false, false},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        m_pBar->EnableSampling(s.bEnable, s.bRemember);
        EXPECT_EQ(m_pBar->IsSamplingAllowed(), s.bAllowed);
        EXPECT_EQ(Combo()->isEnabled(), s.bEnabled);
    }
    // With the setting off, even a colour entry leaves the list disabled.
    m_pBar->LoadParameters(params(50, 2, 2, 0));
    EXPECT_FALSE(Combo()->isEnabled());
}

TEST_F(CtrlBarTest, AStepThatChangesNothingArmsNothingAndNoHostArmsNothing)
{
    Reset(1);
    // False steps down. At 1 the clamped result equals the old value, so nothing is scheduled.
    m_pBar->StepQuality(false);
    EXPECT_EQ(m_host.m_nCalls, 0);
    m_pBar->StepQuality(true);
    EXPECT_EQ(m_pBar->GetQuality(), 2);
    EXPECT_GT(m_host.m_nCalls, 0);

    // Clearing the host ends the reports only; the quality still goes from 2 to 3.
    m_pBar->SetHost(nullptr);
    m_pBar->StepQuality(true);  // must not reach a host that is gone
    EXPECT_EQ(m_pBar->GetQuality(), 3);
}

TEST_F(CtrlBarTest, TheLabelsAreJapaneseAndFitTheirPlaces)
{
    const QStringList expected = {QStringLiteral("保存画質"), QStringLiteral("低"), QStringLiteral("高"),
                                  QStringLiteral("サンプル")};
    // The order in which the labels are found is compared too, and other checks pick a label by
    // its index in this list.
    const QList<QLabel*> labels = m_pBar->GetDialog()->findChildren<QLabel*>();
    QStringList texts;
    for (const QLabel* pLabel : labels) {
        texts << pLabel->text();
        SCOPED_TRACE(pLabel->text().toStdString());
        // A label smaller than its size hint would cut its text off.
        const QSize hint = pLabel->sizeHint();
        EXPECT_LE(hint.width(), pLabel->width());
        EXPECT_LE(hint.height(), pLabel->height());
        for (QChar ch : pLabel->text()) {
            // Looks for each character in the font of the label, since a missing one would be
            // drawn as a box and still pass the size checks.
            EXPECT_TRUE(pLabel->fontMetrics().inFontUcs4(ch.unicode())) << "no glyph for U+" << std::hex << int(ch.unicode());
        }
        EXPECT_TRUE(pLabel->isVisible());
    }
    EXPECT_EQ(texts, expected);

    const QString strFamily = QFontInfo(m_pBar->GetDialog()->font()).family();
    // QFont only holds the family asked for; QFontInfo tells which one is really used, and that
    // one has to support Japanese.
    EXPECT_TRUE(QFontDatabase::families(QFontDatabase::Japanese).contains(strFamily)) << strFamily.toStdString();
    EXPECT_EQ(m_pBar->GetDialog()->font().pointSize(), 9);

    // The edit box and the list show their texts whole too.
    Reset(100);
    // 100 is the widest value of the normal range.
    EXPECT_LE(Edit()->fontMetrics().horizontalAdvance(QStringLiteral("100")), Edit()->width());
    EXPECT_GE(Combo()->height(), Combo()->sizeHint().height());
    QStyleOptionComboBox opt;
    opt.initFrom(Combo());
    // The list cannot be typed into, and the style may lay out its text field differently for one
    // that can.
    opt.editable = false;
    const QRect rcField = Combo()->style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, Combo());
    // The text field is narrower than the whole control because of the arrow, so each entry is
    // measured against the field.
    for (int i = 0; i < Combo()->count(); ++i) {
        EXPECT_LE(Combo()->fontMetrics().horizontalAdvance(Combo()->itemText(i)), rcField.width())
            << Combo()->itemText(i).toStdString();
    }
    // Label 3 is the one in front of the list, so the list has to begin to the right of it.
    EXPECT_GE(Combo()->x(), m_pBar->GetDialog()->findChildren<QLabel*>().value(3)->geometry().right());
    EXPECT_LE(Combo()->geometry().right(), m_pBar->GetDialog()->width());
    EXPECT_LE(m_pBar->GetScrollFrame()->geometry().bottom(), m_pBar->GetDialog()->height());
    EXPECT_LE(Combo()->geometry().bottom(), m_pBar->GetDialog()->height());

    // A picture to look at, when asked for.
    const QString strPng = qEnvironmentVariable("VLM_CTRLBAR_PNG");
    // The variable names the file to write. If it is unset or empty, nothing is saved.
    if (!strPng.isEmpty()) {
        m_pBar->EnableSampling(true, true);
        m_pBar->LoadParameters(params(85, 2, 2));
        EXPECT_TRUE(m_pWindow->grab().save(strPng));
    }
}

// English labels are longer than the template's Japanese ones: each takes
// the room it needs and pushes the controls after it to the right.
TEST(CtrlBarEnglishTest, LabelsFitAndNothingOverlaps)
{
    // Declared first, so that the language is set before the bar creates its labels and the guard
    // is destroyed after the window.
    const CUiLanguageGuard english(EUiLanguage::English);
    FakeHost host;
    QMainWindow window;
    auto* pBar = new CCtrlBar(&host, &window);
    window.addToolBar(pBar);
    pBar->Initialize(params(85, 2, 2));
    window.show();
    QStringList texts;
    for (const QLabel* pLabel : pBar->GetDialog()->findChildren<QLabel*>()) {
        texts << pLabel->text();
        EXPECT_LE(pLabel->sizeHint().width(), pLabel->width()) << pLabel->text().toStdString();
    }
    EXPECT_EQ(texts, QStringList({"Quality", "Low", "High", "Sampling"}));
    // In the bar's order, left to right, each control ends before the next begins.
    const QList<QLabel*> labels = pBar->GetDialog()->findChildren<QLabel*>();
    const QWidget* pScroll = pBar->GetDialog()->findChild<QScrollBar*>();
    const QWidget* pCombo = pBar->GetDialog()->findChild<QComboBox*>();
    const QWidget* pEdit = pBar->GetDialog()->findChild<QLineEdit*>();
    // The frame stands for the scroll bar here, because it is the wider of the two and is what
    // could touch a neighbour.
    const QList<const QWidget*> order = {labels[0], pEdit, labels[1], pBar->GetScrollFrame(), labels[2], labels[3], pCombo};
    for (qsizetype i = 0; i + 1 < order.size(); ++i)
        EXPECT_LE(order[i]->geometry().right(), order[i + 1]->geometry().left()) << i;
    EXPECT_TRUE(pBar->GetScrollFrame()->geometry().contains(pScroll->geometry()));
    EXPECT_LE(pCombo->geometry().right(), pBar->GetDialog()->width());
}

TEST_F(CtrlBarTest, PromptsAndToolTipsComeFromTheControlStrings)
{
    // The box has the same text as tool tip and as status tip; the scroll bar and the list follow
    // the same rule below.
    EXPECT_EQ(Edit()->toolTip(), QStringLiteral("保存画質 (1-100)"));
    EXPECT_EQ(Edit()->statusTip(), QStringLiteral("保存画質 (1-100)"));
    EXPECT_EQ(m_pBar->GetScrollFrame()->toolTip(), QStringLiteral("保存画質の変更"));
    // The scroll bar shows its frame's texts.
    EXPECT_EQ(Scroll()->toolTip(), QStringLiteral("保存画質の変更"));
    EXPECT_EQ(Scroll()->statusTip(), QStringLiteral("保存画質の変更"));
    EXPECT_EQ(Combo()->toolTip(), QStringLiteral("ダウンサンプリング"));
    EXPECT_EQ(Combo()->statusTip(), QStringLiteral("ダウンサンプリング"));
}

TEST_F(CtrlBarTest, AFloatingBarCannotBeClosedOrHidden)
{
    // The bar was added without naming an area, and Qt then docks it at the top.
    EXPECT_EQ(m_pWindow->toolBarArea(m_pBar), Qt::TopToolBarArea);
    EXPECT_FALSE(m_pBar->isAreaAllowed(Qt::LeftToolBarArea));
    EXPECT_FALSE(m_pBar->isAreaAllowed(Qt::RightToolBarArea));
    EXPECT_TRUE(m_pBar->isAreaAllowed(Qt::BottomToolBarArea));

    // The main window's bar menu offers nothing to hide it with.
    std::unique_ptr<QMenu> pMenu(m_pWindow->createPopupMenu());
    // createPopupMenu() may return null when it has nothing to offer, which is just as good here.
    if (pMenu) {
        for (const QAction* pAction : pMenu->actions())
            EXPECT_FALSE(pAction == m_pBar->toggleViewAction() && pAction->isVisible());
    }

    // Floated as a drag off the dock floats it: a tool window of its own.
    m_pBar->setWindowFlags(Qt::Tool | Qt::FramelessWindowHint);
    // Changing the window flags hides a widget, so the bar has to be shown again.
    m_pBar->show();
    ASSERT_TRUE(m_pBar->isFloating());
    // close() returns false when the widget refuses the close event; the bar also has to be
    // visible afterwards.
    EXPECT_FALSE(m_pBar->close());
    EXPECT_TRUE(m_pBar->isVisible());
}

}  // namespace
