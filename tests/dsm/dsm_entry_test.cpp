// The manager through its one export, loaded from the built TWAIN_32.so and
// driven as the program drives it, against SANE's "test" backend configured
// from a folder of the test's own.
#include "app/english_ui.h"
#include "image/dib.h"
#include "platform/global_memory.h"
#include "sources/twain.h"
#include "support/sane_test_backend.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>
#include <QSpinBox>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <dlfcn.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <map>
#include <ostream>
#include <string>

namespace {

// Set once by SetUpTestSuite and used by all requests to the manager. A value other than null also
// tells that the library is loaded and the folders are prepared.
DSMENTRYPROC g_pEntry = nullptr;
QString g_strSaneDir;
QString g_strSettingsFile;
QString g_strOldSettingsFile;  // where earlier versions kept it

// A small, fast test device: 25 dpi, 20 x 20 mm.
const std::map<std::string, std::string> kDefaults = {
    {"number_of_devices", "2"},
    {"mode", "Gray"},
    {"depth", "8"},
    {"hand-scanner", "false"},
    {"three-pass", "false"},
    {"three-pass-order", "RGB"},
    {"resolution_min", "1.0"},
    {"resolution_max", "1200.0"},
    {"resolution_quant", "1.0"},
    {"resolution", "25.0"},
    {"test-picture", "\"Solid black\""},
    {"read-limit", "false"},
    {"read-delay", "false"},
    {"read-status-code", "\"Default\""},
    {"fuzzy-parameters", "false"},
    {"ppl-loss", "0"},
    {"geometry_min", "0.0"},
    {"geometry_max", "200.0"},
    {"geometry_quant", "1.0"},
    {"tl_x", "0.0"},
    {"tl_y", "0.0"},
    {"br_x", "20.0"},
    {"br_y", "20.0"},
};

// The test backend reads its file anew at every sane_init.
void writeTestConf(const std::map<std::string, std::string>& overrides)
{
    // Starting from a full copy of the defaults means that an option overridden by one test is
    // back at its default with the next call. Keys that kDefaults lacks, such as read-limit-size,
    // are added.
    std::map<std::string, std::string> options = kDefaults;
    for (const auto& [key, value] : overrides)
        options[key] = value;
    QFile file(g_strSaneDir + "/test.conf");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    for (const auto& [key, value] : options)
        file.write((key + " " + value + "\n").c_str());
}

// SANE's list of backends, also read at every sane_init.
void writeBackends(const char* pszList)
{
    // The file is flushed and closed as the function returns, so the list is complete on disk
    // before the next call into the manager.
    QFile file(g_strSaneDir + "/dll.conf");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(pszList);
}

// pDest is null for requests to the manager itself and the opened identity for requests to the
// source. The program's identity is static, so what the manager writes into it on opening goes
// along with the later requests.
TW_UINT16 call(TW_IDENTITY* pDest, TW_UINT32 nDG, TW_UINT16 nDAT, TW_UINT16 nMSG, TW_MEMREF pData)
{
    static TW_IDENTITY app{};
    return g_pEntry(&app, pDest, nDG, nDAT, nMSG, pData);
}

// Files in SANE_CONFIG_DIR that steer our slow backend.
void touch(const char* pszName)
{
    // Opening for writing creates the file, and nothing is written to it: its presence is the
    // signal.
    QFile file(g_strSaneDir + "/" + pszName);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
}

// The result is dropped on purpose, so SetUp and TearDown can call this whether or not the file
// exists.
void removeFile(const char* pszName)
{
    QFile::remove(g_strSaneDir + "/" + pszName);
}

// Sorted: SANE lists the backends in an order of its own.
QStringList deviceNames(QWidget* pSelectDialog)
{
    // Column 2 holds the SANE device name, such as "test:0", the same text that an identity
    // carries in Version.Info.
    QStringList names;
    auto* pList = pSelectDialog->findChild<QTreeWidget*>("deviceList");
    for (int i = 0; i < pList->topLevelItemCount(); ++i)
        names << pList->topLevelItem(i)->text(2);
    names.sort();
    return names;
}

// click() runs the connected slots before it returns, so a caller can read the dialog's new state
// on the next line. A disabled button ignores the click.
void clickButton(QWidget* pDialog, const char* pszName)
{
    auto* pButton = pDialog->findChild<QPushButton*>(pszName);
    ASSERT_NE(pButton, nullptr) << pszName;
    pButton->click();
}

// Finds hidden windows as well as visible ones. The result is null when no window has the name,
// and also when the one that has it isn't a T.
template <class T>
T* findWindow(const QString& strName)
{
    for (QWidget* pWidget : QApplication::topLevelWidgets()) {
        if (pWidget->objectName() == strName)
            return qobject_cast<T*>(pWidget);
    }
    return nullptr;
}

// Gives a test a closed manager, a fresh device list and no remembered choice, and afterwards
// closes what the test left open. Tests normally go through OpenSource, Enable, a scan,
// WaitForNotice, TakePicture and CloseSource, in that order, because the manager and the source
// refuse requests that come out of turn.
class DsmTest : public ::testing::Test {
protected:
    // Runs once for DsmTest and again for DsmPictureTest, which inherits it; the check on g_pEntry
    // keeps the second run from preparing and loading everything anew.
    static void SetUpTestSuite()
    {
        if (g_pEntry)
            return;
        const QString strRoot = PrepareSaneTestBackend();
        g_strSaneDir = strRoot + "/sane";
        // The new and the old path differ just in the case of the folder's name, so they are two
        // files only where the file system tells upper from lower case.
        g_strSettingsFile = strRoot + "/config/vellumine/vlmscan.ini";
        g_strOldSettingsFile = strRoot + "/config/Vellumine/vlmscan.ini";
        // Where SANE's dll backend finds our slow backend, read at each load.
        qputenv("LD_LIBRARY_PATH", VLM_SLOW_BACKEND_DIR);

        const QByteArray path = (QCoreApplication::applicationDirPath() + "/TWAIN_32.so").toLocal8Bit();
        // RTLD_NOW resolves the library's functions at once, so a missing one fails here and not
        // in the middle of a test. The handle isn't kept, and the library stays loaded until the
        // process ends, which keeps g_pEntry valid.
        void* pModule = dlopen(path.constData(), RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(pModule, nullptr) << dlerror();
        g_pEntry = reinterpret_cast<DSMENTRYPROC>(dlsym(pModule, TW_DSM_ENTRY_NAME));
        ASSERT_NE(g_pEntry, nullptr);
    }

    void SetUp() override
    {
        // Without the entry point, call() would jump through a null pointer.
        ASSERT_NE(g_pEntry, nullptr);
        // With both settings files gone, no device chosen in an earlier test decides what the
        // default is.
        QFile::remove(g_strSettingsFile);
        QFile::remove(g_strOldSettingsFile);
        // The configuration has to be in place before the refresh below, which fills the list from
        // it.
        writeBackends("test\n");
        writeTestConf({});
        removeFile("vlmslow.hold");
        removeFile("vlmslow.device");

        // The manager keeps its device list for the run: each test starts from these backends.
        ASSERT_EQ(OpenDsm(), TWRC_SUCCESS);
        // Set up before the request, because MSG_USERSELECT returns only when its dialog has
        // closed. Refreshing replaces the list left by the previous test, and rejecting the dialog
        // ends the request with TWRC_CANCEL, without a choice being stored.
        WhenShown("vlmSelectDialog", [](QWidget* pDialog) {
            clickButton(pDialog, "refreshButton");
            static_cast<QDialog*>(pDialog)->reject();
        });
        TW_IDENTITY scratch{};
        ASSERT_EQ(call(nullptr, DG_CONTROL, DAT_IDENTITY, MSG_USERSELECT, &scratch), TWRC_CANCEL);
        ASSERT_EQ(CloseDsm(), TWRC_SUCCESS);
    }

    void TearDown() override
    {
        // A step still waiting for its window must not fire during the clean-up, and without the
        // hold file a search that still hangs in the slow backend can end.
        m_poll.stop();
        removeFile("vlmslow.hold");
        // Whatever a failed test left open is closed, so the next starts clean.
        if (m_source.Id) {
            // Disable first, then close the source, then the manager: the later steps are refused
            // while the earlier ones are outstanding. Disabling fails for a source that was open
            // but not enabled, so the results aren't checked here.
            TW_USERINTERFACE ui{};
            call(&m_source, DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, &ui);
            call(nullptr, DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, &m_source);
        }
        if (m_bDsmOpen) {
            EXPECT_EQ(CloseDsm(), TWRC_SUCCESS);
        }
        EXPECT_EQ(findWindow<QDialog>("vlmScanDialog"), nullptr) << "the dialog went with the source";
    }

    TW_UINT16 OpenDsm()
    {
        void* pParent = nullptr;
        const TW_UINT16 rc = call(nullptr, DG_CONTROL, DAT_PARENT, MSG_OPENDSM, &pParent);
        m_bDsmOpen = rc == TWRC_SUCCESS;
        return rc;
    }

    TW_UINT16 CloseDsm()
    {
        void* pParent = nullptr;
        const TW_UINT16 rc = call(nullptr, DG_CONTROL, DAT_PARENT, MSG_CLOSEDSM, &pParent);
        // A refused close leaves the manager open, so the flag stays set and TearDown tries again.
        if (rc == TWRC_SUCCESS)
            m_bDsmOpen = false;
        return rc;
    }

    // The manager and the default source, set for native transfers.
    void OpenSource()
    {
        ASSERT_EQ(OpenDsm(), TWRC_SUCCESS);
        // An empty identity asks for the default source. The manager fills it in, and from then on
        // its nonzero id tells TearDown that there is a source to close.
        m_source = TW_IDENTITY{};
        ASSERT_EQ(call(nullptr, DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, &m_source), TWRC_SUCCESS);
        ASSERT_NE(TW_UINT32{m_source.Id}, 0u);
        // The request goes to the source, so it has to follow MSG_OPENDS.
        ASSERT_EQ(SetXferMech(TWSX_NATIVE, sizeof(TW_ONEVALUE)), TWRC_SUCCESS);
    }

    // Needs an enabled source, since disabling any other fails. The checks are EXPECT, not ASSERT,
    // so that a failed step doesn't keep the later ones from running, and clearing m_source tells
    // TearDown that nothing is left to close.
    void CloseSource()
    {
        TW_USERINTERFACE ui{};
        EXPECT_EQ(call(&m_source, DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, &ui), TWRC_SUCCESS);
        EXPECT_EQ(call(nullptr, DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, &m_source), TWRC_SUCCESS);
        m_source = TW_IDENTITY{};
        EXPECT_EQ(CloseDsm(), TWRC_SUCCESS);
    }

    // nBlockSize lets a test offer a container that is too small. The value is then not copied, as
    // it would run past the end of the block, and the block stays zeroed.
    TW_UINT16 SetXferMech(TW_UINT16 nMech, size_t nBlockSize)
    {
        HGLOBAL hContainer = VlmGlobalAlloc(GMEM_ZEROINIT, nBlockSize);
        if (nBlockSize >= sizeof(TW_ONEVALUE)) {
            const TW_ONEVALUE value{TWTY_UINT16, nMech};
            std::memcpy(VlmGlobalLock(hContainer), &value, sizeof value);
        }
        TW_CAPABILITY cap{ICAP_XFERMECH, TWON_ONEVALUE, hContainer};
        const TW_UINT16 rc = call(&m_source, DG_CONTROL, DAT_CAPABILITY, MSG_SET, &cap);
        // The container stays the caller's and is freed whether or not the source accepted the
        // value.
        VlmGlobalFree(hContainer);
        return rc;
    }

    TW_UINT16 Enable(bool bShowUI)
    {
        TW_USERINTERFACE ui{TW_BOOL(bShowUI), 0, nullptr};
        return call(&m_source, DG_CONTROL, DAT_USERINTERFACE, MSG_ENABLEDS, &ui);
    }

    // Runs the event loop as the program does until a notice comes; MSG_NULL after nMs.
    TW_UINT16 WaitForNotice(int nMs = 20000)
    {
        // Each round runs Qt's events for 5 ms, so that the dialog and the scan can get on, and
        // then asks the source for a notice. The loop tests the time last, so even a tiny nMs asks
        // once. A test that expects silence has to wait nMs out in full, which is why such calls
        // pass 200 or 300.
        QElapsedTimer timer;
        timer.start();
        VLM_MSG msg{};
        TW_EVENT event{&msg, MSG_NULL};
        do {
            QTest::qWait(5);
            if (call(&m_source, DG_CONTROL, DAT_EVENT, MSG_PROCESSEVENT, &event) == TWRC_DSEVENT)
                return event.TWMessage;
            // An answer without a notice must also clear TWMessage, so that an old notice can't be
            // taken for a new one.
            EXPECT_EQ(event.TWMessage, MSG_NULL);
        } while (timer.elapsed() < nMs);
        return MSG_NULL;
    }

    // The picture MSG_GET hands over, read back by the program's own reader.
    void TakePicture(CDib& dib)
    {
        TW_HANDLE hImage = nullptr;
        ASSERT_EQ(call(&m_source, DG_IMAGE, DAT_IMAGENATIVEXFER, MSG_GET, &hImage), TWRC_XFERDONE);
        ASSERT_NE(hImage, nullptr);
        EXPECT_TRUE(dib.CreateFromPackedDib(VlmGlobalLock(hImage), VlmGlobalSize(hImage), nullptr, 0));
        // The block belongs to the program once it is handed over; VlmGlobalFree answers null when
        // it has freed it.
        EXPECT_EQ(VlmGlobalFree(hImage), nullptr) << "a global block the program can free";
        // Count starts at 0xFFFF, so the 0 checked below must have been written by the source.
        // MSG_ENDXFER ends the transfer, and 0 says that no further picture waits.
        TW_PENDINGXFERS pending{0xFFFF, 0};
        EXPECT_EQ(call(&m_source, DG_CONTROL, DAT_PENDINGXFERS, MSG_ENDXFER, &pending), TWRC_SUCCESS);
        EXPECT_EQ(pending.Count, 0);
    }

    // Looked up anew on each call rather than stored, because the dialog goes away when the source
    // is disabled; null then.
    QDialog* ScanDialog() { return findWindow<QDialog>("vlmScanDialog"); }

    void ClickScan()
    {
        QDialog* pDialog = ScanDialog();
        ASSERT_NE(pDialog, nullptr);
        auto* pScan = pDialog->findChild<QPushButton*>("scanButton");
        ASSERT_NE(pScan, nullptr);
        pScan->click();
    }

    // Until the dialog's scan has ended, whichever way.
    void WaitUntilIdle()
    {
        // The scan button is disabled while a scan runs, so its being enabled marks the end after
        // success, failure and cancelling alike. The last check reports a scan that outlasts the
        // 20 seconds.
        auto* pScan = ScanDialog()->findChild<QPushButton*>("scanButton");
        QElapsedTimer timer;
        timer.start();
        while (!pScan->isEnabled() && timer.elapsed() < 20000)
            QTest::qWait(5);
        EXPECT_TRUE(pScan->isEnabled());
    }

    QString Status() { return ScanDialog()->findChild<QLabel*>("statusLabel")->text(); }

    // Passes on the fixture's timer, which TearDown stops, so a step whose window doesn't appear
    // can't outlive its test. Without the leading :: the call would find this member instead of
    // the shared helper and not compile.
    void WhenShown(const char* pszName, std::function<void(QWidget*)> play)
    {
        ::WhenShown(m_poll, pszName, std::move(play));
    }

    // These two tell TearDown what to undo: an open manager, and a source whenever m_source.Id
    // isn't 0.
    bool m_bDsmOpen = false;
    TW_IDENTITY m_source{};
    QTimer m_poll;
};

TEST_F(DsmTest, DefaultDeviceAndTheUsersChoice)
{
    // A fresh identity instead of the static one in call(), which has already been through an
    // opening in SetUp; here the id must come from this very request.
    TW_IDENTITY app{};
    void* pParent = nullptr;
    ASSERT_EQ(g_pEntry(&app, nullptr, DG_CONTROL, DAT_PARENT, MSG_OPENDSM, &pParent), TWRC_SUCCESS);
    // Set by hand, since this opening goes round OpenDsm and TearDown still has to close the
    // manager.
    m_bDsmOpen = true;
    EXPECT_NE(TW_UINT32{app.Id}, 0u) << "the program gets an id";

    // SetUp removed the settings, so with no choice remembered the default is the first device.
    TW_IDENTITY first{};
    ASSERT_EQ(call(nullptr, DG_CONTROL, DAT_IDENTITY, MSG_GETDEFAULT, &first), TWRC_SUCCESS);
    EXPECT_STREQ(first.Version.Info, "test:0");
    EXPECT_STREQ(first.ProductName, "frontend-tester");
    EXPECT_STREQ(first.Manufacturer, "Noname");
    EXPECT_STREQ(first.ProductFamily, "virtual device");
    EXPECT_NE(TW_UINT32{first.Id}, 0u);
    EXPECT_NE(TW_UINT32{first.Id}, TW_UINT32{app.Id});

    // The dialog lists both devices with the default selected; pick the second.
    int nRows = -1;
    QString strPreselected;
    // MSG_USERSELECT blocks in the dialog's own event loop, so the user's steps are queued before
    // it and run once that loop turns. The values are checked after the call; nRows, which starts
    // at -1, shows if the steps didn't run.
    QTimer::singleShot(0, [&] {
        auto* pDialog = findWindow<QDialog>("vlmSelectDialog");
        ASSERT_NE(pDialog, nullptr);
        EXPECT_EQ(pDialog->windowTitle(), QStringLiteral("スキャナの選択"));
        EXPECT_TRUE(pDialog->isModal());
        auto* pList = pDialog->findChild<QTreeWidget*>("deviceList");
        ASSERT_NE(pList, nullptr);
        nRows = pList->topLevelItemCount();
        if (pList->currentItem())
            strPreselected = pList->currentItem()->text(2);
        // Row 1 is the second device, so the choice differs from the preselected one and can be
        // told apart below.
        pList->setCurrentItem(pList->topLevelItem(1));
        pDialog->findChild<QDialogButtonBox*>("buttonBox")->button(QDialogButtonBox::Ok)->click();
    });
    TW_IDENTITY chosen{};
    ASSERT_EQ(call(nullptr, DG_CONTROL, DAT_IDENTITY, MSG_USERSELECT, &chosen), TWRC_SUCCESS);
    EXPECT_EQ(nRows, 2);
    EXPECT_EQ(strPreselected, "test:0");
    EXPECT_STREQ(chosen.Version.Info, "test:1");
    EXPECT_NE(TW_UINT32{chosen.Id}, TW_UINT32{first.Id});

    // Asking with an empty identity shows that the answer comes from the manager's memory and not
    // from what was passed in. The same id as before means that a device keeps its id within the
    // session.
    TW_IDENTITY again{};
    ASSERT_EQ(call(nullptr, DG_CONTROL, DAT_IDENTITY, MSG_GETDEFAULT, &again), TWRC_SUCCESS);
    EXPECT_STREQ(again.Version.Info, "test:1") << "the choice is remembered";
    EXPECT_EQ(TW_UINT32{again.Id}, TW_UINT32{chosen.Id});
    EXPECT_EQ(QSettings(g_strSettingsFile, QSettings::IniFormat).value("Device").toString(), "test:1");

    // Cancel leaves the choice alone; the new default is preselected.
    QTimer::singleShot(0, [&] {
        auto* pDialog = findWindow<QDialog>("vlmSelectDialog");
        ASSERT_NE(pDialog, nullptr);
        strPreselected = pDialog->findChild<QTreeWidget*>("deviceList")->currentItem()->text(2);
        pDialog->findChild<QDialogButtonBox*>("buttonBox")->button(QDialogButtonBox::Cancel)->click();
    });
    TW_IDENTITY cancelled{};
    EXPECT_EQ(call(nullptr, DG_CONTROL, DAT_IDENTITY, MSG_USERSELECT, &cancelled), TWRC_CANCEL);
    EXPECT_EQ(strPreselected, "test:1");

    // Opening by the id given out opens that device.
    m_source = first;
    // m_source carries the id of test:0 while the remembered default is test:1, so the device that
    // opens shows which of the two decides.
    ASSERT_EQ(call(nullptr, DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, &m_source), TWRC_SUCCESS);
    EXPECT_EQ(TW_UINT32{m_source.Id}, TW_UINT32{first.Id});
    EXPECT_STREQ(m_source.Version.Info, "test:0");
    EXPECT_EQ(call(nullptr, DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, &m_source), TWRC_SUCCESS);
    m_source = TW_IDENTITY{};
}

TEST_F(DsmTest, AChoiceInTheOldFolderMovesOverOnce)
{
    // The temporary QSettings writes its file when it is destroyed at the end of the statement, so
    // the file exists for the check on the next line.
    QSettings(g_strOldSettingsFile, QSettings::IniFormat).setValue("Device", "test:1");
    ASSERT_TRUE(QFileInfo::exists(g_strOldSettingsFile));
    ASSERT_EQ(OpenDsm(), TWRC_SUCCESS);
    TW_IDENTITY identity{};
    // By the time the default has been answered, the choice must stand in the new file and the old
    // file must be gone.
    ASSERT_EQ(call(nullptr, DG_CONTROL, DAT_IDENTITY, MSG_GETDEFAULT, &identity), TWRC_SUCCESS);
    EXPECT_STREQ(identity.Version.Info, "test:1");
    EXPECT_EQ(QSettings(g_strSettingsFile, QSettings::IniFormat).value("Device").toString(), "test:1");
    EXPECT_FALSE(QFileInfo::exists(g_strOldSettingsFile));

    // Once moved, the new file rules even when an old one turns up again.
    QSettings(g_strOldSettingsFile, QSettings::IniFormat).setValue("Device", "test:0");
    // Emptied so that the "test:1" expected below can't be left over from the first request.
    identity = TW_IDENTITY{};
    ASSERT_EQ(call(nullptr, DG_CONTROL, DAT_IDENTITY, MSG_GETDEFAULT, &identity), TWRC_SUCCESS);
    EXPECT_STREQ(identity.Version.Info, "test:1");
}

TEST_F(DsmTest, NoDevices)
{
    writeBackends("");  // the test backend itself cannot be told to have none
    ASSERT_EQ(OpenDsm(), TWRC_SUCCESS);
    // Starts as true, so the false expected below also proves that the steps in the dialog ran.
    bool bOkEnabled = true;
    QString strNote;
    WhenShown("vlmSelectDialog", [&](QWidget* pDialog) {
        clickButton(pDialog, "refreshButton");  // a list kept from before goes
        bOkEnabled = pDialog->findChild<QDialogButtonBox*>("buttonBox")->button(QDialogButtonBox::Ok)->isEnabled();
        // The label may exist while hidden, so its text counts only when the user could see it.
        if (auto* pNote = pDialog->findChild<QLabel*>("noDevicesLabel"); pNote && pNote->isVisible())
            strNote = pNote->text();
        static_cast<QDialog*>(pDialog)->reject();
    });
    TW_IDENTITY identity{};
    EXPECT_EQ(call(nullptr, DG_CONTROL, DAT_IDENTITY, MSG_USERSELECT, &identity), TWRC_CANCEL);
    EXPECT_FALSE(bOkEnabled);
    EXPECT_EQ(strNote, QStringLiteral("スキャナが見つかりません。"));
    // With no device there is no default to name, so the request fails instead of returning an
    // empty identity.
    EXPECT_EQ(call(nullptr, DG_CONTROL, DAT_IDENTITY, MSG_GETDEFAULT, &identity), TWRC_FAILURE);

    // Opening the default source, as the scan command does, says so.
    QString strBox;
    // MSG_OPENDS waits for its message box to be answered, so the answer is prepared first. If no
    // box came, strBox would stay empty and the comparison below would fail.
    WhenShown("vlmNoScannerBox", [&](QWidget* pBox) {
        strBox = static_cast<QMessageBox*>(pBox)->text();
        static_cast<QMessageBox*>(pBox)->button(QMessageBox::Ok)->click();
    });
    EXPECT_EQ(call(nullptr, DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, &identity), TWRC_FAILURE);
    EXPECT_EQ(strBox, QStringLiteral("スキャナが見つかりません。"));
}

// SANE probes its backends for seconds on some machines: the search runs
// beside the event loop, and after a moment a small dialog says so.
TEST_F(DsmTest, SearchingKeepsTheEventLoopRunning)
{
    writeBackends("test\nvlmslow\n");
    // While this file exists the slow backend holds up the search, so the search dialog is sure to
    // get its chance to appear.
    touch("vlmslow.hold");
    ASSERT_EQ(OpenDsm(), TWRC_SUCCESS);
    int nTicksShown = 0;
    QString strText;
    QTimer tick;
    // Counts only the ticks that find the search dialog on screen, and the fifth one lets the
    // search end. At 10 ms a tick the dialog thus shows for some 50 ms. A blocked event loop would
    // give no ticks, and the hold file would stay.
    QObject::connect(&tick, &QTimer::timeout, [&] {
        QWidget* pSearch = VisibleWindow("vlmSearchDialog");
        if (!pSearch)
            return;
        EXPECT_TRUE(pSearch->isModal());
        strText = pSearch->findChild<QLabel*>("searchLabel")->text();
        if (++nTicksShown == 5)
            removeFile("vlmslow.hold");
    });
    tick.start(10);
    QStringList names;
    // The click on the refresh button comes back when the search is over, so the names are read
    // from the new list.
    WhenShown("vlmSelectDialog", [&](QWidget* pDialog) {
        clickButton(pDialog, "refreshButton");  // searches even when a list is kept
        names = deviceNames(pDialog);
        static_cast<QDialog*>(pDialog)->reject();
    });
    TW_IDENTITY identity{};
    EXPECT_EQ(call(nullptr, DG_CONTROL, DAT_IDENTITY, MSG_USERSELECT, &identity), TWRC_CANCEL);
    EXPECT_GE(nTicksShown, 5) << "the timer fired while the search dialog showed";
    EXPECT_EQ(strText, QStringLiteral("スキャナを探しています…"));
    // The slow backend was searched too but offers no device, since vlmslow.device isn't there.
    EXPECT_EQ(names, QStringList({"test:0", "test:1"}));
}

// The list outlasts the manager's closing; "一覧を更新" finds what came since.
TEST_F(DsmTest, TheListIsKeptUntilRefreshed)
{
    writeBackends("test\nvlmslow\n");
    ASSERT_EQ(OpenDsm(), TWRC_SUCCESS);
    QStringList first;
    // The first refresh makes the list that must outlast the closing; at this point the slow
    // backend has no device to show.
    WhenShown("vlmSelectDialog", [&](QWidget* pDialog) {
        clickButton(pDialog, "refreshButton");
        first = deviceNames(pDialog);
        static_cast<QDialog*>(pDialog)->reject();
    });
    TW_IDENTITY identity{};
    EXPECT_EQ(call(nullptr, DG_CONTROL, DAT_IDENTITY, MSG_USERSELECT, &identity), TWRC_CANCEL);
    EXPECT_EQ(first, QStringList({"test:0", "test:1"}));

    touch("vlmslow.device");  // plugged in
    // The manager is closed and opened between the two dialogs, so a list that lived only as long
    // as one session would be caught.
    ASSERT_EQ(CloseDsm(), TWRC_SUCCESS);
    ASSERT_EQ(OpenDsm(), TWRC_SUCCESS);
    QStringList kept;
    QStringList refreshed;
    WhenShown("vlmSelectDialog", [&](QWidget* pDialog) {
        // Read before the click on refresh: the new device must be missing here although it can
        // already be found, which shows that opening the dialog doesn't search again.
        kept = deviceNames(pDialog);
        clickButton(pDialog, "refreshButton");
        refreshed = deviceNames(pDialog);
        auto* pList = pDialog->findChild<QTreeWidget*>("deviceList");
        // Looks for the exact device name in column 2, since the order of the rows isn't fixed.
        const QList<QTreeWidgetItem*> slow = pList->findItems("vlmslow:0", Qt::MatchExactly, 2);
        ASSERT_EQ(slow.size(), 1);
        pList->setCurrentItem(slow.front());
        pDialog->findChild<QDialogButtonBox*>("buttonBox")->button(QDialogButtonBox::Ok)->click();
    });
    identity = TW_IDENTITY{};
    EXPECT_EQ(call(nullptr, DG_CONTROL, DAT_IDENTITY, MSG_USERSELECT, &identity), TWRC_SUCCESS);
    // Both lists come from inside the dialog but are compared out here, after the request has
    // returned.
    EXPECT_EQ(kept, first);
    EXPECT_EQ(refreshed, QStringList({"test:0", "test:1", "vlmslow:0"}));
    EXPECT_STREQ(identity.Version.Info, "vlmslow:0");
}

// Cancelling ends the call at once. SANE stays open for the search, which goes
// on; its list is there for the next call.
TEST_F(DsmTest, CancellingTheSearch)
{
    writeBackends("test\nvlmslow\n");
    ASSERT_EQ(OpenDsm(), TWRC_SUCCESS);
    TW_IDENTITY identity{};
    ASSERT_EQ(call(nullptr, DG_CONTROL, DAT_IDENTITY, MSG_GETDEFAULT, &identity), TWRC_SUCCESS);
    // Placed after the first request, so that one isn't held up. The next search hangs until the
    // hold file goes, and it will find vlmslow:0, a name that the list at hand lacks; this tells
    // the old list from the new one.
    touch("vlmslow.hold");
    touch("vlmslow.device");
    // Has to be called right before a step that starts or waits for a search, as the step itself
    // doesn't return until the search dialog is gone.
    const auto cancelSearch = [this] {
        WhenShown("vlmSearchDialog", [](QWidget* pSearch) { clickButton(pSearch, "cancelButton"); });
    };
    QStringList names;
    WhenShown("vlmSelectDialog", [&](QWidget* pDialog) {
        // Prepared from within the select dialog's own step, because the click on the next line
        // opens the search dialog on top of it.
        cancelSearch();
        clickButton(pDialog, "refreshButton");
        names = deviceNames(pDialog);
        static_cast<QDialog*>(pDialog)->reject();
    });
    EXPECT_EQ(call(nullptr, DG_CONTROL, DAT_IDENTITY, MSG_USERSELECT, &identity), TWRC_CANCEL);
    EXPECT_EQ(names, QStringList({"test:0", "test:1"})) << "the list from before stays";

    EXPECT_EQ(CloseDsm(), TWRC_SUCCESS);
    ASSERT_EQ(OpenDsm(), TWRC_SUCCESS);
    // The search still hangs after the reopening, so this request waits for it with the search
    // dialog. Cancelling makes the request fail; it doesn't fall back to the older list.
    cancelSearch();
    EXPECT_EQ(call(nullptr, DG_CONTROL, DAT_IDENTITY, MSG_GETDEFAULT, &identity), TWRC_FAILURE);
    // No cancel is prepared for this request: if it showed the search dialog again, nobody would
    // close it while the search is held.
    TW_IDENTITY source{};
    EXPECT_EQ(call(nullptr, DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, &source), TWRC_FAILURE)
        << "not asked again in the same session";

    // Now the search begun by the refresh can end.
    removeFile("vlmslow.hold");
    EXPECT_EQ(CloseDsm(), TWRC_SUCCESS);
    ASSERT_EQ(OpenDsm(), TWRC_SUCCESS);
    // No refresh is clicked here, so vlmslow:0 can be in the list only through the search that was
    // cancelled earlier and ran on.
    WhenShown("vlmSelectDialog", [&](QWidget* pDialog) {
        names = deviceNames(pDialog);
        static_cast<QDialog*>(pDialog)->reject();
    });
    EXPECT_EQ(call(nullptr, DG_CONTROL, DAT_IDENTITY, MSG_USERSELECT, &identity), TWRC_CANCEL);
    EXPECT_EQ(names, QStringList({"test:0", "test:1", "vlmslow:0"}));
}

// One scan with its expected picture. conf holds just the options that differ from kDefaults.
// nBitCount is the depth of the picture as handed over, which needn't be the device's: 16-bit grey
// arrives with 8 bits, and 1-bit colour with 24.
struct PictureCase {
    const char* pszName;
    std::map<std::string, std::string> conf;
    int nBitCount;
    uint32_t nColour;  // every pixel, 0xRRGGBB
    // 20 / 25.4 * 25 is 19.69, which gives 19 whole pixels. A width of 0 skips the check of both
    // sides.
    int nWidth = 19;   // 20 mm at 25 dpi; 0: the device decides
    int nHeight = 19;
};

// GoogleTest finds this function through the type's namespace and prints a failing case by its
// name instead of its bytes.
void PrintTo(const PictureCase& c, std::ostream* pOut)
{
    *pOut << c.pszName;
}

class DsmPictureTest : public DsmTest, public ::testing::WithParamInterface<PictureCase> {};

// The whole conversation, through the source's dialog.
TEST_P(DsmPictureTest, ScanThroughTheDialog)
{
    // Comes before the manager is opened, since the backend wouldn't see a file written after its
    // sane_init.
    writeTestConf(GetParam().conf);
    OpenSource();
    ASSERT_EQ(Enable(true), TWRC_SUCCESS);
    QDialog* pDialog = ScanDialog();
    ASSERT_NE(pDialog, nullptr);
    EXPECT_TRUE(pDialog->isVisible());
    // The dialog must not be modal: the program goes on running its own event loop and fetches the
    // notices through it.
    EXPECT_FALSE(pDialog->isModal());
    ClickScan();
    ASSERT_EQ(WaitForNotice(), MSG_XFERREADY) << Status().toStdString();

    CDib dib;
    TakePicture(dib);
    ASSERT_FALSE(dib.IsEmpty());
    // Checked before ConvertTo(24) below, which replaces the depth that the source delivered.
    EXPECT_EQ(dib.GetBitCount(), GetParam().nBitCount);
    if (GetParam().nWidth) {
        EXPECT_EQ(dib.GetWidth(), GetParam().nWidth);
        EXPECT_EQ(dib.GetHeight(), GetParam().nHeight);
    }
    // 25 dpi is 25 / 0.0254 = 984.25 pixels a metre, stored as 984.
    EXPECT_EQ(dib.GetInfo()->biXPelsPerMeter, 984);
    // Converting to 24 bits lets a single comparison serve the 1-bit, 8-bit and 24-bit pictures.
    // The count must reach the number of pixels, so even one stray pixel or a padded row fails.
    ASSERT_TRUE(dib.ConvertTo(24));
    const std::vector<uint32_t> pixels = Pixels24(dib);
    EXPECT_EQ(std::count(pixels.begin(), pixels.end(), GetParam().nColour), std::ptrdiff_t(pixels.size()));

    // The first MSG_GET gave the picture away, so a second one finds nothing, though the source is
    // still enabled.
    TW_HANDLE hAgain = nullptr;
    EXPECT_EQ(call(&m_source, DG_IMAGE, DAT_IMAGENATIVEXFER, MSG_GET, &hAgain), TWRC_FAILURE) << "handed over once";
    EXPECT_EQ(Status(), QStringLiteral("読み取りが完了しました。"));
    CloseSource();
}

// Options that a case leaves out stay as in kDefaults, so an empty conf means 8-bit grey and
// black. "short_lines_white" loses 3 of its 19 pixels a line and expects 16.
// "read_in_small_pieces" gets at most 7 bytes a read, less than a 19-byte line, so lines have to
// be put together from several reads. The case names become test names, for which GoogleTest takes
// only letters, digits and underscores, without repeats.
INSTANTIATE_TEST_SUITE_P(
    Pictures, DsmPictureTest,
    ::testing::Values(PictureCase{"gray8_white", {{"test-picture", "\"Solid white\""}}, 8, 0xFFFFFF},
                      PictureCase{"gray8_black", {}, 8, 0x000000},
                      PictureCase{"gray16_white", {{"depth", "16"}, {"test-picture", "\"Solid white\""}}, 8, 0xFFFFFF},
                      PictureCase{"lineart_black", {{"depth", "1"}}, 1, 0x000000},
                      PictureCase{"lineart_white", {{"depth", "1"}, {"test-picture", "\"Solid white\""}}, 1, 0xFFFFFF},
                      PictureCase{"colour_white", {{"mode", "Color"}, {"test-picture", "\"Solid white\""}}, 24, 0xFFFFFF},
                      PictureCase{"colour_1bit_white",
                                  {{"mode", "Color"}, {"depth", "1"}, {"test-picture", "\"Solid white\""}}, 24, 0xFFFFFF},
                      PictureCase{"three_pass_white",
                                  {{"mode", "Color"}, {"three-pass", "true"}, {"three-pass-order", "GBR"},
                                   {"test-picture", "\"Solid white\""}},
                                  24, 0xFFFFFF},
                      PictureCase{"hand_scanner_black", {{"hand-scanner", "true"}}, 8, 0x000000, 0, 0},
                      PictureCase{"fuzzy_parameters_white",
                                  {{"fuzzy-parameters", "true"}, {"test-picture", "\"Solid white\""}}, 8, 0xFFFFFF},
                      PictureCase{"short_lines_white",
                                  {{"ppl-loss", "3"}, {"mode", "Color"}, {"test-picture", "\"Solid white\""}}, 24,
                                  0xFFFFFF, 16, 19},
                      PictureCase{"read_in_small_pieces",
                                  {{"read-limit", "true"}, {"read-limit-size", "7"}, {"test-picture", "\"Solid white\""}},
                                  8, 0xFFFFFF}),
    [](const ::testing::TestParamInfo<PictureCase>& info) { return std::string(info.param.pszName); });

// The dialog's widgets are the device's options: changing them changes the scan.
TEST_F(DsmTest, DialogOptionsSetTheDevice)
{
    OpenSource();
    ASSERT_EQ(Enable(true), TWRC_SUCCESS);
    QDialog* pDialog = ScanDialog();
    ASSERT_NE(pDialog, nullptr);

    // The starting values must be those of the configuration: Gray, 25 dpi and a right edge of 20
    // mm come from kDefaults, as do the limits of 1 and 1200 dpi.
    auto* pMode = pDialog->findChild<QComboBox*>("modeCombo");
    ASSERT_NE(pMode, nullptr);
    EXPECT_EQ(pMode->currentText(), QStringLiteral("グレー"));
    ASSERT_NE(pMode->findText(QStringLiteral("カラー")), -1);
    auto* pSource = pDialog->findChild<QComboBox*>("sourceCombo");
    ASSERT_NE(pSource, nullptr);
    EXPECT_EQ(pSource->currentText(), QStringLiteral("フラットベッド"));
    EXPECT_NE(pSource->findText(QStringLiteral("自動原稿送り")), -1);
    auto* pResolution = pDialog->findChild<QSpinBox*>("resolutionSpin");
    ASSERT_NE(pResolution, nullptr);
    EXPECT_EQ(pResolution->value(), 25);
    EXPECT_EQ(pResolution->minimum(), 1);
    EXPECT_EQ(pResolution->maximum(), 1200);
    // The four edges share geometry_max, 200.0, as their upper limit. The value is exact in a
    // double, so comparing with == is sound.
    for (const char* pszName : {"tlXSpin", "tlYSpin", "brXSpin", "brYSpin"}) {
        auto* pSpin = pDialog->findChild<QDoubleSpinBox*>(pszName);
        ASSERT_NE(pSpin, nullptr) << pszName;
        EXPECT_EQ(pSpin->maximum(), 200.0) << pszName;
    }
    EXPECT_EQ(pDialog->findChild<QDoubleSpinBox*>("brXSpin")->value(), 20.0);

    // Colour, a narrower area and a finer resolution can each be read off the picture below: its
    // depth, its width and its pixels a metre.
    pMode->setCurrentIndex(pMode->findText(QStringLiteral("カラー")));
    pDialog->findChild<QDoubleSpinBox*>("brXSpin")->setValue(10.0);
    pResolution->setValue(50);
    ClickScan();
    ASSERT_EQ(WaitForNotice(), MSG_XFERREADY) << Status().toStdString();
    CDib dib;
    TakePicture(dib);
    EXPECT_EQ(dib.GetBitCount(), 24);
    // 10 mm at 50 dpi come to 19.69 pixels and 20 mm to 39.37; the bounds leave room for how the
    // edges are rounded.
    EXPECT_GE(dib.GetWidth(), 18) << "10 mm at 50 dpi";
    EXPECT_LE(dib.GetWidth(), 20);
    EXPECT_GE(dib.GetHeight(), 38) << "20 mm at 50 dpi";
    EXPECT_LE(dib.GetHeight(), 40);
    // 50 / 0.0254 is 1968.5, rounded up to 1969.
    EXPECT_EQ(dib.GetInfo()->biXPelsPerMeter, 1969);
    CloseSource();
}

// Each device's dialog starts from its own last scan.
TEST_F(DsmTest, TheDialogStartsFromTheDevicesLastScan)
{
    OpenSource();
    ASSERT_EQ(Enable(true), TWRC_SUCCESS);
    QDialog* pDialog = ScanDialog();
    ASSERT_NE(pDialog, nullptr);
    // The five settings are moved away from their defaults, so that a dialog which forgot one
    // would show.
    auto* pMode = pDialog->findChild<QComboBox*>("modeCombo");
    pMode->setCurrentIndex(pMode->findText(QStringLiteral("カラー")));
    auto* pSource = pDialog->findChild<QComboBox*>("sourceCombo");
    pSource->setCurrentIndex(pSource->findText(QStringLiteral("自動原稿送り")));
    pDialog->findChild<QSpinBox*>("resolutionSpin")->setValue(50);
    pDialog->findChild<QDoubleSpinBox*>("tlYSpin")->setValue(2.0);
    pDialog->findChild<QDoubleSpinBox*>("brXSpin")->setValue(10.0);
    ClickScan();
    // The scan has to end before the source is closed, but its picture is left untaken: the test
    // is about the settings.
    WaitUntilIdle();
    CloseSource();

    // Opens and closes the source itself, so a new dialog is built for the check. The numbers are
    // compared exactly, as they were typed in.
    const auto expectDialog = [this](const char* pszMode, const char* pszSource, int nDpi, double dTop, double dRight) {
        OpenSource();
        ASSERT_EQ(Enable(true), TWRC_SUCCESS);
        QDialog* pShown = ScanDialog();
        ASSERT_NE(pShown, nullptr);
        EXPECT_EQ(pShown->findChild<QComboBox*>("modeCombo")->currentText(), QString::fromUtf8(pszMode));
        EXPECT_EQ(pShown->findChild<QComboBox*>("sourceCombo")->currentText(), QString::fromUtf8(pszSource));
        EXPECT_EQ(pShown->findChild<QSpinBox*>("resolutionSpin")->value(), nDpi);
        EXPECT_EQ(pShown->findChild<QDoubleSpinBox*>("tlYSpin")->value(), dTop);
        EXPECT_EQ(pShown->findChild<QDoubleSpinBox*>("brXSpin")->value(), dRight);
        CloseSource();
    };
    {
        SCOPED_TRACE("the same device");
        expectDialog("カラー", "自動原稿送り", 50, 2.0, 10.0);
    }
    {
        SCOPED_TRACE("the other device");
        // Written while the manager is closed, this makes test:1 the default without going through
        // the select dialog. That device hasn't been scanned with, so its dialog must show the
        // backend's own values and none of those set above.
        QSettings(g_strSettingsFile, QSettings::IniFormat).setValue("Device", "test:1");
        expectDialog("グレー", "フラットベッド", 25, 0.0, 20.0);
    }
}

// A default resolution outside the device's own range starts at 300 dpi or
// the allowed value nearest to it; one inside stays.
TEST_F(DsmTest, AResolutionOutsideTheDevicesRangeStartsNear300)
{
    // The steps count from the lower end of the range: with minimum 1 and steps of 7 the
    // neighbours of 300 are 1 + 42 * 7 = 295 and 1 + 43 * 7 = 302, and 302 is nearer. With a
    // maximum of 200 or a minimum of 400 the nearest value is that end itself.
    const struct {
        const char* pszName;
        std::map<std::string, std::string> conf;
        int nExpected;
    } cases[] = {
        {"below_the_range", {{"resolution", "0.00076"}}, 300},
        {"below_a_range_under_300", {{"resolution", "0.00076"}, {"resolution_max", "200.0"}}, 200},
        {"above_a_range_over_300", {{"resolution", "5000.0"}, {"resolution_min", "400.0"}}, 400},
        {"in_steps_of_7", {{"resolution", "0.5"}, {"resolution_quant", "7.0"}}, 302},
        {"inside_the_range", {}, 25},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszName);
        // The manager is closed at the end of each round, so the next opening reads the file
        // written here.
        writeTestConf(c.conf);
        OpenSource();
        ASSERT_EQ(Enable(true), TWRC_SUCCESS);
        ASSERT_NE(ScanDialog(), nullptr);
        EXPECT_EQ(ScanDialog()->findChild<QSpinBox*>("resolutionSpin")->value(), c.nExpected);
        CloseSource();
    }
}

// The scanner manager's dialogs speak the program's language: under the
// English catalogue nothing Japanese is left, the values SANE names included.
TEST_F(DsmTest, DialogsFollowTheEnglishCatalogue)
{
    // Lives until the end of the test, so both dialogs are built while English is in force.
    const CUiLanguageGuard english(EUiLanguage::English);
    QStringList japanese;
    // Collects the texts and then cancels, so no choice is stored and OpenSource below gets the
    // default device.
    QTimer::singleShot(0, [&] {
        auto* pDialog = findWindow<QDialog>("vlmSelectDialog");
        ASSERT_NE(pDialog, nullptr);
        japanese << JapaneseTexts(pDialog);
        pDialog->findChild<QDialogButtonBox*>("buttonBox")->button(QDialogButtonBox::Cancel)->click();
    });
    ASSERT_EQ(OpenDsm(), TWRC_SUCCESS);
    TW_IDENTITY chosen{};
    call(nullptr, DG_CONTROL, DAT_IDENTITY, MSG_USERSELECT, &chosen);
    ASSERT_EQ(CloseDsm(), TWRC_SUCCESS);

    OpenSource();
    ASSERT_EQ(Enable(true), TWRC_SUCCESS);
    QDialog* pDialog = ScanDialog();
    ASSERT_NE(pDialog, nullptr);
    japanese << JapaneseTexts(pDialog);
    // Finding no Japanese would also hold for an empty box, so one value is checked for its
    // English text.
    EXPECT_EQ(pDialog->findChild<QComboBox*>("sourceCombo")->currentText(), QStringLiteral("Flatbed"));
    // The texts of both dialogs are checked together, and a failure lists the ones still in
    // Japanese.
    EXPECT_TRUE(japanese.isEmpty()) << japanese.join(QLatin1Char('\n')).toStdString();
    CloseSource();
}

// "キャンセル" and the close box while idle ask the program to close the source.
TEST_F(DsmTest, ClosingTheIdleDialogAsksToCloseTheSource)
{
    // The lambdas capture nothing and so convert to plain function pointers. Each way gets a newly
    // opened source, because a dialog can ask for its closing only once.
    const struct {
        const char* pszName;
        void (*close)(QDialog*);
    } ways[] = {
        {"cancel_button", [](QDialog* p) { p->findChild<QPushButton*>("cancelButton")->click(); }},
        {"close_box", [](QDialog* p) { p->close(); }},
        {"escape", [](QDialog* p) { QTest::keyClick(p, Qt::Key_Escape); }},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.pszName);
        OpenSource();
        ASSERT_EQ(Enable(true), TWRC_SUCCESS);
        ASSERT_NE(ScanDialog(), nullptr);
        way.close(ScanDialog());
        EXPECT_EQ(WaitForNotice(), MSG_CLOSEDSREQ);
        // This wait has to run its full 200 ms; a second request for the same closing would turn
        // up here.
        EXPECT_EQ(WaitForNotice(200), MSG_NULL) << "once";
        ASSERT_NE(ScanDialog(), nullptr) << "the window stays until the program disables the source";
        CloseSource();
        // Disabling the source inside CloseSource is what takes the window away.
        EXPECT_EQ(ScanDialog(), nullptr);
    }
}

