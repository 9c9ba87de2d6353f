// One language per window: the language comes from the setting or the
// locale; whatever the rest of the system's locale says, the program's
// numbers, dates and Qt's own texts follow it, and every file dialog it opens
// is Qt's own, showing sizes and dates in that language too.
#include "app/file_dialog_delegate.h"
#include "app/folder_browser.h"
#include "app/open_dialog.h"
#include "app/tool_edit_dlg.h"
#include "app/ui_language.h"

#include "app/app_fakes.h"
#include "app/english_ui.h"
#include "app/ini_files.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QHeaderView>
#include <QScopeGuard>
#include <QTest>
#include <QTranslator>
#include <QTreeView>

#include <functional>
#include <map>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>

namespace {

constexpr int kWait = 10000;  // ms; only ever a limit for what must happen

// The setting and an environment lookup are passed in, so no case touches the real process
// environment. A forced setting is answered without regard to the locale; with UI_LANGUAGE_SYSTEM
// the variables decide, and Japanese is the answer when they name nothing the program has.
TEST(UiLanguage, SettingWinsThenTheLocaleAsGettextReadsItAndJapaneseForTheRest)
{
    using Env = std::map<std::string, std::string>;
    constexpr EUiLanguage ja = EUiLanguage::Japanese;
    constexpr EUiLanguage en = EUiLanguage::English;
    struct Case {
        const char* pszName;
        int nSetting;
        Env env;
        EUiLanguage eExpected;
    };
    // Two cases pin how LANGUAGE is read. In "de:en_GB:ja" the first entry is passed over, en_GB
    // counts as English and ja is not reached. With LANG=C.UTF-8 the list is ignored altogether,
    // so LANGUAGE=en still ends in Japanese.
    const Case cases[] = {
        {"nothing set", UI_LANGUAGE_SYSTEM, {}, ja},
        {"C", UI_LANGUAGE_SYSTEM, {{"LANG", "C"}}, ja},
        {"C.UTF-8 with LANGUAGE", UI_LANGUAGE_SYSTEM, {{"LANG", "C.UTF-8"}, {"LANGUAGE", "en"}}, ja},
        {"Japanese", UI_LANGUAGE_SYSTEM, {{"LANG", "ja_JP.UTF-8"}}, ja},
        {"English", UI_LANGUAGE_SYSTEM, {{"LANG", "en_US.UTF-8"}}, en},
        {"British English", UI_LANGUAGE_SYSTEM, {{"LANG", "en_GB"}}, en},
        {"a language we lack", UI_LANGUAGE_SYSTEM, {{"LANG", "de_DE.UTF-8"}}, ja},
        {"not English, just starting with e", UI_LANGUAGE_SYSTEM, {{"LANG", "eo.UTF-8"}}, ja},
        {"LC_MESSAGES over LANG", UI_LANGUAGE_SYSTEM, {{"LANG", "ja_JP.UTF-8"}, {"LC_MESSAGES", "en_US.UTF-8"}}, en},
        {"LC_ALL over LC_MESSAGES", UI_LANGUAGE_SYSTEM, {{"LC_ALL", "ja_JP.UTF-8"}, {"LC_MESSAGES", "en_US.UTF-8"}}, ja},
        {"LANGUAGE over the locale", UI_LANGUAGE_SYSTEM, {{"LANG", "en_US.UTF-8"}, {"LANGUAGE", "ja"}}, ja},
        {"LANGUAGE skips what we lack", UI_LANGUAGE_SYSTEM, {{"LANG", "de_DE.UTF-8"}, {"LANGUAGE", "de:en_GB:ja"}}, en},
        {"forced Japanese", UI_LANGUAGE_JAPANESE, {{"LANG", "en_US.UTF-8"}}, ja},
        {"forced English", UI_LANGUAGE_ENGLISH, {{"LANG", "C"}}, en},
    };
    for (const Case& c : cases) {
        // A variable that a case leaves out comes back as a null QByteArray, which is how an unset
        // variable looks to ChooseUiLanguage.
        const auto getEnv = [&](const char* pszName) {
            const auto it = c.env.find(pszName);
            return it == c.env.end() ? QByteArray() : QByteArray(it->second.c_str());
        };
        EXPECT_EQ(ChooseUiLanguage(c.nSetting, getEnv), c.eExpected) << c.pszName;
    }
}

// The photo settings' choice is read at the next start, from the INI file.
TEST_F(AppTest, LanguageSettingIsReadFromTheIniFile)
{
    ASSERT_TRUE(WriteFileBytes(m_strIni, "[Settings]\r\nUiLanguage=2\r\n"));
    // The overload without arguments takes the setting from the file at the time of the call, so
    // the value rewritten below is seen in the same process: 2 is English, 1 Japanese.
    EXPECT_EQ(ChooseUiLanguage(), EUiLanguage::English);
    ASSERT_TRUE(WriteFileBytes(m_strIni, "[Settings]\r\nUiLanguage=1\r\n"));
    EXPECT_EQ(ChooseUiLanguage(), EUiLanguage::Japanese);
}

TEST(UiLanguage, EnglishHasQtsOwnTextsAndAnEnglishLocale)
{
    CUiLanguageGuard english(EUiLanguage::English);
    EXPECT_EQ(InstalledUiLanguage(), EUiLanguage::English);
    EXPECT_EQ(QLocale().language(), QLocale::English);
    // QCoreApplication::translate returns the source text when no installed translator knows it,
    // so this fails if Qt's Japanese texts are still active.
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), "Cancel");
    EXPECT_TRUE(CVellumineApp::HelpPagePath().endsWith("/vellmn_en.htm"));
}

