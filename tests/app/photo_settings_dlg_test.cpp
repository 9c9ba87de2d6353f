/*
 * Checks the photo settings dialog by itself and then inside a started application. The first test
 * puts settings into the dialog and calls ShowFields without running it. The others write an INI
 * file, start the application, which loads it, and answer a dialog through a callback that clicks
 * as a user would. They then compare the places where the settings live: the bytes of the file,
 * the document's PhotoOptions and the application's own copy. The file has to be written before
 * the start, or the defaults would be loaded.
 */
#include "app/photo_settings_dlg.h"
#include "app/ui_language.h"

#include "app/app_fakes.h"
#include "app/ini_files.h"
#include "app/settings_dlg.h"
#include "resources/command_ids.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QRadioButton>

namespace {

// checkedPolicies asks only about the policies listed here, so a new one has to be added or its
// radio button goes unnoticed.
constexpr MetadataPolicy kPolicies[] = {MetadataPolicy::KeepAll, MetadataPolicy::StripGps, MetadataPolicy::StripAll};

// The one choice that is on; none when the dialog shows none.
std::vector<MetadataPolicy> checkedPolicies(const CPhotoSettingsDlg& dlg)
{
    // Collects every button that is on instead of returning the first, so that none or two at once
    // fail the comparison with a single policy.
    std::vector<MetadataPolicy> checked;
    for (MetadataPolicy nPolicy : kPolicies)
        if (dlg.GetPolicyRadio(nPolicy)->isChecked())
            checked.push_back(nPolicy);
    return checked;
}

}  // namespace

TEST(PhotoSettingsDlg, ShowsTheSettingsItIsGiven)
{
    struct Case {
        const char* pszName;
        int nAutoRotate, nStripMetadata, nStripGps;
        MetadataPolicy nShown;
    };
    // The three numbers are the auto-rotate, StripMetadata and StripGps flags. With both strip
    // flags on, the dialog shows StripAll, because StripMetadata outranks StripGps.
    const Case cases[] = {
        {"defaults", 1, 0, 0, MetadataPolicy::KeepAll},
        {"GPS", 0, 0, 1, MetadataPolicy::StripGps},
        {"all", 1, 1, 0, MetadataPolicy::StripAll},
        {"all over GPS", 0, 1, 1, MetadataPolicy::StripAll},
    };
    CPhotoSettingsDlg dlg;
    EXPECT_EQ(dlg.windowTitle(), "写真の設定");
    EXPECT_EQ(dlg.GetAutoRotateCheck()->text(), "EXIF の向きに合わせて画像を回転する(&R)");
    EXPECT_EQ(dlg.GetPolicyRadio(MetadataPolicy::KeepAll)->text(), "すべて残す(&K)");
    EXPECT_EQ(dlg.GetPolicyRadio(MetadataPolicy::StripGps)->text(), "位置情報 (GPS) だけ削除する(&G)");
    EXPECT_EQ(dlg.GetPolicyRadio(MetadataPolicy::StripAll)->text(), "EXIF と XMP をすべて削除する(&A)");
    // The same dialog shown again: each state replaces the last.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszName);
        dlg.m_settings = {c.nAutoRotate, c.nStripMetadata, c.nStripGps};
        dlg.ShowFields();
        EXPECT_EQ(dlg.GetAutoRotateCheck()->isChecked(), c.nAutoRotate != 0);
        EXPECT_EQ(checkedPolicies(dlg), std::vector<MetadataPolicy>{c.nShown});
    }
}

namespace {

class PhotoSettingsCommandTest : public FakeFrameAppTest {
protected:
    // Each answer below ends with a click on OK or Cancel, which closes the dialog that the
    // command opened.
    void RunPhotoSettings(const std::function<void(CPhotoSettingsDlg*)>& answer)
    {
        RunDialog<CPhotoSettingsDlg>(ID_TOOL_PHOTO_SETTINGS, QStringLiteral("写真の設定"), answer);
    }
};

}  // namespace

TEST_F(PhotoSettingsCommandTest, StartUpHandsTheStoredSettingsToTheDocumentBeforeTheCommandLineOpens)
{
    const QString strPicture = m_strDir + "/a.jpg";
    ASSERT_TRUE(WriteFileBytes(strPicture, "x"));
    // Both values differ from the defaults, which are rotation on and everything kept, so a
    // document that was never given the settings cannot pass.
    ASSERT_TRUE(WriteFileBytes(m_strIni, "[Settings]\nAutoRotate=0\nStripGps=1\n"));
    CTestApp app;
    ASSERT_TRUE(app.InitInstance({strPicture}));
    // Files from the command line may still be opening when InitInstance returns, so the document
    // is looked at only after this wait.
    ASSERT_TRUE(app.WaitForCommandLine());
    const PhotoOptions stored{false, MetadataPolicy::StripGps};
    // One element for the one file opened, recorded at that moment. Settings handed over later
    // would satisfy the next check but not this one.
    EXPECT_EQ(app.Doc()->m_photoOptionsAtOpen, std::vector<PhotoOptions>{stored});
    EXPECT_EQ(app.Doc()->GetPhotoOptions(), stored);
}