// A device that fails hands over nothing; the dialog stays to try again.
TEST_F(DsmTest, DeviceFailureEndsTheScanWithNothing)
{
    // The first status is one for which SANE has a text of its own, shown as a second line; the
    // second is told in one sentence without that detail.
    const struct {
        const char* pszStatus;
        const char* pszExpected;
    } cases[] = {
        {"\"SANE_STATUS_IO_ERROR\"", "読み取りに失敗しました: スキャナとの通信に失敗しました。"},
        {"\"SANE_STATUS_EOF\"", "スキャナが画像の途中で送信をやめたため、読み取りに失敗しました。"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszStatus);
        // The backend's own thread is killed at sane_cancel; a picture larger than
        // its pipe keeps that thread waiting in write(), not inside malloc.
        writeTestConf({{"read-status-code", c.pszStatus}, {"resolution", "300.0"}, {"br_x", "100.0"}, {"br_y", "100.0"}});
        OpenSource();
        ASSERT_EQ(Enable(true), TWRC_SUCCESS);
        ClickScan();
        WaitUntilIdle();
        // With the dialog open the user can try again, so a failure sends neither MSG_XFERREADY
        // nor a request to close.
        EXPECT_EQ(WaitForNotice(300), MSG_NULL);
        TW_HANDLE hImage = nullptr;
        EXPECT_EQ(call(&m_source, DG_IMAGE, DAT_IMAGENATIVEXFER, MSG_GET, &hImage), TWRC_FAILURE);
        // The handle began as null, and a failed request must leave it so; otherwise the program
        // might take it for a picture.
        EXPECT_EQ(hImage, nullptr);
        ASSERT_NE(ScanDialog(), nullptr);
        EXPECT_TRUE(ScanDialog()->isVisible());
        // Our words first; SANE's own English, when it has any, on a line of its own.
        const QStringList lines = Status().split(QLatin1Char('\n'));
        EXPECT_EQ(lines.front(), QString::fromUtf8(c.pszExpected)) << Status().toStdString();
        // Only the message with the colon is followed by SANE's detail. The prefix of that line is
        // 4 characters long, so a size above 4 means that some text follows it.
        if (lines.front().startsWith(QStringLiteral("読み取りに失敗しました:"))) {
            ASSERT_EQ(lines.size(), 2) << Status().toStdString();
            EXPECT_TRUE(lines.back().startsWith(QStringLiteral("詳細: "))) << Status().toStdString();
            EXPECT_GT(lines.back().size(), 4);
        }
        EXPECT_FALSE(ScanDialog()->findChild<QWidget*>("scanProgress")->isVisible());
        CloseSource();
    }
}