TEST(UiLanguage, IsJapaneseWhateverTheSystemsLocale)
{
    CUiLanguageGuard japanese(EUiLanguage::Japanese);
    // A default-constructed QLocale takes the program's default locale, so it has to be made after
    // the language is installed.
    const QLocale locale;
    EXPECT_EQ(locale.language(), QLocale::Japanese);
    EXPECT_EQ(locale.territory(), QLocale::Japan);
    EXPECT_EQ(locale.toString(QDate(2026, 8, 14), QLocale::ShortFormat), "2026/08/14");
    // 512 is below 1024, so the size stays in whole bytes and shows the unit's Japanese word.
    EXPECT_EQ(locale.formattedDataSize(512), "512 バイト");
    // Qt's own buttons, as the message boxes and file dialogs show them.
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), "キャンセル");
}

// QFile cannot open a folder to set its time.
bool setModified(const QString& strPath, const QDateTime& when)
{
    // Access and modification time, in that order. Both get whole seconds, so any milliseconds in
    // the given time are dropped.
    const timespec times[2] = {{time_t(when.toSecsSinceEpoch()), 0}, {time_t(when.toSecsSinceEpoch()), 0}};
    return utimensat(AT_FDCWD, QFile::encodeName(strPath).constData(), times, 0) == 0;
}

// The first row named strName under the tree view's root.
QModelIndex rowNamed(const QTreeView& tree, const QString& strName, int nColumn)
{
    // Rows are matched by the text of column 0, and the index returned is for nColumn of that row.
    // No match, or a folder not loaded yet, gives an invalid index, which lets callers poll until
    // the row appears.
    const QAbstractItemModel* pModel = tree.model();
    for (int i = 0; i < pModel->rowCount(tree.rootIndex()); ++i)
        if (pModel->index(i, 0, tree.rootIndex()).data().toString() == strName)
            return pModel->index(i, nColumn, tree.rootIndex());
    return QModelIndex();
}

