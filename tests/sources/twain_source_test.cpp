// The acquisition object against a scripted manager: the triplets it sends, in
// order, and what it keeps, for every way a scan can go.
#include "fake_dsm/fake_dsm_client.h"
#include "platform/global_memory.h"
#include "platform/main_window.h"
#include "platform/win_types.h"
#include "sources/twain_source.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>


namespace {

using Step = FakeDsmStep;

FakeDsmAnswer rc(TW_UINT16 nRc) { return CFakeDsm::Rc(nRc); }

FakeDsmAnswer product(TW_UINT16 nRc, const char* pszProduct)
{
    FakeDsmAnswer a;
    a.rc = nRc;
    a.product = pszProduct;
    return a;
}

// These four tie an answer to the call it is meant for, so a script reads as the sequence of
// calls.
Step event(FakeDsmAnswer a) { return {DAT_EVENT, MSG_PROCESSEVENT, a}; }
Step get(FakeDsmAnswer a) { return {DAT_IMAGENATIVEXFER, MSG_GET, a}; }
Step enable(FakeDsmAnswer a) { return {DAT_USERINTERFACE, MSG_ENABLEDS, a}; }
Step disable(FakeDsmAnswer a) { return {DAT_USERINTERFACE, MSG_DISABLEDS, a}; }

class TwainSourceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp keeps the test body from running, so no test goes on without
        // the fake manager.
        ASSERT_TRUE(m_fake.IsLoaded());
        // Not a real window, only a value to recognise: the tests look for it where the manager
        // and the source are told their parent.
        VlmSetMainWindow(reinterpret_cast<HWND>(uintptr_t(0x5150)));
    }
    void TearDown() override { VlmSetMainWindow(nullptr); }

    // A script names just the calls whose answer matters. As the expected logs show, a call
    // without a step, such as OPENDSM in most cases, succeeds and is still logged.
    void Script(const std::vector<Step>& steps) { m_fake.Script(steps); }
    std::string Log() const { return m_fake.Log(); }
    const FakeDsmRecord& Record() const { return m_fake.Record(); }

    static void Identify(CTwainSource& source)
    {
        source.SetIdentity("Vellumine", "Vellumine", "Vellumine Project", "Vellumine");
    }

    CFakeDsm m_fake;
};

// The one pixel of the fake's 1x1 gray image, or -1 for no image.
int imageValue(HGLOBAL hImage)
{
    // The pixel follows the header and a full table of 256 colours: 40 + 256 * 4 = byte 1064. A
    // pixel is 0 to 255, so -1 cannot be confused with one.
    const auto* p = static_cast<const uint8_t*>(VlmGlobalLock(hImage));
    if (!p)
        return -1;
    return p[sizeof(BITMAPINFOHEADER) + 256 * sizeof(RGBQUAD)];
}

// One scripted scan. nTransfer goes to Acquire as its third argument, and pszLog lists what must
// be sent from the first event until everything is closed.
struct ScanCase {
    const char* pszName;
    TW_UINT16 nTransfer;
    std::vector<Step> script;
    const char* pszLog;  // after "OPENDSM OPENDS SET ENABLEDS"
    int nImage;          // the pixel of the image kept, -1 for none
};

