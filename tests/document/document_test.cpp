/*
 * Exercises a document that holds several pictures as records, one of them current, through fakes
 * that stand in for the main window and the view. Tests drive it by adding records, switching
 * between them and sending numeric command IDs. They then read back what the document holds and
 * what the fakes recorded: tabs, hints, status updates, copies and saves. Adding a record starts
 * background work, so a test waits for the jobs before it closes records or destroys the document.
 * Questions to the user are answered by a recorder that also keeps their texts.
 */
#include "document/doc_fakes.h"
#include "resources/string_table.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <QFile>

namespace {

// Builds the expected question about saving one record. The comparison is exact, so a change to
// the wording in the program has to be made here too.
QString askSave(const QString& strName)
{
    return strName + QStringLiteral(" への変更を保存しますか?");
}

// Expected once, ahead of the questions for single records, when more than one record is modified.
const QString kAskSaveAll = QStringLiteral("いくつかのファイルが変更されています。\n保存しますか?");

// Gives each test a fresh document wired to a fake frame and view. Tests that need a new document
// per case, or one without a frame, build their own locals instead.
class DocumentTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The frame has to be set before anything is added, because a document without one refuses
        // records.
        m_doc.SetFrame(&m_frame);
        m_doc.AddView(&m_view);
    }
    void TearDown() override { EXPECT_TRUE(WaitForJobs(m_doc)); }

    // Adds idle records, so that closing is allowed.
    void Open(std::initializer_list<const char*> names, int32_t bModified = 0)
    {
        for (const char* pszName : names) {
            // Waiting inside the loop means each record is idle before the next one takes its
            // place as current. A failed ASSERT here returns from Open only, so the calling test
            // goes on with fewer records.
            ASSERT_EQ(m_doc.AddEntry(MakeEntry(QString::fromUtf8(pszName), 32, 24, SOURCE_FILE, bModified)), 1);
            ASSERT_TRUE(WaitForJobs(m_doc));
        }
    }
    QString Name(int nIndex) const
    {
        const ImageEntry* p = m_doc.GetEntry(nIndex);
        return p ? p->m_strName : QString();
    }
    QString CurrentName() const { return Name(m_doc.GetCurrentIndex()); }
    // Starts from a new CCmdUI each time, so no enabled or check state carries over from an
    // earlier query. It expects the document to handle the ID; one that belongs to the frame has
    // to be queried directly.
    CCmdUI Update(UINT nID)
    {
        CCmdUI ui;
        ui.m_nID = nID;
        EXPECT_TRUE(m_doc.OnUpdateCommand(ui)) << nID;
        return ui;
    }

    CFakeFrame m_frame;  // outlives the document: jobs notify it
    CFakeView m_view;
    CTestDoc m_doc;
};

}  // namespace

// The size is the padded pixel rows plus the colour table plus 54 bytes of headers. The 32-bit
// variant gives 0 when the total doesn't fit.
TEST(BmpFileSize, Formula)
{
    struct Case {
        const char* pszName;
        int32_t w, h;
        int bits;
        uint64_t nSize;
        DWORD nSize32;
    };
    // Rows are padded to 4 bytes: 3 pixels of 24 bits take 9 bytes, stored as 12, and 33 pixels of
    // 1 bit take 5, stored as 8. Palettes add 4 bytes per colour, so 1024, 64 and 8. A negative
    // height counts by its absolute value. The last case needs the ull suffix, since 196608 *
    // 65535 is about 12.9 billion and would overflow 32-bit arithmetic.
    const Case cases[] = {
        {"24-bit 3x2", 3, 2, 24, 12 * 2 + 54, 78},
        {"32-bit 2x2", 2, 2, 32, 8 * 2 + 54, 70},
        {"8-bit palette", 5, 3, 8, 8 * 3 + 1024 + 54, 1102},
        {"4-bit palette", 3, 1, 4, 4 + 64 + 54, 122},
        {"1-bit 33 wide", 33, 1, 1, 8 + 8 + 54, 70},
        {"top-down counts rows", 3, -2, 24, 78, 78},
        {"beyond 32 bits", 65535, 65535, 24, 196608ull * 65535 + 54, 0},
    };
    for (const Case& c : cases) {
        BITMAPINFOHEADER bih{};
        bih.biSize = 40;
        bih.biWidth = c.w;
        bih.biHeight = c.h;
        bih.biBitCount = WORD(c.bits);
        EXPECT_EQ(BmpFileSize(bih), c.nSize) << c.pszName;
        EXPECT_EQ(BmpFileSize32(bih), c.nSize32) << c.pszName;
    }
}

