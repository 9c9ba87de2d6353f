/*
 * Drives the settings dialog through its numbered controls, first alone and then as the command of
 * a running application. Alone, a test sets the dialog's members, lets OnInitDialog carry them
 * into the controls, clicks and types, and looks at the members, messages and focus that result.
 * The command tests write an ini file before Start, answer the dialog through RunSettings, and
 * then check the file, the open document and the plug-in host. The order matters in both: members
 * or file first, then opening.
 */
#include "app/settings_dlg.h"

#include "app/app_fakes.h"
#include "app/ini_files.h"
#include "app/up_down_ctrl.h"
#include "resources/command_ids.h"
#include "sources/susie_host.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <functional>

namespace {

// The messages are compared by their whole text, so a change of wording in the dialog has to be
// made here too.
const QString kRangeMessage = QStringLiteral("1 から 100 までの整数を入力してください。");
const QString kIntMessage = QStringLiteral("整数を入力してください。");
const QString kUIntMessage = QStringLiteral("正の整数を入力してください。");

// The dialog shown and active, so that focus can be seen.
class SettingsDlgTest : public ::testing::Test {
protected:
    // Members must be set before this call, since OnInitDialog fills the controls from them. The
    // ASSERT leaves only this function, so callers wrap it in ASSERT_NO_FATAL_FAILURE to stop as
    // well.
    void Open()
    {
        m_dlg.OnInitDialog();
        m_dlg.show();
        m_dlg.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&m_dlg));
    }
    bool Enabled(int nID) const { return m_dlg.GetDlgItem(nID)->isEnabled(); }
    // 1014, 1016, 1015, 1017 and then 1019, 1018.
    std::vector<bool> PluginAndClipboardStates() const
    {
        std::vector<bool> states;
        for (int nID : {1014, 1016, 1015, 1017, 1019, 1018})
            states.push_back(Enabled(nID));
        return states;
    }
    // Goes through the common button base, so it serves check boxes and push buttons alike. Like a
    // user's click, it does nothing on a disabled button.
    void Click(int nID) { m_dlg.Item<QAbstractButton>(nID)->click(); }
    // Replaces the text directly, without key events, so it also works on a field that is
    // disabled.
    void Type(int nID, const QString& strText) { m_dlg.Item<QLineEdit>(nID)->setText(strText); }

    CSettingsDlg m_dlg;
};

}  // namespace

TEST_F(SettingsDlgTest, EnablingFollowsThePluginAndClipboardBoxes)
{
    m_dlg.m_bUseSusiePlugin = 0;
    m_dlg.m_bClearClipboard = 1;
    ASSERT_NO_FATAL_FAILURE(Open());
    EXPECT_EQ(PluginAndClipboardStates(), (std::vector<bool>{false, false, false, false, true, true}));
    for (int nID : {1011, 1012, 1039, 1043, 1044, 1041, 1013, 1020, 1, 2})
        EXPECT_TRUE(Enabled(nID)) << nID;

    Click(1013);  // plug-ins on: the own folder counts while Susie's is not used
    EXPECT_EQ(PluginAndClipboardStates(), (std::vector<bool>{true, true, true, true, true, true}));
    // With Susie's own folder in use, the path field and its companions 1016 and 1017 go grey, and
    // only the box 1014 itself stays enabled.
    Click(1014);
    EXPECT_EQ(PluginAndClipboardStates(), (std::vector<bool>{true, false, false, false, true, true}));
    Click(1014);
    Type(1019, "100");
    Click(1020);  // no question at exit: its size goes grey but is still read
    EXPECT_EQ(PluginAndClipboardStates(), (std::vector<bool>{true, true, true, true, false, false}));
    // The members are already up to date although OK was not pressed: a click on the box reads the
    // controls into them.
    EXPECT_EQ(m_dlg.m_bClearClipboard, 0);
    EXPECT_EQ(m_dlg.m_nClearClipboardSize, 100u);
}