TEST_F(TwainSourceTest, ScansEndAsTheSourceSaysAndKeepOnlyTheLastImage)
{
    // With two pending, image 11 arrives, ENDXFER reports 1 left, image 22 replaces it, and
    // ENDXFER reports 0, which starts the closing. A count of 0xFFFF also means going on. When a
    // later GET is cancelled or fails, image 11 is dropped too, and ENDXFER is still sent for that
    // GET.
    const ScanCase cases[] = {
        {"cancelled", 3, {CFakeDsm::Event(MSG_CLOSEDSREQ)}, "EVENT DISABLEDS CLOSEDS CLOSEDSM", -1},
        {"one image",
         3,
         {CFakeDsm::Event(MSG_XFERREADY), CFakeDsm::Image(11), CFakeDsm::EndXfer(0)},
         "EVENT GET ENDXFER DISABLEDS CLOSEDS CLOSEDSM",
         11},
        {"two pending",
         3,
         {CFakeDsm::Event(MSG_XFERREADY), CFakeDsm::Image(11), CFakeDsm::EndXfer(1), CFakeDsm::Image(22), CFakeDsm::EndXfer(0)},
         "EVENT GET ENDXFER GET ENDXFER DISABLEDS CLOSEDS CLOSEDSM",
         22},
        {"an unknown number pending",
         3,
         {CFakeDsm::Event(MSG_XFERREADY), CFakeDsm::Image(11), CFakeDsm::EndXfer(0xFFFF), CFakeDsm::Image(22),
          CFakeDsm::EndXfer(0)},
         "EVENT GET ENDXFER GET ENDXFER DISABLEDS CLOSEDS CLOSEDSM",
         22},
        {"done, then cancelled",
         3,
         {CFakeDsm::Event(MSG_XFERREADY), CFakeDsm::Image(11), CFakeDsm::EndXfer(1), get(rc(TWRC_CANCEL)),
          CFakeDsm::EndXfer(0)},
         "EVENT GET ENDXFER GET ENDXFER DISABLEDS CLOSEDS CLOSEDSM",
         -1},
        {"done, then failed",
         3,
         {CFakeDsm::Event(MSG_XFERREADY), CFakeDsm::Image(11), CFakeDsm::EndXfer(1), get(rc(TWRC_FAILURE)),
          CFakeDsm::EndXfer(0)},
         "EVENT GET ENDXFER GET ENDXFER DISABLEDS CLOSEDS CLOSEDSM",
         -1},
        // A handle below 32 is no image: nothing closes until the user does.
        {"an error value as the image",
         3,
         {CFakeDsm::Event(MSG_XFERREADY), get([] { FakeDsmAnswer a = rc(TWRC_XFERDONE); a.handle = 5; return a; }()),
          CFakeDsm::EndXfer(0), CFakeDsm::Event(MSG_CLOSEDSREQ)},
         "EVENT GET ENDXFER EVENT DISABLEDS CLOSEDS CLOSEDSM",
         -1},
        {"ready while no transfer was asked for",
         0,
         {CFakeDsm::Event(MSG_XFERREADY), CFakeDsm::Event(MSG_CLOSEDSREQ)},
         "EVENT EVENT DISABLEDS CLOSEDS CLOSEDSM",
         -1},
    };
    for (const ScanCase& c : cases) {
        SCOPED_TRACE(c.pszName);
        // Every expected log starts at OPENDSM, so the calls of the case before must be gone.
        m_fake.Reset();
        Script(c.script);
        CTwainSource source;
        Identify(source);
        // Acquire only gets as far as ENABLEDS. The events, the transfers and the closing happen
        // in RunModalLoop.
        ASSERT_TRUE(source.Acquire(nullptr, 8, c.nTransfer));
        source.RunModalLoop();
        EXPECT_EQ(Log(), std::string("OPENDSM OPENDS SET ENABLEDS ") + c.pszLog);
        EXPECT_FALSE(source.IsManagerOpen());
        EXPECT_EQ(imageValue(source.GetImageHandle()), c.nImage);
        if (c.nImage < 0) {
            // More than an unreadable image: the handle itself must be null, so the error value 5
            // from the script may not be kept either.
            EXPECT_EQ(source.GetImageHandle(), nullptr);
        }
        // The kept image is freed by the test, which takes the part of the caller here; for cases
        // without an image this passes null.
        VlmGlobalFree(source.GetImageHandle());
    }
}

