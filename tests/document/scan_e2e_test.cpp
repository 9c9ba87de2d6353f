// The scan commands from end to end: the document's command, the acquisition,
// our scanner manager and SANE's "test" backend, configured from a folder of
// the test's own. The user's part in the scanner's dialogs is played from
// inside the command's own loop.
#include "doc_fakes.h"

#include "image/dib.h"
#include "platform/main_window.h"
#include "resources/command_ids.h"
#include "support/sane_test_backend.h"
#include "support/test_support.h"

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>
#include <QTimer>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Filled by SetUpTestSuite before the first test; the SANE configuration files and the settings
// file are all found under it.
QString g_strRoot;

// A 20 mm square at 25 dpi: 19 x 19 pixels, quick under the sanitizers.
void writeDevice(const char* pszOptions)
{
    // Truncating makes each call a complete device description, so the options of one test do not
    // linger into the next.
    QFile file(g_strRoot + "/sane/test.conf");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // 20 mm is 20 / 25.4 inch, which at 25 dpi gives 19.7 and so 19 whole pixels. The caller's
    // options follow these lines.
    file.write("resolution 25.0\nbr_x 20.0\nbr_y 20.0\n");
    file.write(pszOptions);
}

// OnCommand returns only after the scanner's dialog has closed, so a test first arms WhenShown
// with what the user does and then issues the command. Values the played part captures by
// reference may be read once OnCommand is back.
class ScanCommandTest : public ::testing::Test {
protected:
    // The folder has to be known before WriteBackends can place its list in it.
    static void SetUpTestSuite()
    {
        g_strRoot = PrepareSaneTestBackend();
        WriteBackends("test\n");
    }

    // SANE's dll backend loads the backends named in this file; an empty list leaves it no device
    // to offer.
    static void WriteBackends(const char* pszList)
    {
        QFile backends(g_strRoot + "/sane/dll.conf");
        ASSERT_TRUE(backends.open(QIODevice::WriteOnly | QIODevice::Truncate));
        backends.write(pszList);
    }

    void SetUp() override
    {
        // The window is really shown and registered as the main one, because the scanner's dialog
        // is expected to take it as its parent.
        m_window.resize(200, 100);
        m_window.show();
        VlmSetMainWindow(&m_window);
        m_doc.SetFrame(&m_frame);
    }

    void TearDown() override
    {
        // The timer stops first, so a part that was never played cannot run later. Jobs then
        // finish while the frame is still attached, and only after that are the pointers to the
        // frame and window withdrawn.
        m_poll.stop();
        EXPECT_TRUE(WaitForJobs(m_doc));
        m_doc.SetFrame(nullptr);
        VlmSetMainWindow(nullptr);
        EXPECT_EQ(VisibleWindow("vlmScanDialog"), nullptr);
    }

    void WhenShown(const char* pszName, std::function<void(QWidget*)> play)
    {
        ::WhenShown(m_poll, pszName, std::move(play));
    }

    // Presses "スキャン" in the scanner's dialog.
    static void Scan(QWidget* pDialog)
    {
        auto* pScan = pDialog->findChild<QPushButton*>("scanButton");
        ASSERT_NE(pScan, nullptr);
        EXPECT_EQ(pScan->text(), QStringLiteral("スキャン"));
        pScan->click();
    }

    // Runs the toolkit's events until the dialog's status line says strPart.
    static void WaitForStatus(QWidget* pDialog, const QString& strPart)
    {
        auto* pStatus = pDialog->findChild<QLabel*>("statusLabel");
        QElapsedTimer timer;
        timer.start();
        // The scan reports through events, so they have to be run here, inside the dialog's own
        // loop. After 20 seconds the wait gives up, and the check below fails with the last text
        // shown.
        while (!pStatus->text().contains(strPart) && timer.elapsed() < 20000)
            QApplication::processEvents(QEventLoop::AllEvents, 10);
        EXPECT_TRUE(pStatus->text().contains(strPart)) << pStatus->text().toStdString();
    }

    QWidget m_window;
    CFakeFrame m_frame;
    // Declared after the window and the frame, so it is destroyed before them.
    CTestDoc m_doc;
    QTimer m_poll;
};

// The pixel at (x, y) counted from the top, as 0xRRGGBB.
uint32_t pixelAt(const CDib& image, int x, int y)
{
    // The bytes lie as blue, green, red: 00 00 FF in memory becomes 0xFF0000. This holds for
    // 24-bit pictures only.
    const uint8_t* p = image.GetPixelAddress(x, y);
    return uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
}