TEST_F(SettingsDlgTest, WrongNumbersAreReportedInReadingOrderAndKeepTheDialogOpen)
{
    struct Case {
        const char* pszName;
        const char* pszQuality;
        const char* pszSize;
        QString strMessage;  // empty: accepted
        int nFocus;
    };
    // 4294967381 is 2^32 + 85, so a conversion that wrapped at 32 bits would take it for the valid
    // quality 85. 4294967295 is the largest unsigned 32-bit value and must pass. The accepted row
    // has to stay last, because accepting closes the dialog and a later row expects it visible.
    const Case cases[] = {
        {"quality 0", "0", "4096", kRangeMessage, 1011},
        {"quality 101", "101", "4096", kRangeMessage, 1011},
        {"a letter", "8a", "4096", kIntMessage, 1011},
        {"empty quality", "", "4096", kIntMessage, 1011},
        {"beyond 32 bits", "4294967381", "4096", kIntMessage, 1011},
        {"size -1", "85", "-1", kUIntMessage, 1019},
        {"size is read before the quality", "0", "x", kUIntMessage, 1019},
        {"blanks and a sign", " +42\t", " 4294967295 ", QString(), 0},
    };
    // The size field is enabled only while this box is on, and a disabled field could not take the
    // focus the size rows expect.
    m_dlg.m_bClearClipboard = 1;
    ASSERT_NO_FATAL_FAILURE(Open());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszName);
        Type(1011, QString::fromUtf8(c.pszQuality));
        Type(1019, QString::fromUtf8(c.pszSize));
        // Puts the focus on OK first, so that finding it in the wrong field afterwards shows that
        // the dialog moved it there.
        m_dlg.Item<QPushButton>(1)->setFocus();
        CMessageRecorder messages;
        Click(1);
        if (c.strMessage.isEmpty()) {
            EXPECT_TRUE(messages.Texts().empty());
            EXPECT_EQ(m_dlg.result(), QDialog::Accepted);
            EXPECT_EQ(m_dlg.m_params.quality, 42);
            EXPECT_EQ(m_dlg.m_nClearClipboardSize, 4294967295u);
            continue;
        }
        EXPECT_EQ(messages.Texts(), std::vector<QString>{c.strMessage});
        EXPECT_EQ(QApplication::focusWidget(), m_dlg.GetDlgItem(c.nFocus));
        EXPECT_TRUE(m_dlg.isVisible());
    }
}

TEST_F(SettingsDlgTest, ABadQualityStopsTheEnablingUntilItIsMended)
{
    m_dlg.m_bUseSusiePlugin = 0;
    ASSERT_NO_FATAL_FAILURE(Open());
    const std::vector<bool> before = PluginAndClipboardStates();
    Type(1011, "abc");
    {
        CMessageRecorder messages;
        // The box itself does turn on, but reading the controls fails at the quality, so the
        // enabling is not brought up to date.
        Click(1013);
        EXPECT_EQ(messages.Texts(), std::vector<QString>{kIntMessage});
    }
    EXPECT_EQ(PluginAndClipboardStates(), before);
    Type(1011, "50");
    Click(1020);  // any of the three boxes reads again
    // 1013 has been checked since the failed click; the click on 1020 merely triggers the reading
    // that now succeeds and enables 1014.
    EXPECT_TRUE(Enabled(1014));
}

TEST_F(SettingsDlgTest, SamplingListSelectsTheDefaultsPairOrNothing)
{
    // Without a matching row nothing is selected, and OK must then leave the pair 3, 3 as it is
    // instead of storing one from the table.
    m_dlg.m_params = {85, 3, 3, 0, 0};  // a pair the table lacks
    ASSERT_NO_FATAL_FAILURE(Open());
    auto* pCombo = m_dlg.Item<QComboBox>(1039);
    ASSERT_EQ(pCombo->count(), 10);
    EXPECT_EQ(pCombo->itemText(3), "4:1:1 (2x2)");
    EXPECT_EQ(pCombo->currentIndex(), -1);
    Click(1);
    EXPECT_EQ(m_dlg.result(), QDialog::Accepted);
    EXPECT_EQ(m_dlg.m_params, (JpegParams{85, 3, 3, 0, 0}));

    // A second dialog, never shown: filling the controls and pressing OK do not depend on it being
    // visible.
    CSettingsDlg other;
    other.m_params = {70, 2, 2, 1, 1};
    other.OnInitDialog();
    EXPECT_EQ(other.Item<QComboBox>(1039)->currentIndex(), 3);
    EXPECT_TRUE(other.IsDlgButtonChecked(1043));
    EXPECT_TRUE(other.IsDlgButtonChecked(1044));
    other.Item<QComboBox>(1039)->setCurrentIndex(1);
    other.Item<QPushButton>(1)->click();
    // Row 3 stood for the pair 2, 2; choosing row 1 changes it to 2, 1 and leaves the other
    // parameters alone.
    EXPECT_EQ(other.m_params, (JpegParams{70, 2, 1, 1, 1}));
}