TEST_F(DocumentTest, EmptyDocumentDisablesRecordCommands)
{
    EXPECT_EQ(m_doc.GetCurrentEntry(), nullptr);
    EXPECT_EQ(m_doc.GetSourceImage(), nullptr);
    for (UINT nID : {57602u, 32812u, 57604u, 32800u, 57634u, 32804u, 32813u, 32814u, 32815u, 32816u}) {
        const CCmdUI ui = Update(nID);
        EXPECT_FALSE(ui.m_bEnabled) << nID;
        EXPECT_EQ(ui.m_nCheck, 0) << nID;
        // With no record the command still counts as handled, but it must do nothing; the empty
        // save and copy lists below confirm that.
        EXPECT_TRUE(m_doc.OnCommand(nID)) << nID;
    }
    EXPECT_TRUE(m_doc.m_savePaths.empty());
    EXPECT_TRUE(m_frame.m_copies.empty());
    CCmdUI other;
    other.m_nID = 32772;  // the frame's
    EXPECT_FALSE(m_doc.OnUpdateCommand(other));
    EXPECT_FALSE(m_doc.OnCommand(32772));
}

TEST_F(DocumentTest, AddingMakesCurrentWithDefaultsAndFileSize)
{
    // A real file of 1234 bytes is needed because the record's file size is expected to match what
    // is on disk.
    const QString strPath = MakeTempDir() + "/photo.jpg";
    QFile file(strPath);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(1234, 'x'));
    file.close();

    JpegParams defaults;
    defaults.quality = 42;
    defaults.progressive = 1;
    // Set before the records are added, since a record takes the default parameters when it is
    // added.
    m_doc.SetDefaultParams(defaults);

    Open({"A"});
    auto pEntry = MakeEntry("photo.jpg");
    pEntry->m_strPath = strPath;
    // Taken before the move, which leaves pEntry null. The document keeps this same object, so the
    // pointer can be compared with its records later.
    ImageEntry* p = pEntry.get();
    ASSERT_EQ(m_doc.AddEntry(std::move(pEntry)), 1);

    EXPECT_EQ(m_doc.GetCurrentIndex(), 1);
    EXPECT_EQ(m_doc.GetCurrentEntry(), p);
    EXPECT_EQ(m_frame.m_tabs, (std::vector<ImageEntry*>{m_doc.GetEntry(0), p}));
    EXPECT_EQ(p->m_params, defaults);
    EXPECT_EQ(p->m_nFileSize, 1234u);
    EXPECT_EQ(m_doc.GetPathName(), strPath);
    EXPECT_EQ(m_doc.GetTitle(), "photo.jpg");
    EXPECT_FALSE(m_doc.IsModified());
    // Adding the first record may have left hints of its own, so only the last two are compared.
    // The order matters: the old record is left before the new one is shown.
    const std::vector<CFakeView::Hint> last2(m_view.m_hints.end() - 2, m_view.m_hints.end());
    EXPECT_EQ(last2, (std::vector<CFakeView::Hint>{{HINT_LEAVE_ENTRY, m_doc.GetEntry(0)}, {HINT_SHOW_ENTRY, p}}));
    ASSERT_FALSE(m_frame.m_status.empty());
    EXPECT_EQ(m_frame.m_status.back().pEntry, p);
    EXPECT_TRUE(m_frame.m_status.back().bSwitching);
}

// A refused record returns 0 and leaves no trace, neither an entry in the document nor a tab in
// the frame.
TEST_F(DocumentTest, RefusesRecordsWithoutFrameOrPicture)
{
    CTestDoc noFrame;
    EXPECT_EQ(noFrame.AddEntry(MakeEntry("A")), 0);
    EXPECT_EQ(noFrame.GetEntryCount(), 0);

    auto pEmpty = MakeEntry("B");
    pEmpty->m_pSrcImage.reset();
    EXPECT_EQ(m_doc.AddEntry(std::move(pEmpty)), 0);
    EXPECT_EQ(m_doc.GetEntryCount(), 0);
    EXPECT_TRUE(m_frame.m_tabs.empty());
}

