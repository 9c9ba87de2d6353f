/*
 * Builds the image info dialog on ImageEntry records and compares its texts and layout with
 * expected ones. Most checks go through shownBy, which constructs a fresh dialog on each call, so
 * a test that changes a record calls it again to see the effect. The fixture ties a document to a
 * fake frame and a fake app for the tests that need jobs, pasting or commands, while the plain
 * tests fill a record by hand. The layout tests construct the dialog themselves and look controls
 * up by ID or object name.
 */
#include "app/image_info_dlg.h"

#include "app/app_fakes.h"
#include "app/format_size.h"
#include "document/doc_fakes.h"
#include "resources/command_ids.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QLabel>
#include <QPushButton>

namespace {

// The eight texts as the dialog shows them, in the order of its fields.
struct Shown {
    // The order is part of the contract: the tests and shownBy fill this struct by position, so a
    // field moved here has to move in each of those lists.
    QString strCompressedSize, strFileName, strPixels, strQuality, strImageSize, strFileSize, strSampling,
        strProgressive;
    bool operator==(const Shown&) const = default;
};

// gtest finds this overload through the argument's type. Without it, a failed comparison would
// print the raw bytes of the struct. The quotes keep empty texts visible.
void PrintTo(const Shown& s, std::ostream* pOut)
{
    for (const QString* p : {&s.strCompressedSize, &s.strFileName, &s.strPixels, &s.strQuality, &s.strImageSize,
                             &s.strFileSize, &s.strSampling, &s.strProgressive})
        *pOut << '"' << p->toStdString() << "\" ";
}

// What the controls show; each must hold its field.
Shown shownBy(const ImageEntry& entry)
{
    // The dialog lives only for this call; the returned QStrings are values of their own and
    // outlive it.
    CImageInfoDlg dlg(entry);
    const Shown fields{dlg.m_strCompressedSize, dlg.m_strFileName, dlg.m_strPixels, dlg.m_strQuality,
                       dlg.m_strImageSize, dlg.m_strFileSize, dlg.m_strSampling, dlg.m_strProgressive};
    const Shown controls{
        dlg.GetDlgItemText(CImageInfoDlg::IDC_COMPRESSED_SIZE), dlg.GetDlgItemText(CImageInfoDlg::IDC_FILE_NAME),
        dlg.GetDlgItemText(CImageInfoDlg::IDC_PIXELS),          dlg.GetDlgItemText(CImageInfoDlg::IDC_QUALITY),
        dlg.GetDlgItemText(CImageInfoDlg::IDC_IMAGE_SIZE),      dlg.GetDlgItemText(CImageInfoDlg::IDC_FILE_SIZE),
        dlg.GetDlgItemText(CImageInfoDlg::IDC_SAMPLING),        dlg.GetDlgItemText(CImageInfoDlg::IDC_PROGRESSIVE)};
    // A non-fatal check, so the fields are still returned and the caller's own comparison runs as
    // well.
    EXPECT_EQ(controls, fields);
    return fields;
}

class ImageInfoTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_doc.SetFrame(&m_frame);
        m_doc.SetApp(&m_app);
    }
    // Runs before the members are destroyed, so a job that a test leaves running, as the first
    // test does at its end, is finished while the document still exists.
    void TearDown() override { EXPECT_TRUE(WaitForJobs(m_doc)); }

    // Members are destroyed in reverse order. The document therefore goes first, while the frame
    // and the app whose addresses it was given still exist.
    CFakeFrame m_frame;
    CFakeApp m_app;
    CTestDoc m_doc;
};

}  // namespace