TEST_F(SettingsDlgTest, ArrowsStepTheQualityWithinItsRange)
{
    m_dlg.m_params.quality = 99;
    ASSERT_NO_FATAL_FAILURE(Open());
    auto* pSpin = m_dlg.Item<CUpDownCtrl>(1012);
    ASSERT_NE(pSpin, nullptr);
    pSpin->GetUpButton()->click();
    EXPECT_EQ(m_dlg.GetDlgItemText(1011), "100");
    pSpin->GetUpButton()->click();
    EXPECT_EQ(m_dlg.GetDlgItemText(1011), "100");
    // The key goes to the edit field, not to the arrows, so the field has to pass it on to them.
    QTest::keyClick(m_dlg.GetDlgItem(1011), Qt::Key_Down);
    EXPECT_EQ(m_dlg.GetDlgItemText(1011), "99");
    // 0 is already below the range. A step down from there must land on the lower limit 1, not on
    // -1.
    Type(1011, "0");
    pSpin->GetDownButton()->click();
    EXPECT_EQ(m_dlg.GetDlgItemText(1011), "1");
}

TEST_F(SettingsDlgTest, BrowseStartsAtThePluginFolderAndCancelKeepsIt)
{
    const QString strStart = MakeTempDir();
    const QString strOther = MakeTempDir();
    // A folder past the 259 bytes a store of fixed buffers would cut.
    QString strLong = strOther;
    // Each round adds 16 bytes, a slash and five characters of three bytes in UTF-8, so the path
    // grows past the limit while every single folder name stays short.
    while (strLong.toUtf8().size() < 270)
        strLong += QStringLiteral("/プラグイン");
    ASSERT_TRUE(QDir().mkpath(strLong));

    m_dlg.m_bUseSusiePlugin = 1;
    m_dlg.m_strSPIPath = strStart;
    ASSERT_NO_FATAL_FAILURE(Open());
    // The answer is registered before the click, because the click returns only after the chooser
    // has closed. bSeen then proves that a chooser came up; without it, a button that did nothing
    // would go unnoticed.
    const auto browse = [this](const std::function<void(QFileDialog*)>& answer) {
        bool bSeen = false;
        OnNextModal([&](QWidget* pModal) {
            auto* pChooser = qobject_cast<QFileDialog*>(pModal);
            ASSERT_NE(pChooser, nullptr);
            bSeen = true;
            EXPECT_EQ(pChooser->windowTitle(), "プラグインのあるフォルダを指定してください");
            EXPECT_EQ(pChooser->fileMode(), QFileDialog::Directory);
            answer(pChooser);
        });
        Click(1017);
        EXPECT_TRUE(bSeen);
    };
    browse([&](QFileDialog* pChooser) {
        // Canonical paths are compared, since the chooser may name the same folder differently
        // when a link lies on the way.
        EXPECT_EQ(QDir(pChooser->directory()).canonicalPath(), QDir(strStart).canonicalPath());
        pChooser->reject();
    });
    EXPECT_EQ(m_dlg.GetDlgItemText(1015), strStart);
    browse([&](QFileDialog* pChooser) {
        pChooser->setDirectory(strLong);
        // QFileDialog makes accept protected while QDialog has it public. The call is virtual, so
        // the chooser's own version still runs.
        static_cast<QDialog*>(pChooser)->accept();
    });
    EXPECT_EQ(QDir(m_dlg.GetDlgItemText(1015)).canonicalPath(), QDir(strLong).canonicalPath());
    browse([&](QFileDialog* pChooser) {
        pChooser->setDirectory(strOther);
        static_cast<QDialog*>(pChooser)->accept();
    });
    EXPECT_EQ(m_dlg.GetDlgItemText(1015), strOther);
}