TEST_F(DocumentTest, ClosingPicksTheNeighbourWithoutLeaving)
{
    Open({"A", "B", "C"});
    ASSERT_EQ(CurrentName(), "C");

    m_doc.SetCurrent(1);
    // Cleared so that the exact comparison below sees only the hints of this close. A closed
    // record gets no HINT_LEAVE_ENTRY, only its successor is shown.
    m_view.m_hints.clear();
    m_doc.OnCommand(57602);  // the middle one: the one that followed it shows
    EXPECT_EQ(m_doc.GetEntryCount(), 2);
    EXPECT_EQ(CurrentName(), "C");
    // Removing index 1 from A, B, C leaves A, C, so the index stays 1 but now means C. Closing C
    // then has no follower, and the current index falls back to 0, which is A.
    EXPECT_EQ(m_doc.GetCurrentIndex(), 1);
    EXPECT_EQ(m_view.m_hints, (std::vector<CFakeView::Hint>{{HINT_SHOW_ENTRY, m_doc.GetEntry(1)}}));
    EXPECT_EQ(m_frame.m_tabs, (std::vector<ImageEntry*>{m_doc.GetEntry(0), m_doc.GetEntry(1)}));

    m_doc.OnCommand(57602);  // the last one: the new last shows
    EXPECT_EQ(CurrentName(), "A");
    EXPECT_EQ(m_doc.GetTitle(), "A");

    m_view.m_hints.clear();
    m_doc.OnCommand(57602);  // the only one: nothing is current
    EXPECT_EQ(m_doc.GetEntryCount(), 0);
    EXPECT_EQ(m_doc.GetCurrentIndex(), -1);
    EXPECT_EQ(m_doc.GetCurrentEntry(), nullptr);
    EXPECT_EQ(m_doc.GetTitle(), "");
    EXPECT_EQ(m_doc.GetPathName(), "");
    EXPECT_FALSE(m_doc.IsModified());
    // A show hint with a null record is how the view learns that nothing is current any more.
    EXPECT_EQ(m_view.m_hints, (std::vector<CFakeView::Hint>{{HINT_SHOW_ENTRY, nullptr}}));
    EXPECT_EQ(m_frame.m_status.back().pEntry, nullptr);
    EXPECT_TRUE(m_frame.m_tabs.empty());
}

// Scroll position, magnifier centre and its fixed flag are written to a record when it is left and
// handed back to the view and frame when it is shown again.
TEST_F(DocumentTest, SwitchingBackRestoresPositionsAndMagnifier)
{
    Open({"A", "B"});
    m_doc.SetCurrent(0);
    ImageEntry* pA = m_doc.GetEntry(0);
    m_doc.OnCommand(32815);  // x1/4
    m_view.m_ptScroll = QPoint(7, 9);
    m_frame.m_ptZoomCenter = QPoint(11, 13);
    m_frame.m_bZoomFixed = true;

    m_doc.SetCurrent(1);
    // The stored scroll position is in full-size pixels: the view's 7, 9 at a reduction of 4
    // becomes 28, 36. On the way back it is divided again, giving 7, 9.
    EXPECT_EQ(pA->m_ptScroll, QPoint(28, 36));
    EXPECT_EQ(pA->m_ptZoomCenter, QPoint(11, 13));
    EXPECT_EQ(pA->m_bZoomFixed, 1);
    EXPECT_EQ(m_frame.m_ptZoomCenter, QPoint(0, 0));
    EXPECT_FALSE(m_frame.m_bZoomFixed);
    EXPECT_EQ(m_view.m_ptScroll, QPoint(0, 0));
    // The reduction belongs to the record, so the check mark moves to x1 while B is shown and
    // returns to x1/4 with A.
    EXPECT_FALSE(Update(32815).m_nCheck);
    EXPECT_TRUE(Update(32813).m_nCheck);

    // Changed while B is shown, so leaving B must store it in B and must not disturb what A has
    // saved.
    m_frame.m_ptZoomCenter = QPoint(2, 3);
    m_doc.SetCurrent(0);
    EXPECT_EQ(m_frame.m_ptZoomCenter, QPoint(11, 13));
    EXPECT_TRUE(m_frame.m_bZoomFixed);
    EXPECT_EQ(m_view.m_ptScroll, QPoint(7, 9));
    EXPECT_EQ(m_view.m_nReduction, 4);
    EXPECT_TRUE(Update(32815).m_nCheck);
    EXPECT_EQ(m_frame.m_status.back().pEntry, pA);
    EXPECT_TRUE(m_frame.m_status.back().bSwitching);
    EXPECT_EQ(m_doc.GetEntry(1)->m_ptZoomCenter, QPoint(2, 3));

    // Selecting the shown record again leaves nothing but shows it anew.
    m_view.m_hints.clear();
    m_doc.SetCurrent(0);
    EXPECT_EQ(m_view.m_hints, (std::vector<CFakeView::Hint>{{HINT_SHOW_ENTRY, pA}}));
}