// A large picture, stopped at once: "キャンセル" stops the scan and the dialog
// stays; disabling during a scan stops it too, returning when the reader has ended.
TEST_F(DsmTest, CancellingAScan)
{
    // 100 mm at 600 dpi are about 2362 pixels, so the picture holds some 5.6 million bytes and is
    // still being read when the next steps come.
    writeTestConf({{"resolution", "600.0"}, {"br_x", "100.0"}, {"br_y", "100.0"}});
    OpenSource();
    ASSERT_EQ(Enable(true), TWRC_SUCCESS);
    ClickScan();
    EXPECT_TRUE(ScanDialog()->findChild<QWidget*>("scanProgress")->isVisible());
    EXPECT_FALSE(ScanDialog()->findChild<QPushButton*>("scanButton")->isEnabled());
    // The same button asks for closing when the dialog is idle; during a scan it stops the scan
    // instead.
    ScanDialog()->findChild<QPushButton*>("cancelButton")->click();
    WaitUntilIdle();
    EXPECT_EQ(Status(), QStringLiteral("読み取りを取り消しました。"));
    EXPECT_EQ(WaitForNotice(200), MSG_NULL) << "neither a picture nor a request to close";
    ASSERT_NE(ScanDialog(), nullptr);

    // Starting again also shows that a cancelled scan leaves the device usable.
    ClickScan();
    TW_USERINTERFACE ui{};
    // No wait comes before this, so the request meets a running scan and has to end it before the
    // dialog can go.
    EXPECT_EQ(call(&m_source, DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, &ui), TWRC_SUCCESS);
    EXPECT_EQ(ScanDialog(), nullptr);
    // Closed step by step, because CloseSource would disable the source a second time, which
    // fails.
    EXPECT_EQ(call(nullptr, DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, &m_source), TWRC_SUCCESS);
    m_source = TW_IDENTITY{};
    EXPECT_EQ(CloseDsm(), TWRC_SUCCESS);
}