TEST_F(PhotoSettingsCommandTest, OkWritesOurKeysOnlyAndTheDocumentTakesThem)
{
    // The comment line, the CRLF endings, the Quality key and the other section are not ours and
    // have to survive byte for byte.
    const QByteArray original = "; mine\r\n[Settings]\r\nQuality=70\r\nStripGps=1\r\n[Tool]\r\nItems=0\r\n";
    ASSERT_TRUE(WriteFileBytes(m_strIni, original));
    // A failed ASSERT inside Start leaves only Start; this wrapper ends the test as well.
    ASSERT_NO_FATAL_FAILURE(Start());
    ASSERT_EQ(m_app.Doc()->GetPhotoOptions(), (PhotoOptions{true, MetadataPolicy::StripGps}));

    RunPhotoSettings([](CPhotoSettingsDlg* pDlg) {
        EXPECT_TRUE(pDlg->GetAutoRotateCheck()->isChecked());
        EXPECT_TRUE(pDlg->GetPolicyRadio(MetadataPolicy::StripGps)->isChecked());
        EXPECT_EQ(pDlg->GetLanguageCombo()->currentIndex(), UI_LANGUAGE_SYSTEM);
        pDlg->GetAutoRotateCheck()->click();
        pDlg->GetPolicyRadio(MetadataPolicy::StripAll)->click();
        pDlg->GetLanguageCombo()->setCurrentIndex(UI_LANGUAGE_ENGLISH);
        pDlg->GetOkButton()->click();
    });
    EXPECT_EQ(m_app.Doc()->GetPhotoOptions(), (PhotoOptions{false, MetadataPolicy::StripAll}));
    // The missing keys are added at the end of [Settings], before [Tool], with the file's own
    // CRLF. StripGps stays 1 because choosing StripAll leaves that flag as it was. UiLanguage=2 is
    // the index of English in the combo box.
    EXPECT_EQ(ReadFileBytes(m_strIni),
              "; mine\r\n[Settings]\r\nQuality=70\r\nStripGps=1\r\nAutoRotate=0\r\nStripMetadata=1\r\n"
              "UiLanguage=2\r\n[Tool]\r\nItems=0\r\n");
    // The windows keep their language until the next start.
    EXPECT_EQ(InstalledUiLanguage(), EUiLanguage::Japanese);

    // Back to keeping everything, from the state just stored.
    RunPhotoSettings([](CPhotoSettingsDlg* pDlg) {
        EXPECT_FALSE(pDlg->GetAutoRotateCheck()->isChecked());
        EXPECT_EQ(checkedPolicies(*pDlg), std::vector<MetadataPolicy>{MetadataPolicy::StripAll});
        EXPECT_EQ(pDlg->GetLanguageCombo()->currentIndex(), UI_LANGUAGE_ENGLISH);
        pDlg->GetPolicyRadio(MetadataPolicy::KeepAll)->click();
        pDlg->GetOkButton()->click();
    });
    EXPECT_EQ(m_app.Doc()->GetPhotoOptions(), (PhotoOptions{false, MetadataPolicy::KeepAll}));
    CProfileSection profile("Settings");
    CPhotoSettings stored;
    stored.Load(profile);
    EXPECT_EQ(stored.ToPhotoOptions(), (PhotoOptions{false, MetadataPolicy::KeepAll}));
    // KeepAll has to clear this flag too. It was still 1 from the original file, and with
    // StripMetadata off it would have selected StripGps.
    EXPECT_EQ(stored.m_bStripGps, 0);
    EXPECT_EQ(stored.m_nUiLanguage, UI_LANGUAGE_ENGLISH);
}

TEST_F(PhotoSettingsCommandTest, CancelAfterChangingEverythingChangesNothing)
{
    const QByteArray original = "[Settings]\nStripMetadata=1\n";
    ASSERT_TRUE(WriteFileBytes(m_strIni, original));
    ASSERT_NO_FATAL_FAILURE(Start());
    const PhotoOptions before = m_app.Doc()->GetPhotoOptions();
    ASSERT_EQ(before, (PhotoOptions{true, MetadataPolicy::StripAll}));
    RunPhotoSettings([](CPhotoSettingsDlg* pDlg) {
        pDlg->GetAutoRotateCheck()->click();
        pDlg->GetPolicyRadio(MetadataPolicy::KeepAll)->click();
        pDlg->GetCancelButton()->click();
    });
    EXPECT_EQ(ReadFileBytes(m_strIni), original);
    EXPECT_EQ(m_app.Doc()->GetPhotoOptions(), before);
    // The application's own copy is checked besides the file and the document, since the clicks
    // must not reach it before OK.
    EXPECT_EQ(m_app.GetPhotoSettings().m_bStripMetadata, 1);
}

// The settings dialog writes its own keys one by one: ours stay, and what the
// document was given stays too.
TEST_F(PhotoSettingsCommandTest, TheSettingsDialogsOkKeepsOurKeys)
{
    ASSERT_TRUE(WriteFileBytes(m_strIni, "[Settings]\nAutoRotate=0\nStripMetadata=1\nStripGps=1\n"));
    ASSERT_NO_FATAL_FAILURE(Start());
    RunDialog<CSettingsDlg>(ID_TOOL_SETTINGS, QStringLiteral("設定"),
                            [](CSettingsDlg* pDlg) { pDlg->Item<QPushButton>(1)->click(); });
    const QByteArray ini = ReadFileBytes(m_strIni);
    // Quality is not in the file written above, so finding it proves that OK stored something.
    // Otherwise the checks for our keys would also pass if nothing had been written.
    EXPECT_TRUE(ini.contains("Quality=85")) << ini.constData();  // the settings dialog did write
    for (const char* pszKey : {"AutoRotate=0\n", "StripMetadata=1\n", "StripGps=1\n"})
        EXPECT_TRUE(ini.contains(pszKey)) << pszKey;
    // Both strip flags are on in the file, which makes StripAll.
    EXPECT_EQ(m_app.Doc()->GetPhotoOptions(), (PhotoOptions{false, MetadataPolicy::StripAll}));
}