TEST_F(DocumentTest, ReductionCommands)
{
    Open({"A"});
    ImageEntry* pA = m_doc.GetCurrentEntry();
    m_view.m_ptScroll = QPoint(50, 60);  // scrolled, but never left: the stored position is 0, 0
    // A record opens at a reduction of 1, so this order, 2, 8, 4, 1, changes the value at every
    // step and a command that did nothing would be noticed.
    const struct {
        UINT nID;
        int nReduction;
    } cases[] = {{32814, 2}, {32816, 8}, {32815, 4}, {32813, 1}};
    for (const auto& c : cases) {
        m_view.m_hints.clear();
        EXPECT_TRUE(m_doc.OnCommand(c.nID));
        EXPECT_EQ(pA->m_nReduction, c.nReduction) << c.nID;
        EXPECT_EQ(m_view.m_hints, (std::vector<CFakeView::Hint>{{HINT_SHOW_ENTRY, pA}})) << c.nID;
        EXPECT_EQ(m_view.m_ptScroll, QPoint(0, 0)) << c.nID;
        for (UINT nItem = 32813; nItem <= 32816; ++nItem) {
            const CCmdUI ui = Update(nItem);
            EXPECT_TRUE(ui.m_bEnabled);
            // Exactly one of the four items may be checked, the one just chosen.
            EXPECT_EQ(ui.m_nCheck != 0, nItem == c.nID) << c.nID << " item " << nItem;
        }
    }
}

// Title and modified flag of the document are those of the current record, so they change on
// adding and on switching, without any save.
TEST_F(DocumentTest, DocumentStateMirrorsTheCurrentRecord)
{
    Open({"A"});
    ASSERT_EQ(m_doc.AddEntry(MakeEntry("B", 16, 16, SOURCE_CLIPBOARD, 1)), 1);
    ASSERT_TRUE(WaitForJobs(m_doc));
    EXPECT_EQ(m_doc.GetTitle(), "B");
    EXPECT_TRUE(m_doc.IsModified());
    m_doc.SetCurrent(0);
    EXPECT_EQ(m_doc.GetTitle(), "A");
    EXPECT_FALSE(m_doc.IsModified());
}

TEST_F(DocumentTest, CloseAsksToSaveAModifiedRecord)
{
    struct Case {
        const char* pszName;
        const char* pszPath;
        int nAnswer;
        bool bSaveSucceeds;
        QString strQuestion;
        size_t nSaves;
        bool bClosed;
    };
    // The last row has a path, and the question then uses the file name from it rather than the
    // record's name A. The other rows have no path and fall back to the name.
    const Case cases[] = {
        {"Cancel keeps it", "", IDCANCEL, true, askSave("A"), 0, false},
        {"No discards it", "", IDNO, true, askSave("A"), 0, true},
        {"Yes saves, then closes", "", IDYES, true, askSave("A"), 1, true},
        {"a failed save keeps it", "", IDYES, false, askSave("A"), 1, false},
        {"the file's own name", "/no/such/dir/photo.jpg", IDNO, true, askSave("photo.jpg"), 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszName);
        // Each case may close its record, so each gets its own document. The frame is declared
        // first and so is destroyed last.
        CFakeFrame frame;
        CTestDoc doc;
        doc.SetFrame(&frame);
        doc.m_bSaveSucceeds = c.bSaveSucceeds;
        auto pEntry = MakeEntry("A", 16, 16, SOURCE_CLIPBOARD, 1);
        pEntry->m_strPath = QString::fromUtf8(c.pszPath);
        ASSERT_EQ(doc.AddEntry(std::move(pEntry)), 1);
        ASSERT_TRUE(WaitForJobs(doc));

        CMessageRecorder recorder(c.nAnswer);
        doc.OnCommand(57602);
        EXPECT_EQ(recorder.Texts(), std::vector<QString>{c.strQuestion});
        EXPECT_EQ(doc.m_savePaths.size(), c.nSaves);
        if (c.nSaves) {
            EXPECT_EQ(doc.m_savePaths[0], "");  // the file is missing: ask for a name
        }
        EXPECT_EQ(doc.GetEntryCount(), c.bClosed ? 0 : 1);
    }
}