TEST_F(ImageInfoTest, OpenedFileBeforeAndAfterItsJobAndWhileANewJobRuns)
{
    const QString strPath = MakeTempDir() + "/photo.jpg";
    QFile file(strPath);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The content is no JPEG. The expectation needs only the length, 123,456 bytes.
    file.write(QByteArray(123456, 'x'));
    // Closing flushes QFile's buffer, so the full length is on disk before the record is added.
    file.close();
    auto pNew = MakeEntry("photo.jpg", 640, 480);
    pNew->m_strPath = strPath;
    ASSERT_EQ(m_doc.AddEntry(std::move(pNew)), 1);
    // One reference serves the whole test, so the same record is looked at before, after and
    // during a job.
    const ImageEntry& entry = *m_doc.GetCurrentEntry();

    // The first job has not reported yet: no compressed size.
    Shown expected{"", "photo.jpg", "640x480 (24bpp)", "85 (RGB)", FormatSize(640 * 3 * 480 + 54),
                   FormatSize(123456), "4:1:1 (2x2)", ""};
    EXPECT_EQ(shownBy(entry), expected);
    // 640 pixels of 3 bytes make rows of 1,920 bytes, already a multiple of four; times 480 rows
    // plus 54 that is 921,654. The literal also pins the format itself, which comparing two
    // FormatSize results could not do.
    EXPECT_EQ(expected.strImageSize, "900KB (921,654 bytes)");

    ASSERT_TRUE(WaitForJobs(m_doc));
    ASSERT_NE(entry.m_nCompressedSize, 0u);
    const QString strFirstSize = FormatSize(entry.m_nCompressedSize);
    expected.strCompressedSize = strFirstSize;
    EXPECT_EQ(shownBy(entry), expected);

    // A job for new parameters runs: they show, beside the last compressed size.
    ASSERT_EQ(m_doc.StartCompression(JpegParams{60, 1, 1, 1, 1}, true), 1);
    // JpegParams{60, 1, 1, 1, 1} is quality 60, 1x1 sampling, progressive and grayscale. 1x1 has
    // no sampling text, so that line turns empty. strCompressedSize is left alone on purpose: it
    // still holds the first job's size.
    expected.strQuality = "60 (グレースケール)";
    expected.strSampling = "";
    expected.strProgressive = "プログレッシブ形式";
    EXPECT_EQ(shownBy(entry), expected);
}

TEST_F(ImageInfoTest, PastedPictureShowsItsBitmapSizeTwice)
{
    // Not named again, so what it contributes comes from its lifetime, which has to span both the
    // copy and the paste.
    CFakeClipboard clipboard;
    ASSERT_TRUE(MakePicture(33, 17)->CopyToClipboard());
    ASSERT_TRUE(m_doc.OnCommand(ID_EDIT_PASTE));
    ASSERT_NE(m_doc.GetCurrentEntry(), nullptr);
    const Shown shown = shownBy(*m_doc.GetCurrentEntry());
    EXPECT_EQ(shown.strFileName, "クリップボード1");
    EXPECT_EQ(shown.strPixels, "33x17 (24bpp)");
    EXPECT_EQ(shown.strImageSize, FormatSize(100 * 17 + 54));  // rows of 99 bytes padded to 100
    // No source file stands behind a pasted picture, so both lines show the same 1,754 bytes.
    EXPECT_EQ(shown.strFileSize, shown.strImageSize);
}