namespace {

class SettingsCommandTest : public FakeFrameAppTest {
protected:
    // Sends the settings command and passes the open dialog to answer, which has to close it with
    // OK (1) or Cancel (2).
    void RunSettings(const std::function<void(CSettingsDlg*)>& answer)
    {
        RunDialog<CSettingsDlg>(ID_TOOL_SETTINGS, QStringLiteral("設定"), answer);
    }
};

// Touches fields, list and boxes but closes nothing, so the caller decides what becomes of the
// changes.
void setEverything(CSettingsDlg* pDlg)
{
    pDlg->Item<QLineEdit>(1011)->setText("42");
    pDlg->Item<QComboBox>(1039)->setCurrentIndex(0);
    for (int nID : {1043, 1044, 1041, 1013, 1014, 1020})
        pDlg->Item<QAbstractButton>(nID)->click();
    pDlg->Item<QLineEdit>(1015)->setText("/elsewhere");
    pDlg->Item<QLineEdit>(1019)->setText("7");
}

}  // namespace

TEST_F(SettingsCommandTest, OkStoresTheWholeSectionInOrderAndNewPicturesTakeTheDefaults)
{
    // Only three of the keys, and not in the order the program uses for new ones, to show that
    // existing lines keep their place and the others are added behind them.
    WriteFileBytes(m_strIni, "[Settings]\r\nGrayscale=1\r\nDownSampling=3,1\r\nQuality=70\r\n");
    ASSERT_NO_FATAL_FAILURE(Start());
    ASSERT_EQ(m_app.Doc()->AddEntry(MakeEntry("open")), 1);
    ImageEntry* pOpen = m_app.Doc()->GetCurrentEntry();

    RunSettings([](CSettingsDlg* pDlg) {
        pDlg->Item<QLineEdit>(1011)->setText("42");
        pDlg->Item<QAbstractButton>(1041)->click();
        pDlg->Item<QAbstractButton>(1020)->click();  // off, with its size still written
        pDlg->Item<QLineEdit>(1019)->setText("64");
        pDlg->Item<QPushButton>(1)->click();
    });
    // One entry for the one OK; the cancelled dialog further down leaves this list empty.
    EXPECT_EQ(m_pWnd->m_sampling, (std::vector<std::pair<bool, bool>>{{true, true}}));
    const QByteArray ini = ReadFileBytes(m_strIni);
    const qsizetype nSection = ini.indexOf("[Settings]");
    ASSERT_GE(nSection, 0);
    QByteArrayList keys;
    // Starts behind the section's header and stops at the next one. Trimming removes the carriage
    // return that splitting at the line feed leaves.
    for (const QByteArray& line : ini.mid(nSection).split('\n').mid(1)) {
        if (line.trimmed().startsWith('['))
            break;
        if (!line.trimmed().isEmpty())
            keys << line.trimmed();
    }
    EXPECT_EQ(keys, (QByteArrayList{"Grayscale=1", "DownSampling=3,1", "Quality=42", "Progressive=0",
                                    "EnableDownSampling=1", "UseSusiePlugin=1", "UseSusiePath=0", "SPIPath=",
                                    "ClearClipboard=0", "ClearClipboardSize=64", "OptimizeCoding=1"}));

    // The picture open keeps its parameters; the next one starts with the new defaults.
    EXPECT_EQ(pOpen->m_params, (JpegParams{70, 3, 1, 0, 1}));
    ASSERT_EQ(m_app.Doc()->AddEntry(MakeEntry("next")), 1);
    EXPECT_EQ(m_app.Doc()->GetCurrentEntry()->m_params, (JpegParams{42, 3, 1, 0, 1}));
    WaitForJobs(*m_app.Doc());
}

TEST_F(SettingsCommandTest, CancelAfterChangingEverythingChangesNothing)
{
    // The comment, the quotes and the line ends would hardly survive a rewrite, so comparing the
    // bytes shows that Cancel does not write the file.
    const QByteArray original = "; mine\r\n[Settings]\r\nQuality=70\r\nSPIPath=\"/x\"\r\n";
    WriteFileBytes(m_strIni, original);
    ASSERT_NO_FATAL_FAILURE(Start());
    // The address is kept to show that Cancel leaves the same host in place rather than loading
    // the plug-ins anew.
    const CSusieHost* pHost = m_app.GetSusieHost();
    const CAppSettings before = m_app.GetSettings();
    RunSettings([](CSettingsDlg* pDlg) {
        setEverything(pDlg);
        pDlg->Item<QPushButton>(2)->click();
    });
    EXPECT_EQ(ReadFileBytes(m_strIni), original);
    EXPECT_EQ(m_app.GetSusieHost(), pHost);
    EXPECT_EQ(m_app.GetDefaultParams(), before.m_defaultParams);
    EXPECT_EQ(m_app.GetSettings().m_strSPIPath, "/x");
    EXPECT_TRUE(m_pWnd->m_sampling.empty());
}