// Without the dialog the scan starts at once; a failure then asks to close.
TEST_F(DsmTest, ScanWithoutTheDialog)
{
    writeTestConf({{"test-picture", "\"Solid white\""}});
    OpenSource();
    ASSERT_EQ(Enable(false), TWRC_SUCCESS);
    EXPECT_EQ(ScanDialog(), nullptr);
    // No click was needed: enabling without the dialog has already started the scan.
    ASSERT_EQ(WaitForNotice(), MSG_XFERREADY);
    CDib dib;
    TakePicture(dib);
    EXPECT_EQ(dib.GetBitCount(), 8);
    CloseSource();

    // A new configuration needs a new opening, hence the CloseSource before and the OpenSource
    // after it.
    writeTestConf({{"read-status-code", "\"SANE_STATUS_NO_DOCS\""}});
    OpenSource();
    ASSERT_EQ(Enable(false), TWRC_SUCCESS);
    // There is no dialog to show the failure or to try again from, so the program is asked to
    // close. The source still counts as enabled until the program disables it, as CloseSource does
    // next.
    EXPECT_EQ(WaitForNotice(), MSG_CLOSEDSREQ);
    CloseSource();
}

// Calls out of order fail and change nothing.
TEST_F(DsmTest, CallsOutOfOrderFail)
{
    TW_IDENTITY identity{};
    EXPECT_EQ(call(nullptr, DG_CONTROL, DAT_IDENTITY, MSG_GETDEFAULT, &identity), TWRC_FAILURE) << "before OPENDSM";
    OpenSource();
    EXPECT_EQ(OpenDsm(), TWRC_FAILURE) << "twice";
    EXPECT_EQ(CloseDsm(), TWRC_FAILURE) << "a source is open";
    TW_IDENTITY second{};
    EXPECT_EQ(call(nullptr, DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, &second), TWRC_FAILURE) << "one source at a time";
    EXPECT_EQ(SetXferMech(1, sizeof(TW_ONEVALUE)), TWRC_FAILURE) << "memory transfers";
    // One byte short of a full TW_ONEVALUE, so the source has to check the block's size before it
    // reads the value.
    EXPECT_EQ(SetXferMech(TWSX_NATIVE, sizeof(TW_ONEVALUE) - 1), TWRC_FAILURE) << "short container";
    // Any capability other than ICAP_XFERMECH is refused; this one comes without a container.
    TW_CAPABILITY other{0x0101, TWON_ONEVALUE, nullptr};
    EXPECT_EQ(call(&m_source, DG_CONTROL, DAT_CAPABILITY, MSG_SET, &other), TWRC_FAILURE);

    VLM_MSG msg{};
    // TWMessage starts with a value that is no notice, so the MSG_NULL below shows that the source
    // sets it even when it isn't enabled.
    TW_EVENT event{&msg, 0x1234};
    EXPECT_EQ(call(&m_source, DG_CONTROL, DAT_EVENT, MSG_PROCESSEVENT, &event), TWRC_NOTDSEVENT) << "not enabled";
    EXPECT_EQ(event.TWMessage, MSG_NULL);
    TW_USERINTERFACE ui{};
    EXPECT_EQ(call(&m_source, DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, &ui), TWRC_FAILURE) << "not enabled";
    // Stays null through the refused requests, the one before enabling and the one after it.
    TW_HANDLE hImage = nullptr;
    EXPECT_EQ(call(&m_source, DG_IMAGE, DAT_IMAGENATIVEXFER, MSG_GET, &hImage), TWRC_FAILURE);

    // From here the source is enabled, and other requests are out of turn: enabling again, closing
    // without disabling, and fetching a picture before a scan.
    ASSERT_EQ(Enable(true), TWRC_SUCCESS);
    EXPECT_EQ(Enable(true), TWRC_FAILURE) << "already enabled";
    EXPECT_EQ(call(nullptr, DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, &m_source), TWRC_FAILURE) << "enabled";
    EXPECT_EQ(call(&m_source, DG_IMAGE, DAT_IMAGENATIVEXFER, MSG_GET, &hImage), TWRC_FAILURE) << "nothing scanned";
    // An identity whose id wasn't given out. The request would be valid for m_source, so the id
    // alone makes it fail.
    TW_IDENTITY stranger{};
    stranger.Id = 999;
    EXPECT_EQ(call(&stranger, DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, &ui), TWRC_FAILURE) << "not our source";
    EXPECT_EQ(call(&m_source, DG_CONTROL, DAT_IDENTITY, 0x0999, &identity), TWRC_FAILURE) << "unknown message";
    // Its own checks expect each step to succeed, which shows that the refused calls left the
    // manager and the source as they were.
    CloseSource();
}

}  // namespace
