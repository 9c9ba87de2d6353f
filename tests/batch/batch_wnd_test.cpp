// The batch window run on a folder of fixtures: its report table and total
// line are the files', and a run that could overwrite an original is refused
// before anything is written.
#include "batch_fixtures.h"

#include "app/english_ui.h"
#include "app/format_size.h"
#include "batch/batch_wnd.h"
#include "resources/string_table.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QRadioButton>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTest>
#include <QTreeWidget>

namespace {

class BatchWndTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_strDir = MakeTempDir();
        m_strIn = m_strDir + QStringLiteral("/in");
        ASSERT_TRUE(QDir().mkpath(m_strIn));
        ASSERT_TRUE(WriteFixtureJpeg(m_strIn + QStringLiteral("/a.jpg"), 96, 64, 1));
        ASSERT_TRUE(WriteFixtureJpeg(m_strIn + QStringLiteral("/b.jpg"), 64, 48, 2));
        ASSERT_TRUE(WriteFixtureBmp(m_strIn + QStringLiteral("/c.bmp"), 50, 40, 3));
        // The callback captures this and reads m_shownSize when the window asks for options, so a
        // test can change the size after SetUp and still have the next run use it.
        m_pWnd = std::make_unique<CBatchWnd>(
            [this] {
                BatchOptions options;
                options.params.quality = 60;
                options.outputSize = m_shownSize;
                return options;
            },
            [] { return QStringList(); });
        m_pWnd->AddInputs({m_strIn});
    }

    void SetOutput(const QString& strFolder, const QString& strPattern)
    {
        m_pWnd->findChild<QLineEdit*>(QStringLiteral("outputFolder"))->setText(strFolder);
        m_pWnd->findChild<QLineEdit*>(QStringLiteral("pattern"))->setText(strPattern);
    }

    // The ASSERT leaves only this helper, so callers wrap it in ASSERT_NO_FATAL_FAILURE to stop as
    // well. qWaitFor keeps handling events while the run goes on and gives up after 60 seconds.
    void Run()
    {
        QTest::mouseClick(m_pWnd->findChild<QPushButton*>(QStringLiteral("run")), Qt::LeftButton);
        ASSERT_TRUE(m_pWnd->IsRunning());
        EXPECT_TRUE(QTest::qWaitFor([&] { return !m_pWnd->IsRunning(); }, 60000));
    }

    QString m_strDir, m_strIn;
    OutputSize m_shownSize;  // the shown picture's, as the frame gives it
    std::unique_ptr<CBatchWnd> m_pWnd;
};

TEST_F(BatchWndTest, ARunFillsTheReportWithTheFilesFigures)
{
    const QString strOut = m_strDir + QStringLiteral("/out");
    SetOutput(strOut, QStringLiteral("{name}_{q}"));
    m_pWnd->show();
    QTest::mouseClick(m_pWnd->findChild<QPushButton*>(QStringLiteral("run")), Qt::LeftButton);
    ASSERT_TRUE(m_pWnd->IsRunning());
    EXPECT_TRUE(QTest::qWaitFor([&] { return !m_pWnd->IsRunning(); }, 60000));

    const QTableWidget* pTable = m_pWnd->findChild<QTableWidget*>();
    ASSERT_EQ(pTable->rowCount(), 3);
    QStringList names;
    // Rows are checked by the name they show, not by position, and the names are sorted before
    // they are compared, so the order in which files finish does not matter.
    for (int nRow = 0; nRow < 3; ++nRow) {
        const QString strName = pTable->item(nRow, 0)->text();
        // The options callback gives quality 60, so {name}_{q} turns a.jpg into a_60.jpg and c.bmp
        // into c_60.jpg.
        const QString strOutput = strOut + u'/' + QFileInfo(strName).completeBaseName() + QStringLiteral("_60.jpg");
        names << strName;
        EXPECT_EQ(pTable->item(nRow, 1)->text(), GroupDigits(uint64_t(QFileInfo(m_strIn + u'/' + strName).size())));
        EXPECT_EQ(pTable->item(nRow, 2)->text(), GroupDigits(uint64_t(QFileInfo(strOutput).size())));
        EXPECT_EQ(pTable->item(nRow, 4)->text(), QStringLiteral("60"));
        EXPECT_FALSE(pTable->item(nRow, 5)->text().isEmpty());  // scores are asked for by default
    }
    names.sort();
    EXPECT_EQ(names, QStringList({"a.jpg", "b.jpg", "c.bmp"}));
    bool bTotals = false;
    // The total line is looked for by its text, so it may stand in whichever label of the window.
    for (const QLabel* pLabel : m_pWnd->findChildren<QLabel*>())
        bTotals = bTotals || pLabel->text() == m_pWnd->GetReport().FormatTotals();
    EXPECT_TRUE(bTotals);
    EXPECT_EQ(m_pWnd->GetReport().GetTotals().nDone, 3);
    const QList<QProgressBar*> bars = m_pWnd->findChildren<QProgressBar*>();
    ASSERT_FALSE(bars.isEmpty());
    EXPECT_EQ(bars[0]->value(), bars[0]->maximum());
}