TEST_F(DocumentTest, CloseAllAsksOnceForSeveralChanges)
{
    struct Case {
        const char* pszName;
        std::vector<int32_t> modified;
        int nAnswer;
        int nResult;
        std::vector<QString> questions;
        std::vector<QString> saved;
    };
    // With two changes, Yes to the common question still leads to one question per changed record,
    // in tab order; No or Cancel ends it there. With a single change the common question is
    // skipped.
    const Case cases[] = {
        {"No discards all without saving", {1, 0, 1}, IDNO, 1, {kAskSaveAll}, {}},
        {"Cancel keeps all", {1, 0, 1}, IDCANCEL, 0, {kAskSaveAll}, {}},
        {"Yes asks and saves each changed one", {1, 0, 1}, IDYES, 1, {kAskSaveAll, askSave("A"), askSave("C")},
         {"A", "C"}},
        {"one change asks only its own question", {0, 1, 0}, IDYES, 1, {askSave("B")}, {"B"}},
        {"no change asks nothing", {0, 0, 0}, IDYES, 1, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszName);
        CFakeFrame frame;
        CTestDoc doc;
        doc.SetFrame(&frame);
        const char* names[] = {"A", "B", "C"};
        for (int i = 0; i < 3; ++i) {
            ASSERT_EQ(doc.AddEntry(MakeEntry(names[i], 16, 16, SOURCE_CLIPBOARD, c.modified[size_t(i)])), 1);
            ASSERT_TRUE(WaitForJobs(doc));
        }
        // Makes the middle record current, so in the 1, 0, 1 cases both changed records are hidden
        // ones and have to be found by going through all of them.
        doc.SetCurrent(1);

        CMessageRecorder recorder(c.nAnswer);
        EXPECT_EQ(doc.CanCloseAll(), c.nResult);
        EXPECT_EQ(recorder.Texts(), c.questions);
        EXPECT_EQ(doc.m_savedNames, c.saved);
        if (c.nResult) {
            EXPECT_FALSE(doc.IsModified());
            // No keeps the records' own flags: nothing was saved.
            if (c.nAnswer == IDNO) {
                EXPECT_EQ(doc.GetEntry(0)->m_bModified, 1);
            }
        }

        // The recorder is still in place, so any question this close asks gets the same answer as
        // before, and Cancel keeps all three records.
        doc.OnCommand(32812);
        EXPECT_EQ(doc.GetEntryCount(), c.nResult ? 0 : 3);
        if (c.nResult) {
            EXPECT_TRUE(frame.m_tabs.empty());
            EXPECT_EQ(doc.GetCurrentEntry(), nullptr);
            EXPECT_EQ(doc.GetTitle(), "");
        }
    }
}

