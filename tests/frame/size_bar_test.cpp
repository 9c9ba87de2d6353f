// The output-size bar: presets and typed sizes reach the document, and what
// does not read is refused with a message, the choice staying as it was.
#include "frame/size_bar.h"
#include "resources/string_table.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>

#include <vector>

namespace {

// Each size the bar reports is appended to chosen, so back() is the latest choice and an empty
// list proves that nothing was reported.
struct SizeBarTest : ::testing::Test {
    CSizeBar bar{[this](const OutputSize& size) { chosen.push_back(size); }, nullptr};
    std::vector<OutputSize> chosen;
};

TEST_F(SizeBarTest, PresetsAndTypedSizesAreChosen)
{
    QComboBox* pCombo = bar.GetCombo();
    EXPECT_EQ(pCombo->currentText(), LoadStringId(IDS_OUTPUT_ORIGINAL)) << "the default";
    EXPECT_EQ(pCombo->count(), 9);
    pCombo->setCurrentIndex(3);
    // setCurrentIndex alone does not emit activated, which Qt keeps for a pick by the user, so the
    // test emits it by hand. The single entry expected below means the two steps together report
    // one choice, not two.
    emit pCombo->activated(3);
    ASSERT_EQ(chosen.size(), 1u);
    EXPECT_EQ(chosen.back(), OutputSize::LongEdge(2048));
    EXPECT_EQ(pCombo->currentText(), LoadStringId(IDS_OUTPUT_LONG_EDGE).arg(2048));

    struct Case {
        const char* pszTyped;
        bool bLinked;
        OutputSize expected;
    };
    // With the aspect link on, 1920x1080 keeps only the width and leaves the height 0; with it off
    // both count. A missing width, as in x1080, becomes 0. Each expected size differs from the one
    // before it, so a Return that reported nothing would leave a stale back() and fail.
    const Case kCases[] = {
        {"1280", true, OutputSize::LongEdge(1280)},
        {"50%", true, OutputSize::Percent(50)},
        {"1920x1080", true, OutputSize::Exact(1920, 0)},
        {"1920x1080", false, OutputSize::Exact(1920, 1080)},
        {"x1080", true, OutputSize::Exact(0, 1080)},
        {"元のサイズ", true, OutputSize::Original()},
    };
    for (const Case& c : kCases) {
        bar.GetAspectLink()->setChecked(c.bLinked);
        pCombo->lineEdit()->setText(QString::fromUtf8(c.pszTyped));
        QTest::keyClick(pCombo->lineEdit(), Qt::Key_Return);
        ASSERT_FALSE(chosen.empty());
        EXPECT_EQ(chosen.back(), c.expected) << c.pszTyped;
        EXPECT_EQ(bar.GetSize(), c.expected) << c.pszTyped;
    }
}

TEST_F(SizeBarTest, RefusesWhatDoesNotReadAndKeepsTheChoice)
{
    // ShowSize sets the bar without reporting a choice; the empty list checked at the end depends
    // on that.
    bar.ShowSize(OutputSize::LongEdge(800));
    struct Case {
        const char* pszTyped;
        QString strMessage;
    };
    // 0 and 65501 lie just outside 1 to 65500, and 101% just above 100. 640x0 fails on its height
    // alone, and 12ab is a syntax error despite its leading digits.
    const Case kCases[] = {
        {"0", LoadStringId(IDS_PARSE_INT_RANGE).arg(1).arg(65500)},
        {"65501", LoadStringId(IDS_PARSE_INT_RANGE).arg(1).arg(65500)},
        {"640x0", LoadStringId(IDS_PARSE_INT_RANGE).arg(1).arg(65500)},
        {"abc", LoadStringId(IDS_OUTPUT_SIZE_SYNTAX)},
        {"12ab", LoadStringId(IDS_OUTPUT_SIZE_SYNTAX)},
        {"101%", LoadStringId(IDS_PARSE_INT_RANGE).arg(1).arg(100)},
    };
    for (const Case& c : kCases) {
        // A fresh recorder for each case, so the one-element list below means exactly one message.
        CMessageRecorder messages;
        bar.GetCombo()->lineEdit()->setText(QString::fromUtf8(c.pszTyped));
        QTest::keyClick(bar.GetCombo()->lineEdit(), Qt::Key_Return);
        EXPECT_EQ(messages.Texts(), std::vector<QString>{c.strMessage}) << c.pszTyped;
        EXPECT_EQ(bar.GetSize(), OutputSize::LongEdge(800)) << c.pszTyped;
        EXPECT_EQ(bar.GetCombo()->currentText(), LoadStringId(IDS_OUTPUT_LONG_EDGE).arg(800)) << c.pszTyped;
    }
    EXPECT_TRUE(chosen.empty());
}

}  // namespace