TEST_F(TwainSourceTest, PresentsItsIdentityAndAsksForNativeTransfer)
{
    // Not used until RunModalLoop at the end of the test, where it makes the loop finish.
    Script({CFakeDsm::Event(MSG_CLOSEDSREQ)});
    CTwainSource source;
    Identify(source);
    ASSERT_TRUE(source.Acquire(nullptr, 8, 3));
    const FakeDsmRecord& rec = Record();
    // Fields of packed records are compared as values: they may sit unaligned.
    const TW_IDENTITY& app = rec.appAtOpen;
    // The unary plus makes a promoted copy, since EXPECT_EQ takes its arguments by reference and a
    // reference must not refer to an unaligned field.
    EXPECT_EQ(+app.Id, 0u);
    EXPECT_EQ(+app.Version.MajorNum, 1);
    EXPECT_EQ(+app.Version.MinorNum, 5);
    EXPECT_EQ(+app.Version.Language, 13);
    EXPECT_EQ(+app.Version.Country, 1);
    EXPECT_STREQ(app.Version.Info, "Vellumine");
    EXPECT_EQ(+app.ProtocolMajor, 1);
    EXPECT_EQ(+app.ProtocolMinor, 5);
    EXPECT_EQ(+app.SupportedGroups, 3u);
    EXPECT_STREQ(app.Manufacturer, "Vellumine Project");
    EXPECT_STREQ(app.ProductFamily, "Vellumine");
    EXPECT_STREQ(app.ProductName, "Vellumine");
    // Acquire was given null as its first argument, so the parent seen here is the main window
    // from SetUp. The same holds for hParent below.
    EXPECT_EQ(rec.parentAtOpen, reinterpret_cast<void*>(uintptr_t(0x5150)));

    EXPECT_EQ(+rec.capability.Cap, 0x0103);
    EXPECT_EQ(+rec.capability.ConType, 5);
    // Two bytes of ItemType and four of Item without padding between them; with natural alignment
    // the size would be 8.
    EXPECT_EQ(rec.nContainerSize, 6u);
    EXPECT_EQ(+rec.container.ItemType, 4);
    EXPECT_EQ(+rec.container.Item, 0u);

    // Equal to the 8 passed to Acquire: the value arrives as given and is not reduced to 1.
    EXPECT_EQ(+rec.ui.ShowUI, 8);
    EXPECT_EQ(+rec.ui.ModalUI, 0);
    EXPECT_EQ(+rec.ui.hParent, reinterpret_cast<void*>(uintptr_t(0x5150)));
    source.RunModalLoop();
}

TEST_F(TwainSourceTest, IdentityTextsAreCutToTheirFields)
{
    CTwainSource source;
    const std::string strLong(60, 'x');
    // The 60 characters are cut to 32 with the terminating zero still in place, or strlen would
    // run on. The third argument is the manufacturer, and null there becomes an empty text.
    source.SetIdentity(strLong.c_str(), "", nullptr, "F");
    EXPECT_EQ(std::strlen(source.GetAppIdentity().Version.Info), 32u);
    EXPECT_STREQ(source.GetAppIdentity().Manufacturer, "");
}

TEST_F(TwainSourceTest, NoManagerFileLoadsNothing)
{
    QTemporaryDir empty;
    // A static call, so it applies to the class and not to one source. It has to come before
    // Acquire, which is when the manager is needed.
    CTwainSource::SetManagerFolder(empty.path());
    CTwainSource source;
    Identify(source);
    EXPECT_FALSE(source.Acquire(nullptr, 8, 3));
    EXPECT_FALSE(source.IsManagerOpen());
    // An empty log shows that not even OPENDSM was sent.
    EXPECT_EQ(Log(), "");
}

struct OpenCase {
    const char* pszName;
    std::vector<Step> script;
    const char* pszLog;
    bool bManagerOpen, bSourceOpen;
};

TEST_F(TwainSourceTest, AcquireFailsWhereverTheManagerOrSourceRefuses)
{
    // How far Acquire got decides who cleans up. If the source does not open, Acquire closes the
    // manager itself, as the CLOSEDSM in the log shows; once the source is open, a failure leaves
    // both open.
    const OpenCase cases[] = {
        {"manager does not open", {{DAT_PARENT, MSG_OPENDSM, rc(TWRC_FAILURE)}}, "OPENDSM", false, false},
        {"no source", {{DAT_IDENTITY, MSG_OPENDS, rc(TWRC_FAILURE)}}, "OPENDSM OPENDS CLOSEDSM", false, false},
        // The caller closes what is still open.
        {"native transfer refused", {{DAT_CAPABILITY, MSG_SET, rc(TWRC_FAILURE)}}, "OPENDSM OPENDS SET", true, true},
        {"not enabled", {enable(rc(TWRC_FAILURE))}, "OPENDSM OPENDS SET ENABLEDS", true, true},
    };
    for (const OpenCase& c : cases) {
        SCOPED_TRACE(c.pszName);
        m_fake.Reset();
        Script(c.script);
        CTwainSource source;
        Identify(source);
        EXPECT_FALSE(source.Acquire(nullptr, 8, 3));
        // Compared before the closing calls below, which add entries of their own.
        EXPECT_EQ(Log(), c.pszLog);
        EXPECT_EQ(source.IsManagerOpen(), c.bManagerOpen);
        EXPECT_EQ(source.IsSourceOpen(), c.bSourceOpen);
        EXPECT_FALSE(source.IsSourceEnabled());
        // False because no case got the source enabled, so there is nothing to disable.
        EXPECT_FALSE(source.DisableSource());
        // The source goes before the manager, which does not close while a source is open.
        // CloseSource is true only if there was one to close, whereas CloseSourceManager also
        // succeeds when the manager is already closed.
        EXPECT_EQ(source.CloseSource(), c.bSourceOpen);
        EXPECT_TRUE(source.CloseSourceManager());
        EXPECT_FALSE(source.IsManagerOpen());
    }
}