TEST_F(AppTest, EveryFileDialogIsQtsOwnWithJapaneseSizesAndDates)
{
    CUiLanguageGuard japanese(EUiLanguage::Japanese);
    // Local time, which is also what the dialogs show, so the expected text does not depend on the
    // machine's time zone.
    const QDateTime modified(QDate(2026, 8, 14), QTime(15, 30));
    ASSERT_TRUE(QDir(m_strDir).mkdir("sub"));
    ASSERT_TRUE(WriteFileBytes(m_strDir + "/a.jpg", QByteArray(700, 'x')));
    // Executable, so the tool chooser's first filter lists it too.
    QFile::setPermissions(m_strDir + "/a.jpg", QFile::permissions(m_strDir + "/a.jpg") | QFile::ExeOwner);
    // The times are set last, because writing a.jpg, or making anything inside sub, would move
    // them to the present.
    for (const char* pszName : {"/sub", "/a.jpg"})
        ASSERT_TRUE(setModified(m_strDir + pszName, modified)) << pszName;
    const QString strDate = "2026/08/14 15:30";
    const QString strSize = "700 バイト";

    // A font large enough that no date fits the column's first width.
    const QFont oldFont = QApplication::font();
    QFont bigFont = oldFont;
    bigFont.setPointSizeF(oldFont.pointSizeF() * 2);
    QApplication::setFont(bigFont);
    // Runs on every way out, a failed ASSERT included, so the doubled font does not leak into
    // later tests.
    const auto restoreFont = qScopeGuard([&] { QApplication::setFont(oldFont); });
    CTestApp app;
    app.InitInstance({});
    struct Case {
        const char* pszName;
        std::function<void()> open;
        // False for the folder chooser, which lists folders alone; a.jpg has no row there to
        // check.
        bool bFilesListed;
    };
    const Case cases[] = {
        {"open", [&] { int nFilter = 0; ShowOpenFileDialog(nullptr, m_strDir, {"すべて (*)"}, nFilter); }, true},
        {"save", [&] { app.ChooseSavePath("photo", m_strDir); }, true},
        {"folder", [&] { QString strPath = m_strDir; CFolderBrowser::Browse(strPath, nullptr, "t"); }, false},
        {"tool", [&] { ChooseToolCommand(nullptr, m_strDir + "/a.jpg"); }, true},
    };
    for (const Case& c : cases) {
        bool bSeen = false;
        // Registered before c.open(), which does not return until its dialog closes. The checks
        // therefore run while the dialog is up, inside the call being tested.
        OnNextModal([&](QWidget* pModal) {
            auto* pDlg = qobject_cast<QFileDialog*>(pModal);
            // A failed ASSERT leaves this lambda early, and a dialog left open would keep c.open()
            // from returning. The cast goes through pModal because pDlg is null when the dialog is
            // of another kind.
            const auto close = qScopeGuard([pModal] { static_cast<QDialog*>(pModal)->reject(); });
            ASSERT_NE(pDlg, nullptr) << c.pszName;
            bSeen = true;
            EXPECT_TRUE(pDlg->testOption(QFileDialog::DontUseNativeDialog)) << c.pszName;
            // The name Qt gives the detail view of its own dialog. Its columns are name 0, size 1,
            // type 2 and date 3.
            auto* pTree = pDlg->findChild<QTreeView*>("treeView");
            ASSERT_NE(pTree, nullptr) << c.pszName;
            auto* pDelegate = qobject_cast<CFileDialogDelegate*>(pTree->itemDelegate());
            ASSERT_NE(pDelegate, nullptr) << c.pszName;
            // Qt's file system model lists the folder in the background, so the rows can be
            // missing when the dialog first shows.
            EXPECT_TRUE(QTest::qWaitFor([&] { return rowNamed(*pTree, "sub", 3).isValid(); }, kWait)) << c.pszName;
            EXPECT_EQ(pDelegate->Text(rowNamed(*pTree, "sub", 3)), strDate) << c.pszName;
            EXPECT_EQ(pDelegate->Text(rowNamed(*pTree, "sub", 2)), "フォルダー") << c.pszName;
            // The date column grows to hold the date.
            EXPECT_TRUE(QTest::qWaitFor(
                [&] { return pTree->header()->sectionSize(3) > pTree->fontMetrics().horizontalAdvance(strDate); },
                kWait))
                << c.pszName << ": " << pTree->header()->sectionSize(3);
            if (!c.bFilesListed)
                return;
            EXPECT_TRUE(QTest::qWaitFor([&] { return rowNamed(*pTree, "a.jpg", 1).isValid(); }, kWait)) << c.pszName;
            EXPECT_EQ(pDelegate->Text(rowNamed(*pTree, "a.jpg", 1)), strSize) << c.pszName;
            EXPECT_EQ(pDelegate->Text(rowNamed(*pTree, "a.jpg", 3)), strDate) << c.pszName;
            EXPECT_EQ(pDelegate->Text(rowNamed(*pTree, "a.jpg", 0)), "a.jpg") << c.pszName;
        });
        c.open();
        // Without this a call that opened no dialog would pass, as none of the checks above would
        // have run.
        EXPECT_TRUE(bSeen) << c.pszName;
    }
}

}  // namespace