TEST_F(ScanCommandTest, ChoosingTheScannerListsTheDevicesAndRemembersTheChoice)
{
    writeDevice("");
    QStringList names;
    QString strTitle;
    WhenShown("vlmSelectDialog", [&](QWidget* pDialog) {
        strTitle = pDialog->windowTitle();
        auto* pList = pDialog->findChild<QTreeWidget*>("deviceList");
        for (int i = 0; i < pList->topLevelItemCount(); ++i)
            names << pList->topLevelItem(i)->text(2);
        // The second row is taken, so that a stored "test:1" proves the choice was kept and not
        // merely the first device found.
        pList->setCurrentItem(pList->topLevelItem(1));
        pDialog->findChild<QDialogButtonBox*>("buttonBox")->button(QDialogButtonBox::Ok)->click();
    });
    ASSERT_TRUE(m_doc.OnCommand(ID_FILE_TWAIN_SELECT));
    EXPECT_EQ(strTitle, QStringLiteral("スキャナの選択"));
    EXPECT_EQ(names, QStringList({"test:0", "test:1"}));
    EXPECT_EQ(QSettings(g_strRoot + "/config/vellumine/vlmscan.ini", QSettings::IniFormat).value("Device"), "test:1");
    // Choosing a device scans nothing: no record appears and the next scan will still be number 1.
    EXPECT_EQ(m_doc.GetEntryCount(), 0);
    EXPECT_EQ(m_doc.GetTwainCount(), 1);
    // Unlike a scan, the choice shows only the wait cursor and does not disable the main window
    // through the frame.
    EXPECT_EQ(m_frame.m_strWindowLog, "wait /wait");
}

TEST_F(ScanCommandTest, GrayAndColourScansBecomeNumberedRecords)
{
    // A solid white picture has one known value for every pixel, so the whole image can be
    // compared.
    writeDevice("mode Gray\ntest-picture \"Solid white\"\n");
    QWidget* pParent = nullptr;
    WhenShown("vlmScanDialog", [&](QWidget* pDialog) {
        pParent = pDialog->parentWidget();
        EXPECT_EQ(m_frame.m_strWindowLog, "wait disable") << "the main window takes no input meanwhile";
        Scan(pDialog);
    });
    m_doc.OnCommand(ID_FILE_TWAIN_ACQUIRE);
    EXPECT_EQ(pParent, &m_window);
    // The frame must be enabled before it is activated, and the wait cursor ends last.
    EXPECT_EQ(m_frame.m_strWindowLog, "wait disable enable activate /wait");
    ASSERT_EQ(m_doc.GetEntryCount(), 1);
    const ImageEntry* pGray = m_doc.GetEntry(0);
    EXPECT_EQ(pGray->m_strName, "TWAIN1");
    EXPECT_EQ(pGray->m_bModified, 1);
    const CDib& gray = *pGray->m_pSrcImage;
    // A gray scan is stored with 24 bits as well, its three channels equal.
    ASSERT_EQ(gray.GetBitCount(), 24);
    ASSERT_EQ(gray.GetWidth(), 19);
    ASSERT_EQ(gray.GetHeight(), 19);
    for (int y = 0; y < 19; ++y)
        for (int x = 0; x < 19; ++x)
            ASSERT_EQ(pixelAt(gray, x, y), 0xFFFFFFu) << x << "," << y;
    // The size is that of a BMP file: 14 and 40 bytes of headers, then 19 rows. A row's 19 * 3 =
    // 57 bytes are padded to a multiple of four, 60, which makes 1194 in all.
    EXPECT_EQ(pGray->m_nFileSize, 14u + 40u + 19u * 60u);

    // Colour chosen in the dialog; the test picture has red bars above green ones.
    writeDevice("mode Gray\ntest-picture \"Color pattern\"\n");
    WhenShown("vlmScanDialog", [&](QWidget* pDialog) {
        auto* pMode = pDialog->findChild<QComboBox*>("modeCombo");
        ASSERT_NE(pMode, nullptr);
        // findText gives -1 for a missing item, and setting that index would merely clear the
        // selection; hence the check.
        const int nColour = pMode->findText(QStringLiteral("カラー"));
        ASSERT_GE(nColour, 0);
        pMode->setCurrentIndex(nColour);
        Scan(pDialog);
    });
    m_doc.OnCommand(ID_FILE_TWAIN_ACQUIRE);
    ASSERT_EQ(m_doc.GetEntryCount(), 2);
    EXPECT_EQ(m_doc.GetCurrentEntry()->m_strName, "TWAIN2");
    // The counter holds the number the next scan will get, so it reads 3 after TWAIN1 and TWAIN2.
    EXPECT_EQ(m_doc.GetTwainCount(), 3);
    const CDib& colour = *m_doc.GetCurrentEntry()->m_pSrcImage;
    EXPECT_EQ(pixelAt(colour, 1, 6), 0xFF0000u);
    EXPECT_EQ(pixelAt(colour, 1, 16), 0x00FF00u);
    // Column 0 lies outside the coloured bars, so its gray shows that the picture is not shifted
    // sideways.
    EXPECT_EQ(pixelAt(colour, 0, 6), 0x555555u);

    // Compressed like any picture.
    ASSERT_TRUE(WaitForJobs(m_doc));
    EXPECT_NE(m_doc.GetCurrentEntry()->m_pOutImage, nullptr);
    EXPECT_GT(m_doc.GetCurrentEntry()->m_nCompressedSize, 0u);
}