TEST_F(TwainSourceTest, SelectingASourceWhileOneIsOpenShowsNoDialog)
{
    CTwainSource source;
    Identify(source);
    ASSERT_TRUE(source.OpenSourceManager());
    ASSERT_TRUE(source.OpenSource());
    EXPECT_EQ(source.SelectSource(), TWRC_FAILURE);
    // Neither GETDEFAULT nor USERSELECT appears, so the refusal comes before the manager is asked
    // anything.
    EXPECT_EQ(Log(), "OPENDSM OPENDS");
    EXPECT_TRUE(source.CloseSource());
    EXPECT_TRUE(source.CloseSourceManager());
}

TEST_F(TwainSourceTest, TheChosenSourceIsKeptOnlyWhenTheUserChoseOne)
{
    // The default only precedes the dialog: "second", chosen by the user, takes its place. The
    // second GETDEFAULT has no step of its own.
    Script({{DAT_IDENTITY, MSG_GETDEFAULT, product(TWRC_SUCCESS, "default")},
            {DAT_IDENTITY, MSG_USERSELECT, product(TWRC_SUCCESS, "second")},
            {DAT_IDENTITY, MSG_USERSELECT, product(TWRC_CANCEL, nullptr)}});
    CTwainSource source;
    Identify(source);
    ASSERT_TRUE(source.OpenSourceManager());
    EXPECT_EQ(source.SelectSource(), TWRC_SUCCESS);
    EXPECT_STREQ(source.GetSourceIdentity().ProductName, "second");
    EXPECT_EQ(source.SelectSource(), TWRC_CANCEL);
    // The cancelled dialog leaves the earlier choice alone, although GETDEFAULT was sent again
    // before it.
    EXPECT_STREQ(source.GetSourceIdentity().ProductName, "second");
    EXPECT_TRUE(source.CloseSourceManager());
    EXPECT_EQ(Log(), "OPENDSM GETDEFAULT USERSELECT GETDEFAULT USERSELECT CLOSEDSM");
}

TEST_F(TwainSourceTest, ChooseSourceOpensSelectsAndCloses)
{
    Script({{DAT_IDENTITY, MSG_USERSELECT, product(TWRC_SUCCESS, "second")}});
    CTwainSource source;
    source.ChooseSource("Vellumine", "Vellumine", "Vellumine Project", "Vellumine");
    // There is no OPENDS: choosing a source does not open it, and the manager is closed again
    // afterwards.
    EXPECT_EQ(Log(), "OPENDSM GETDEFAULT USERSELECT CLOSEDSM");
    EXPECT_FALSE(source.IsManagerOpen());
    // Identify was not called, so the name can only come from the arguments of ChooseSource.
    EXPECT_STREQ(Record().appAtOpen.ProductName, "Vellumine");
}

TEST_F(TwainSourceTest, ClosingTheManager)
{
    {
        // The scope ends before the log is read, so the destructor is covered too: it sends
        // nothing for a manager never opened.
        CTwainSource neverOpened;
        EXPECT_TRUE(neverOpened.CloseSourceManager());
    }
    EXPECT_EQ(Log(), "");

    CTwainSource source;
    Identify(source);
    ASSERT_TRUE(source.OpenSourceManager());
    ASSERT_TRUE(source.OpenSource());
    EXPECT_TRUE(source.CloseSourceManager());  // a source is open: nothing is sent
    EXPECT_TRUE(source.IsManagerOpen());
    ASSERT_TRUE(source.CloseSource());
    // The step answers one CLOSEDSM only. After that refusal the manager still counts as open, so
    // a second attempt is possible and succeeds, which gives the two CLOSEDSM in the log.
    Script({{DAT_PARENT, MSG_CLOSEDSM, rc(TWRC_FAILURE)}});
    EXPECT_FALSE(source.CloseSourceManager());
    EXPECT_TRUE(source.IsManagerOpen());
    EXPECT_TRUE(source.CloseSourceManager());
    EXPECT_FALSE(source.IsManagerOpen());
    EXPECT_EQ(Log(), "OPENDSM OPENDS CLOSEDS CLOSEDSM CLOSEDSM");
}