// A file already listed is not listed again, whether it comes in its folder
// or open in two tabs.
TEST_F(BatchWndTest, AFileIsListedOnce)
{
    // SetUp has already added the folder, so the folder and both mentions of a.jpg are repeats and
    // the count stays at three.
    m_pWnd->AddInputs({m_strIn, m_strIn + QStringLiteral("/a.jpg"), m_strIn + QStringLiteral("/a.jpg")});
    EXPECT_EQ(m_pWnd->findChild<QTreeWidget*>()->topLevelItemCount(), 3);
}

// The size field left empty takes the shown picture's output size; a typed
// one wins.
TEST_F(BatchWndTest, TheOutputSizeIsTheShownPicturesUnlessOneIsTyped)
{
    const QString strOut = m_strDir + QStringLiteral("/out");
    // a.jpg is 96 x 64: a long edge of 40 gives a height of 64 * 40 / 96 = 26.7, rounded to 27,
    // and {w} becomes 40.
    m_shownSize = OutputSize::LongEdge(40);
    SetOutput(strOut, QStringLiteral("{name}_{w}"));
    m_pWnd->show();
    ASSERT_NO_FATAL_FAILURE(Run());
    EXPECT_EQ(QImage(strOut + QStringLiteral("/a_40.jpg")).size(), QSize(40, 27));

    // The shown size is still set to 40 here, so 48 x 32 can only come from the typed half size.
    m_pWnd->findChild<QLineEdit*>(QStringLiteral("outputSize"))->setText(QStringLiteral("50%"));
    ASSERT_NO_FATAL_FAILURE(Run());
    EXPECT_EQ(QImage(strOut + QStringLiteral("/a_48.jpg")).size(), QSize(48, 32));
}

TEST_F(BatchWndTest, OutputsOntoTheOriginalsAreRefusedBeforeAnythingRuns)
{
    // Writing {name} into the input folder puts a.jpg and b.jpg onto themselves, while c.bmp would
    // become a new c.jpg.
    SetOutput(m_strIn, QStringLiteral("{name}"));
    CMessageRecorder messages;
    EXPECT_FALSE(m_pWnd->Start());
    EXPECT_FALSE(m_pWnd->IsRunning());
    ASSERT_EQ(messages.Texts().size(), 1u);
    // Only the part before the first colon is compared with the resource; the file names are
    // checked apart from it.
    EXPECT_TRUE(messages.Texts()[0].startsWith(LoadStringId(IDS_BATCH_REFUSED).section(u':', 0, 0)));
    EXPECT_TRUE(messages.Texts()[0].contains(QStringLiteral("a.jpg")));
    // The absence of c.jpg shows that the refusal covers the whole run, including the one output
    // that would have harmed no original.
    EXPECT_EQ(QDir(m_strIn).entryList(QDir::Files), QStringList({"a.jpg", "b.jpg", "c.bmp"}));
}

// Empty, with files, and with the report of a run that failed a file and
// skipped one: nothing Japanese is left and every text fits.
TEST_F(BatchWndTest, TheEnglishWindowAndItsReportShowNoJapaneseAndFit)
{
    const CUiLanguageGuard english(EUiLanguage::English);
    const QString strOut = m_strDir + QStringLiteral("/out");
    ASSERT_TRUE(QDir().mkpath(strOut));
    ASSERT_TRUE(WriteFixtureJpeg(strOut + QStringLiteral("/b.jpg"), 8, 8, 4));  // skipped: it exists
    QFile broken(m_strIn + QStringLiteral("/d.jpg"));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly) && broken.write("not a picture") > 0);
    broken.close();
    // The window from SetUp was built before the language guard, so a new one is made under it,
    // with no files listed yet.
    m_pWnd = std::make_unique<CBatchWnd>([] { return BatchOptions(); }, [] { return QStringList(); });
    m_pWnd->show();
    const auto expectEnglish = [&](const char* pszWhen) {
        SCOPED_TRACE(pszWhen);
        const QStringList japanese = JapaneseTexts(m_pWnd.get());
        EXPECT_TRUE(japanese.isEmpty()) << japanese.join(QLatin1Char('\n')).toStdString();
        const QStringList clipped = ClippedTexts(m_pWnd.get());
        EXPECT_TRUE(clipped.isEmpty()) << clipped.join(QLatin1Char('\n')).toStdString();
    };
    expectEnglish("empty");
    m_pWnd->AddInputs({m_strIn});
    expectEnglish("with files");
    SetOutput(strOut, QStringLiteral("{name}"));
    // The skip choice is the seventh line of the label resource. It is loaded under the guard, so
    // it matches the English text on the button.
    const QString strSkip = LoadStringId(IDS_BATCH_OUTPUT_LABELS).split(u'\n').value(6);
    for (QRadioButton* pButton : m_pWnd->findChildren<QRadioButton*>())
        if (pButton->text() == strSkip)
            pButton->setChecked(true);
    ASSERT_NO_FATAL_FAILURE(Run());
    // Of the four files, d.jpg fails because its content is no picture and b.jpg is skipped
    // because its output exists.
    ASSERT_EQ(m_pWnd->GetReport().GetTotals().nFailed, 1);
    ASSERT_EQ(m_pWnd->GetReport().GetTotals().nSkipped, 1);
    expectEnglish("after a run");
}

}  // namespace