TEST_F(SettingsCommandTest, OkWithoutAChangeStillReloadsThePlugins)
{
    const QString strFolder = m_strDir + "/spi";
    ASSERT_TRUE(QDir().mkpath(strFolder));
    WriteFileBytes(m_strIni, ("[Settings]\nUseSusiePlugin=1\nSPIPath=" + strFolder + "\n").toUtf8());
    const QString strPng = m_strDir + "/p.png";
    QImage png(5, 4, QImage::Format_RGB32);
    png.fill(Qt::red);
    ASSERT_TRUE(png.save(strPng));
    ASSERT_NO_FATAL_FAILURE(Start());
    CDib dib;
    ASSERT_NE(m_app.GetSusieHost(), nullptr);
    // The plug-in folder is still empty, so nothing can decode the picture. This failure gives the
    // success after the reload its meaning.
    EXPECT_FALSE(m_app.GetSusieHost()->LoadImage(&dib, strPng));

    // A plug-in put into the folder meanwhile is found once the dialog is confirmed.
    ASSERT_TRUE(QFile::copy(QCoreApplication::applicationDirPath() + "/vlmpng.spi", strFolder + "/vlmpng.spi"));
    RunSettings([](CSettingsDlg* pDlg) { pDlg->Item<QPushButton>(1)->click(); });
    // The host is fetched again instead of kept in a variable, because confirming the dialog may
    // replace it.
    ASSERT_NE(m_app.GetSusieHost(), nullptr);
    EXPECT_TRUE(m_app.GetSusieHost()->LoadImage(&dib, strPng));

    // Plug-ins off: no host at all.
    RunSettings([](CSettingsDlg* pDlg) {
        pDlg->Item<QAbstractButton>(1013)->click();
        pDlg->Item<QPushButton>(1)->click();
    });
    EXPECT_EQ(m_app.GetSusieHost(), nullptr);
}

TEST_F(SettingsDlgTest, TabWalksTopToBottomAndMnemonicsReachTheirControls)
{
    // Both boxes are on so that the controls depending on them are enabled; Tab passes over
    // disabled ones and the walk would come out shorter.
    m_dlg.m_bUseSusiePlugin = 1;
    m_dlg.m_bClearClipboard = 1;
    ASSERT_NO_FATAL_FAILURE(Open());
    m_dlg.GetDlgItem(1011)->setFocus();
    std::vector<int> walk;
    for (int i = 0; i < 13; ++i) {
        // Notes who has the focus before each Tab. A 0 stays in the list when the focus is on none
        // of the expected controls, so a stray stop shows up in the comparison.
        walk.push_back(m_dlg.GetDlgItem(1011) == QApplication::focusWidget() ? 1011 : 0);
        for (int nID : {1039, 1043, 1044, 1041, 1013, 1014, 1015, 1017, 1020, 1019, 1, 2})
            if (m_dlg.GetDlgItem(nID) == QApplication::focusWidget())
                walk.back() = nID;
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
    EXPECT_EQ(walk, (std::vector<int>{1011, 1039, 1043, 1044, 1041, 1013, 1014, 1015, 1017, 1020, 1019, 1, 2}));

    const struct {
        Qt::Key key;
        int nID;
    } mnemonics[] = {{Qt::Key_Q, 1011}, {Qt::Key_D, 1039}, {Qt::Key_F, 1015}, {Qt::Key_P, 1043}};
    for (const auto& m : mnemonics) {
        // Sent to the dialog itself, not to the focused control, as the shortcut must work
        // wherever the focus is.
        QTest::keyClick(&m_dlg, m.key, Qt::AltModifier);
        EXPECT_EQ(QApplication::focusWidget(), m_dlg.GetDlgItem(m.nID)) << m.nID;
    }
}