struct DisableCase {
    const char* pszName;
    std::vector<Step> script;  // after the first ENABLEDS
    bool bResult;
    const char* pszLog;  // after "OPENDSM OPENDS SET ENABLEDS"
};

TEST_F(TwainSourceTest, DisablingTriesThreeWays)
{
    // A refused DISABLEDS is followed by ENABLEDS as a test of the source's state. If that fails
    // outright, the source counts as disabled and nothing more is sent. If it succeeds or answers
    // TWRC_CHECKSTATUS, DISABLEDS is sent once more and that answer is final, so "refuses twice"
    // returns false.
    const DisableCase cases[] = {
        {"disabled at once", {}, true, "DISABLEDS"},
        {"refuses, and cannot be enabled again",
         {disable(rc(TWRC_FAILURE)), enable(rc(TWRC_FAILURE))},
         true,
         "DISABLEDS ENABLEDS"},
        {"refuses once", {disable(rc(TWRC_FAILURE)), enable(rc(TWRC_SUCCESS))}, true, "DISABLEDS ENABLEDS DISABLEDS"},
        {"refuses twice",
         {disable(rc(TWRC_FAILURE)), enable(rc(TWRC_SUCCESS)), disable(rc(TWRC_FAILURE))},
         false,
         "DISABLEDS ENABLEDS DISABLEDS"},
        {"refuses, then enabling is a sequence error",
         {disable(rc(TWRC_FAILURE)), enable(rc(TWRC_CHECKSTATUS))},
         true,
         "DISABLEDS ENABLEDS DISABLEDS"},
    };
    for (const DisableCase& c : cases) {
        SCOPED_TRACE(c.pszName);
        m_fake.Reset();
        CTwainSource source;
        Identify(source);
        ASSERT_TRUE(source.Acquire(nullptr, 8, 3));
        // Set after Acquire, so that the ENABLEDS step is kept for DisableSource and not used up
        // by Acquire's own call.
        Script(c.script);
        EXPECT_EQ(source.DisableSource(), c.bResult);
        // The state must agree with the result: a source that could not be disabled still counts
        // as enabled.
        EXPECT_EQ(source.IsSourceEnabled(), !c.bResult);
        EXPECT_EQ(Log(), std::string("OPENDSM OPENDS SET ENABLEDS ") + c.pszLog);
    }
}

TEST_F(TwainSourceTest, NothingIsSentToASourceThatIsNotThere)
{
    CTwainSource source;
    Identify(source);
    VLM_MSG msg{};
    // First round without a manager: every call must fail without sending anything, OpenSource
    // included.
    EXPECT_FALSE(source.ProcessEvent(&msg, nullptr));
    EXPECT_FALSE(source.DisableSource());
    EXPECT_FALSE(source.EnableSource(1));
    EXPECT_FALSE(source.CloseSource());
    EXPECT_FALSE(source.OpenSource());
    ASSERT_TRUE(source.OpenSourceManager());
    // An open manager is not enough; without an open source the event is still not passed on.
    EXPECT_FALSE(source.ProcessEvent(&msg, nullptr));
    EXPECT_EQ(Log(), "OPENDSM");
}

TEST_F(TwainSourceTest, AnEventTheSourceTakesIsReportedAsConsumed)
{
    Script({CFakeDsm::Event(MSG_NULL), event(rc(TWRC_NOTDSEVENT))});
    CTwainSource source;
    Identify(source);
    ASSERT_TRUE(source.Acquire(nullptr, 8, 3));
    VLM_MSG msg{};
    // True although the event carries no request (MSG_NULL): the source took it, so the caller
    // must not handle it as well. The second answer, TWRC_NOTDSEVENT, leaves the event to the
    // caller.
    EXPECT_TRUE(source.ProcessEvent(&msg, nullptr));
    EXPECT_FALSE(source.ProcessEvent(&msg, nullptr));
    // Neither answer ends the session; the other tests show that it takes a close request or a
    // finished transfer.
    EXPECT_TRUE(source.IsSourceEnabled());
}

}  // namespace