TEST(ImageInfo, ParametersAndLargeSizes)
{
    // params lists the quality, the two sampling factors, then the progressive and grayscale
    // flags.
    struct Case {
        const char* pszName;
        JpegParams params;
        const char* pszQuality;
        const char* pszSampling;
        const char* pszProgressive;
    };
    // Of these pairs only 2x2, 2x1 and 2x4 have a text; 3x3 gives an empty line just as 1x1 does.
    // The quality is shown within 1 to 100, so -5 reads as 1 and 150 as 100.
    const Case cases[] = {
        {"1x1 shows no down-sampling", {85, 1, 1, 0, 0}, "85 (RGB)", "", ""},
        {"2x2", {85, 2, 2, 0, 0}, "85 (RGB)", "4:1:1 (2x2)", ""},
        {"2x1", {85, 2, 1, 0, 0}, "85 (RGB)", "4:2:2 (2x1)", ""},
        {"8:1:1 (2x4)", {85, 2, 4, 0, 0}, "85 (RGB)", "8:1:1 (2x4)", ""},
        {"a pair the table lacks", {85, 3, 3, 0, 0}, "85 (RGB)", "", ""},
        {"grayscale at 85", {85, 2, 2, 0, 1}, "85 (グレースケール)", "4:1:1 (2x2)", ""},
        {"quality below 1 shows 1", {-5, 2, 2, 0, 0}, "1 (RGB)", "4:1:1 (2x2)", ""},
        {"quality above 100 shows 100", {150, 2, 2, 1, 0}, "100 (RGB)", "4:1:1 (2x2)", "プログレッシブ形式"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszName);
        // A new record for each case: the checks for empty lines rely on it having neither picture
        // nor sizes.
        ImageEntry entry;
        entry.m_params = c.params;
        const Shown shown = shownBy(entry);
        EXPECT_EQ(shown.strQuality, c.pszQuality);
        EXPECT_EQ(shown.strSampling, c.pszSampling);
        EXPECT_EQ(shown.strProgressive, c.pszProgressive);
        // Without a picture or sizes those lines stay empty.
        EXPECT_EQ(shown.strPixels, "");
        EXPECT_EQ(shown.strFileSize, "");
        EXPECT_EQ(shown.strCompressedSize, "");
    }

    // Past 2 GiB and up to the 32-bit counts' end.
    ImageEntry big;
    // Above 2,147,483,647, so a signed 32-bit step in the formatting would show a negative number.
    big.m_nFileSize = 3000000000u;
    // The largest 32-bit value: adding anything to it in 32 bits, for instance to round up, would
    // wrap around to a small size.
    big.m_nCompressedSize = 0xFFFFFFFFu;
    const Shown shown = shownBy(big);
    EXPECT_TRUE(shown.strFileSize.endsWith("(3,000,000,000 bytes)")) << shown.strFileSize.toStdString();
    EXPECT_TRUE(shown.strCompressedSize.endsWith("(4,294,967,295 bytes)")) << shown.strCompressedSize.toStdString();
}

TEST(ImageInfo, DialogShowsItsLabelsAndNamesAsPlainText)
{
    ImageEntry entry;
    entry.m_strName = "<b>a&b</b>.jpg";
    CImageInfoDlg dlg(entry);
    EXPECT_EQ(dlg.windowTitle(), "画像情報");
    QStringList labels;
    for (const QLabel* pLabel : dlg.findChildren<QLabel*>())
        labels << pLabel->text();
    for (const char* pszLabel : {"ファイル名", "画素数", "元ファイルサイズ", "非圧縮イメージサイズ", "圧縮ファイルサイズ",
                                 "保存画質", "ダウンサンプリング"})
        EXPECT_TRUE(labels.contains(QString::fromUtf8(pszLabel))) << pszLabel;
    const auto* pName = dlg.Item<QLabel>(CImageInfoDlg::IDC_FILE_NAME);
    ASSERT_NE(pName, nullptr);
    // text() returns the string as it was set even if the label draws it as rich text, so the
    // format needs a check of its own. Under Qt's default, AutoText, this name would be drawn with
    // its tags interpreted.
    EXPECT_EQ(pName->textFormat(), Qt::PlainText);
    EXPECT_EQ(pName->text(), "<b>a&b</b>.jpg");
    const auto* pOk = dlg.Item<QPushButton>(1);
    ASSERT_NE(pOk, nullptr);
    EXPECT_EQ(pOk->text(), "OK");
    EXPECT_TRUE(pOk->isDefault());
}