// Showing a hidden changed picture for its question makes its stale output
// current; a job for it then would refuse the close the answer allows.
TEST_F(DocumentTest, CloseQuestionAfterANewMetadataRuleStartsNoJob)
{
    const struct {
        const char* pszCase;
        int nAnswer;
        int nResult;
    } cases[] = {
        {"No closes", IDNO, 1},
        {"Cancel keeps the picture, brought up to date", IDCANCEL, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszCase);
        CFakeFrame frame;
        CTestDoc doc;
        doc.SetFrame(&frame);
        // A is modified but hidden once B is added, which makes B the current record when the rule
        // changes.
        ASSERT_EQ(doc.AddEntry(MakePhotoEntry("A", 32, 24, 1)), 1);
        ASSERT_EQ(doc.AddEntry(MakePhotoEntry("B", 32, 24)), 1);
        ASSERT_TRUE(WaitForJobs(doc));
        doc.SetPhotoOptions({true, MetadataPolicy::StripAll});  // B's output is made again
        ASSERT_TRUE(WaitForJobs(doc));
        ImageEntry* pA = doc.GetEntry(0);
        // Precondition of the case: A has new markers under the new rule, but its output was still
        // written with the old ones.
        ASSERT_NE(pA->m_pOutMarkers, pA->m_pMarkers);

        CMessageRecorder recorder(c.nAnswer);
        EXPECT_EQ(doc.CanCloseAll(), c.nResult);
        EXPECT_EQ(recorder.Texts(), std::vector<QString>{askSave("A")});
        EXPECT_EQ(doc.GetCurrentEntry(), pA);
        // Only Cancel leaves a job running, the one that makes A's output again. After a granted
        // close nothing may be busy.
        EXPECT_EQ(doc.IsAnyJobBusy(), c.nResult == 0);
        ASSERT_TRUE(WaitForJobs(doc));
        EXPECT_EQ(pA->m_pOutMarkers == pA->m_pMarkers, c.nResult == 0);
        EXPECT_EQ(pA->m_bModified, 1);
    }
}

// The counters hold the next number to use and start at 1. A failed add must not consume one, or
// the first pasted picture would be named 2.
TEST(Document, NamingNumbersAreUsedOnlyBySuccess)
{
    CFakeFrame frame;
    CTestDoc doc;  // no main window yet: adding fails
    EXPECT_EQ(doc.AddNamedEntry(MakeEntry("", 8, 8, SOURCE_CLIPBOARD, 1)), 0);
    EXPECT_EQ(doc.AddNamedEntry(MakeEntry("", 8, 8, SOURCE_TWAIN, 1)), 0);
    EXPECT_EQ(doc.GetPasteCount(), 1);
    EXPECT_EQ(doc.GetTwainCount(), 1);

    doc.SetFrame(&frame);
    const struct {
        int32_t nSource;
        const char* pszName;
    } cases[] = {
        {SOURCE_CLIPBOARD, "クリップボード1"},
        {SOURCE_TWAIN, "TWAIN1"},
        {SOURCE_CLIPBOARD, "クリップボード2"},
        {SOURCE_FILE, "kept.bmp"},
        {SOURCE_TWAIN, "TWAIN2"},
    };
    for (const auto& c : cases) {
        // Every record arrives as kept.bmp. Clipboard and TWAIN records are renamed from their
        // separate counters, and a file keeps its name, so two successes each bring both counters
        // from 1 to 3.
        ASSERT_EQ(doc.AddNamedEntry(MakeEntry("kept.bmp", 8, 8, c.nSource, 1)), 1);
        EXPECT_EQ(doc.GetCurrentEntry()->m_strName, QString::fromUtf8(c.pszName));
    }
    EXPECT_EQ(doc.GetPasteCount(), 3);
    EXPECT_EQ(doc.GetTwainCount(), 3);
    // There is no fixture here to wait on teardown, so the test does it before its local document
    // and frame go away.
    EXPECT_TRUE(WaitForJobs(doc));
}

TEST_F(DocumentTest, CopyAndSaveCommands)
{
    Open({"A"});
    ImageEntry* pA = m_doc.GetCurrentEntry();
    for (UINT nID : {57634u, 32804u, 57604u, 32800u, 57602u, 32812u})
        EXPECT_TRUE(Update(nID).m_bEnabled) << nID;

    m_doc.OnCommand(57634);
    m_doc.OnCommand(32804);
    // Compares pointers, not pixels: the first command hands over the source picture itself, the
    // second the compressed result.
    EXPECT_EQ(m_frame.m_copies, (std::vector<const CDib*>{pA->m_pSrcImage.get(), pA->m_pOutImage.get()}));
    m_doc.OnCommand(57604);
    // The record has no path, so the save is requested with an empty one.
    EXPECT_EQ(m_doc.m_savePaths, std::vector<QString>{""});
}