TEST_F(ScanCommandTest, CancelOrADeviceFailureAddsNothing)
{
    // All cases run on one document, so a record or a number used up by one would also show in
    // those after it.
    const struct {
        const char* pszName;
        const char* pszDevice;
        std::function<void(QWidget*)> play;
    } cases[] = {
        {"cancelled", "",
         [](QWidget* pDialog) { pDialog->findChild<QPushButton*>("cancelButton")->click(); }},
        {"closed", "", [](QWidget* pDialog) { pDialog->close(); }},
        {"device fails while reading", "read-status-code \"SANE_STATUS_IO_ERROR\"\n",
         [](QWidget* pDialog) {
             Scan(pDialog);
             // A failed read leaves the dialog open with the error in its status line, and the
             // user still has to cancel it.
             WaitForStatus(pDialog, QStringLiteral("失敗"));
             pDialog->findChild<QPushButton*>("cancelButton")->click();
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszName);
        writeDevice(c.pszDevice);
        m_frame.m_strWindowLog.clear();
        WhenShown("vlmScanDialog", c.play);
        m_doc.OnCommand(ID_FILE_TWAIN_ACQUIRE);
        EXPECT_EQ(m_doc.GetEntryCount(), 0);
        EXPECT_EQ(m_doc.GetTwainCount(), 1);
        // However the dialog ends, the main window must be enabled and activated again.
        EXPECT_EQ(m_frame.m_strWindowLog, "wait disable enable activate /wait");
        EXPECT_EQ(VisibleWindow("vlmScanDialog"), nullptr);
    }
}

TEST_F(ScanCommandTest, ScanningWithoutAScannerSaysSo)
{
    WriteBackends("");
    // The manager keeps the list it found: the choice's refresh finds none.
    WhenShown("vlmSelectDialog", [](QWidget* pDialog) {
        pDialog->findChild<QPushButton*>("refreshButton")->click();
        static_cast<QDialog*>(pDialog)->reject();
    });
    m_doc.OnCommand(ID_FILE_TWAIN_SELECT);
    QString strText;
    WhenShown("vlmNoScannerBox", [&](QWidget* pBox) {
        strText = static_cast<QMessageBox*>(pBox)->text();
        static_cast<QMessageBox*>(pBox)->button(QMessageBox::Ok)->click();
    });
    // Drops what the choice command logged, leaving only the acquisition's calls to compare.
    m_frame.m_strWindowLog.clear();
    m_doc.OnCommand(ID_FILE_TWAIN_ACQUIRE);
    // The folder is shared by the whole suite, so the backend is listed again before the results
    // are checked.
    WriteBackends("test\n");
    EXPECT_EQ(strText, QStringLiteral("スキャナが見つかりません。"));
    EXPECT_EQ(m_doc.GetEntryCount(), 0);
    EXPECT_EQ(m_doc.GetTwainCount(), 1);
    // The message box goes through the same disable and enable sequence as a real scan.
    EXPECT_EQ(m_frame.m_strWindowLog, "wait disable enable activate /wait");
}

}  // namespace