TEST(ImageInfo, TheLastScoreOnALineBelowTheOthers)
{
    ImageEntry entry;
    // Gives the template's last line a text, so that the comparison at the end of the test is
    // between strings that are not empty.
    entry.m_params.progressive = 1;
    CImageInfoDlg without(entry);
    EXPECT_EQ(without.m_strScore, QString());

    entry.m_score = ImageScore{0.9512, 1.5, true};
    CImageInfoDlg dlg(entry);
    EXPECT_EQ(dlg.m_strScore, FormatScore(entry.m_score));
    const auto* pScore = dlg.findChild<QLabel*>(QStringLiteral("score"));
    ASSERT_NE(pScore, nullptr);
    // The literal pins four decimals for the first number and two for the second; the comparison
    // with FormatScore above would accept whatever that function returns.
    EXPECT_EQ(pScore->text(), QStringLiteral("SSIM 0.9512  BA 1.50 軽微"));
    // Below the last line of the template, the OK button below it, all inside the dialog.
    const auto* pLast = dlg.Item<QLabel>(CImageInfoDlg::IDC_PROGRESSIVE);
    const auto* pOk = dlg.Item<QPushButton>(1);
    ASSERT_NE(pLast, nullptr);
    ASSERT_NE(pOk, nullptr);
    // QRect::bottom() is the last pixel row inside the rectangle. The score may therefore start on
    // that row, while the OK button has to start below the score's.
    EXPECT_GE(pScore->y(), pLast->geometry().bottom());
    EXPECT_GT(pOk->y(), pScore->geometry().bottom());
    EXPECT_LE(pOk->geometry().bottom(), dlg.height());
    // The dialog without a score is the reference: adding the line must neither move nor change
    // what the template placed.
    EXPECT_EQ(pLast->text(), without.Item<QLabel>(CImageInfoDlg::IDC_PROGRESSIVE)->text());
    EXPECT_EQ(pLast->geometry(), without.Item<QLabel>(CImageInfoDlg::IDC_PROGRESSIVE)->geometry());
}

// Our line below the score: what the result saves against the source file,
// or how much larger it came out.
TEST(ImageInfo, TheSavingAgainstTheSourceFileBelowTheScore)
{
    // 64,800 of 100,000 bytes is 64.8 %, a saving of 35.2 %; 112,300 is 12.3 % more. A zero on
    // either side gives no ratio and an empty text. The minus sign is U+2212, not the ASCII
    // hyphen.
    const struct {
        DWORD nCompressed;
        DWORD nFileSize;
        const char* pszText;  // UTF-8
    } cases[] = {
        {64800, 100000, "元ファイル比 −35.2 %"},
        {112300, 100000, "元ファイルより 12.3 % 大きい"},
        {0, 100000, ""},
        {64800, 0, ""},
    };
    for (const auto& c : cases) {
        ImageEntry entry;
        entry.m_nCompressedSize = c.nCompressed;
        entry.m_nFileSize = c.nFileSize;
        entry.m_score = ImageScore{0.9512, 1.5, true};
        CImageInfoDlg dlg(entry);
        const auto* pRatio = dlg.findChild<QLabel*>(QStringLiteral("sourceratio"));
        // The label exists even when its text is empty, so the layout checks below hold for all
        // four cases.
        ASSERT_NE(pRatio, nullptr);
        EXPECT_EQ(pRatio->text(), QString::fromUtf8(c.pszText));
        const auto* pScore = dlg.findChild<QLabel*>(QStringLiteral("score"));
        const auto* pOk = dlg.Item<QPushButton>(1);
        ASSERT_NE(pScore, nullptr);
        ASSERT_NE(pOk, nullptr);
        EXPECT_GE(pRatio->y(), pScore->geometry().bottom());
        EXPECT_GT(pOk->y(), pRatio->geometry().bottom());
        EXPECT_LE(pOk->geometry().bottom(), dlg.height());
    }
}

TEST_F(ImageInfoTest, CommandNeedsACurrentRecord)
{
    CCmdUI cmdUI;
    cmdUI.m_nID = ID_IMAGE_INFO;
    ASSERT_TRUE(m_doc.OnUpdateCommand(cmdUI));
    EXPECT_FALSE(cmdUI.m_bEnabled);
    // The command counts as handled even with no current record; it just opens nothing.
    EXPECT_TRUE(m_doc.OnCommand(ID_IMAGE_INFO));
    EXPECT_TRUE(m_app.m_infoShown.empty());

    ASSERT_EQ(m_doc.AddEntry(MakeEntry("A")), 1);
    // The same cmdUI is used again, still disabled from the first call, so the update has to
    // switch it on actively.
    ASSERT_TRUE(m_doc.OnUpdateCommand(cmdUI));
    EXPECT_TRUE(cmdUI.m_bEnabled);
    EXPECT_TRUE(m_doc.OnCommand(ID_IMAGE_INFO));
    // Pointers are compared: the app must be handed the document's current record itself, and
    // exactly once.
    EXPECT_EQ(m_app.m_infoShown, std::vector<const ImageEntry*>{m_doc.GetCurrentEntry()});
}
