/*
 * Drives the curve widget through keys, clicks and Qt's accessibility interface, and checks which
 * measured quality ends up chosen. The fixture shows a focused plot with six measured qualities,
 * 40 being current, so the expected numbers follow from that one set. Moving the choice and taking
 * it are separate steps: arrows change GetSelectedQuality, while Enter or a click emits
 * QualityClicked.
 */
#include "curve/curve_plot.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QSignalSpy>
#include <QTest>

#include <initializer_list>
#include <memory>

namespace {

// Sizes measured at a few qualities only; the current quality is 40.
CQualitySizes sparseSizes()
{
    // The gaps are what the tests rely on: 20 and 21 are neighbours, 40 to 75 is a wide jump. Only
    // 75 has a score, so changing these values changes the expectations below.
    CQualitySizes sizes;
    for (int q : {5, 20, 21, 40, 75, 90})
        sizes.Set(q, uint64_t(1000 + 50 * q));
    sizes.SetScore(75, ImageScore{0.987, 1.5, true});
    return sizes;
}

// A shown plot with the focus, as a user meets it.
class CurvePlotTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_pPlot = std::make_unique<CCurvePlot>();
        m_pPlot->SetData(sparseSizes(), 40, 0);
        m_pPlot->show();
        m_pPlot->activateWindow();
        // Activation is asynchronous, and a widget has focus only in an active window, so setFocus
        // is checked after this wait.
        ASSERT_TRUE(QTest::qWaitForWindowActive(m_pPlot.get()));
        m_pPlot->setFocus();
        ASSERT_TRUE(m_pPlot->hasFocus());
    }

    std::unique_ptr<CCurvePlot> m_pPlot;
};

TEST_F(CurvePlotTest, KeysMoveBetweenMeasuredQualitiesFromTheCurrentOne)
{
    // Each case starts at 40. Up, Down, Down goes 75, 40, 21; Page Down needs 30 or less, so 21,
    // then 11 or less, so 5.
    const struct {
        const char* pszCase;
        std::initializer_list<Qt::Key> keys;
        int nSelected;
    } cases[] = {
        {"focus alone: the current quality", {}, 40},
        {"right skips what is not measured", {Qt::Key_Right}, 75},
        {"left", {Qt::Key_Left}, 21},
        {"up as right, down as left", {Qt::Key_Up, Qt::Key_Down, Qt::Key_Down}, 21},
        {"left stops at the lowest", {Qt::Key_Home, Qt::Key_Left}, 5},
        {"right stops at the highest", {Qt::Key_End, Qt::Key_Right}, 90},
        {"page down: ten or more below", {Qt::Key_PageDown}, 21},
        {"page down near the bottom: the lowest", {Qt::Key_PageDown, Qt::Key_PageDown}, 5},
        {"page up: ten or more above", {Qt::Key_PageUp}, 75},
        {"page up near the top: the highest", {Qt::Key_PageUp, Qt::Key_PageUp}, 90},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszCase);
        m_pPlot->SetData(sparseSizes(), 1, 0);  // a new current quality starts the choice over
        m_pPlot->SetData(sparseSizes(), 40, 0);
        for (Qt::Key key : c.keys)
            QTest::keyClick(m_pPlot.get(), key);
        EXPECT_EQ(m_pPlot->GetSelectedQuality(), c.nSelected);
    }
}

TEST_F(CurvePlotTest, EnterTakesTheChosenQualityAsAClickDoes)
{
    // The spy counts over the whole test, so later checks expect running totals.
    QSignalSpy taken(m_pPlot.get(), &CCurvePlot::QualityClicked);
    QTest::keyClick(m_pPlot.get(), Qt::Key_Right);
    EXPECT_EQ(taken.count(), 0) << "an arrow only chooses";
    QTest::keyClick(m_pPlot.get(), Qt::Key_Return);
    QTest::keyClick(m_pPlot.get(), Qt::Key_Enter, Qt::KeypadModifier);
    // Stops here on a wrong count, as the lines below index both signals.
    ASSERT_EQ(taken.count(), 2);
    EXPECT_EQ(taken[0][0].toInt(), 75);
    EXPECT_EQ(taken[1][0].toInt(), 75);

    // A click chooses its point for the keys too.
    QTest::mouseClick(m_pPlot.get(), Qt::LeftButton, {}, m_pPlot->PointOf(20).toPoint());
    ASSERT_EQ(taken.count(), 3);
    EXPECT_EQ(taken[2][0].toInt(), 20);
    // Moving right from 20 gives 21; had the click left the choice at 75, this would give 90.
    QTest::keyClick(m_pPlot.get(), Qt::Key_Right);
    EXPECT_EQ(m_pPlot->GetSelectedQuality(), 21);

    // Nothing measured: nothing to take.
    m_pPlot->SetData(CQualitySizes(), 40, 0);
    // With no points the choice reads 0 and Return emits nothing, so the total stays at 3.
    QTest::keyClick(m_pPlot.get(), Qt::Key_Right);
    QTest::keyClick(m_pPlot.get(), Qt::Key_Return);
    EXPECT_EQ(m_pPlot->GetSelectedQuality(), 0);
    EXPECT_EQ(taken.count(), 3);
}

TEST_F(CurvePlotTest, ScreenReadersHearTheChosenPoint)
{
    QAccessibleInterface* pAccessible = QAccessible::queryAccessibleInterface(m_pPlot.get());
    ASSERT_NE(pAccessible, nullptr);
    EXPECT_EQ(pAccessible->role(), QAccessible::Chart);
    EXPECT_EQ(pAccessible->text(QAccessible::Name), QStringLiteral("サイズと品質の曲線"));
    QAccessibleValueInterface* pValue = pAccessible->valueInterface();
    ASSERT_NE(pValue, nullptr);
    // Taken before any key press, because the description read out later is the chosen point's
    // text, a line break, then this fixed part.
    const QString strFixed = m_pPlot->accessibleDescription();

    // Goes from 40 to 75, the one quality with a score, so the text can be checked for its SSIM.
    QTest::keyClick(m_pPlot.get(), Qt::Key_Right);
    const QString strReadOut = m_pPlot->ReadOut(75);
    EXPECT_TRUE(strReadOut.startsWith(QStringLiteral("品質 75: ")));
    EXPECT_TRUE(strReadOut.contains(QStringLiteral("SSIM 0.9870"))) << strReadOut.toStdString();
    EXPECT_EQ(pValue->currentValue().toInt(), 75);
    EXPECT_EQ(pAccessible->text(QAccessible::Value), strReadOut);
    EXPECT_EQ(pAccessible->text(QAccessible::Description), strReadOut + QLatin1Char('\n') + strFixed);

    // A reader that sets the value chooses the nearest measured point.
    pValue->setCurrentValue(88);
    // 88 was not measured; 90 is 2 away and 75 is 13 away.
    EXPECT_EQ(m_pPlot->GetSelectedQuality(), 90);
    EXPECT_EQ(pAccessible->text(QAccessible::Value), m_pPlot->ReadOut(90));
}

}  // namespace
