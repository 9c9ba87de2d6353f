// The English catalogue over the Japanese tables: every table's text and every
// dialog of ours has its English, the templates' dialogs fit it, and the
// Japanese texts and sizes stay the program's own.
#include "app/about_dlg.h"
#include "app/clear_history_dlg.h"
#include "app/help_window.h"
#include "app/image_info_dlg.h"
#include "app/photo_settings_dlg.h"
#include "app/program_options.h"
#include "app/settings_dlg.h"
#include "app/template_dialog.h"
#include "app/tool_edit_dlg.h"
#include "app/tool_list_dlg.h"
#include "document/vellumine_doc.h"
#include "resources/accessible_table.h"
#include "resources/command_ids.h"
#include "resources/command_table.h"
#include "resources/dialog_table.h"
#include "resources/menu_table.h"
#include "resources/string_table.h"
#include "resources/toolbar_table.h"
#include "resources/translation.h"

#include "app/app_fakes.h"
#include "app/english_ui.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QTextStream>

#include <functional>
#include <memory>

namespace {

TEST(Translation, EveryTextOfTheTablesHasItsEnglish)
{
    // The guard sets the language for its own scope, so the lookups below give the catalogue's
    // texts.
    CUiLanguageGuard english(EUiLanguage::English);
    QStringList missing;
    // A lookup without an English text gives the Japanese one back, so Japanese characters left in
    // the result mean a gap. The misses are collected, so one run names them all. A table text
    // with no Japanese in it, such as Info, passes without an entry.
    auto check = [&](const QString& strWhere, const QString& strText) {
        if (HasJapanese(strText))
            missing << strWhere + QStringLiteral(": ") + strText;
    };
    for (const unsigned nId : StringIds())
        check(QStringLiteral("string %1").arg(nId), LoadStringId(nId));
    for (const UINT nId : CommandIds())
        check(QStringLiteral("command %1").arg(nId), CommandMenuText(nId));
    for (const UINT nMenu : {IDR_MENU_MAINFRAME, IDR_MENU_CONTEXT, IDR_MENU_FOLDERS, IDR_MENU_FILE_TAB})
        for (const MenuRow& row : LoadMenuResource(nMenu))
            check(QStringLiteral("menu %1").arg(nMenu), MenuRowText(nMenu, row));
    for (const UINT nBar : {IDR_TOOLBAR_MAINFRAME, IDR_TOOLBAR_EXTRA})
        for (const UINT nId : LoadToolBarResource(nBar))
            check(QStringLiteral("toolbar %1 tool tip %2").arg(nBar).arg(nId), CommandToolTip(nId));
    for (int i = 0; i < ACC_ITEM_COUNT; ++i) {
        check(QStringLiteral("accessible %1 name").arg(i), AccessibleName(EAccessibleItem(i)));
        check(QStringLiteral("accessible %1 description").arg(i), AccessibleDescription(EAccessibleItem(i)));
    }
    for (const DlgTemplate& dlg : DialogTemplates()) {
        // The texts of a template sit in its controls, so the dialog is built and its widgets are
        // searched.
        const CTemplateDialog shown(dlg.nID, nullptr);
        for (const QString& strText : JapaneseTexts(&shown))
            missing << QStringLiteral("dialog %1 %2").arg(dlg.nID).arg(strText);
    }
    EXPECT_TRUE(missing.isEmpty()) << "no English in translations/vellmn_en.ts for:\n"
                                   << missing.join(QLatin1Char('\n')).toStdString();
}

// The texts keep what the lookups give, spaces, tabs and line breaks included.
TEST(Translation, LookupsGiveTheCataloguesTextsWholeAndTheTablesJapaneseWithout)
{
    // The lookup is kept as a function because the loop runs it three times, each under a
    // different language setting.
    struct Case {
        std::function<QString()> lookup;
        const char* pszJapanese;
        const char* pszEnglish;
    };
    const Case cases[] = {
        {[] { return LoadStringId(IDS_SOURCE_SIZE); }, "元画像 ", "Original "},
        {[] { return LoadStringId(ID_FILE_OPEN); }, "既存のファイルを開く\n開く (Ctrl+O)", "Open an existing file\nOpen (Ctrl+O)"},
        {[] { return LoadStringId(ID_FILE_MRU_FIRST + 3); }, "指定のファイルを開く", "Open this file"},
        {[] { return LoadStringId(IDS_PANE_INFO); }, "Info", "Info"},
        {[] { return CommandMenuText(ID_FILE_OPEN); }, "開く(&O)...\tCtrl+O", "&Open...\tCtrl+O"},
        {[] { return MenuRowText(IDR_MENU_MAINFRAME, LoadMenuResource(IDR_MENU_MAINFRAME)[0]); }, "ファイル(&F)", "&File"},
        {[] { return AccessibleName(ACC_SCORE_PANE); }, "スコア", "Score"},
        {[] { return CTemplateDialog(IDD_TOOL_LIST, nullptr).windowTitle(); }, "ツール登録", "Register Tools"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszJapanese);
        // No guard is set yet, so this shows that Japanese is what the tests start with.
        EXPECT_EQ(c.lookup(), QString::fromUtf8(c.pszJapanese));
        {
            // The inner block restores the language at its end, before the Japanese guard below is
            // set up.
            CUiLanguageGuard english(EUiLanguage::English);
            EXPECT_EQ(c.lookup(), QString::fromUtf8(c.pszEnglish));
        }
        CUiLanguageGuard japanese(EUiLanguage::Japanese);
        EXPECT_EQ(c.lookup(), QString::fromUtf8(c.pszJapanese));
    }
}

// Every text of the templates, far longer than any translation of ours.
class CLongTranslator : public QTranslator {
public:
    // The base class calls itself empty when no catalogue file is loaded, but this translator
    // makes its texts in code.
    bool isEmpty() const override { return false; }
    QString translate(const char* pszContext, const char* pszSource, const char*, int) const override
    {
        // A null string says that this translator has no text, so Qt goes on to the next one and
        // other contexts keep theirs.
        if (qstrcmp(pszContext, kDialogContext) != 0)
            return QString();
        // One W for each byte of the source. In UTF-8 the two characters of 開く take three bytes
        // each, so it becomes six W after the prefix, while OK gives two. The & adds a shortcut
        // mark, as real texts have.
        return QStringLiteral("&Wide ") + QString(qstrlen(pszSource), QLatin1Char('W'));
    }
};

TEST(Translation, TemplateControlsGrowForLongerTextsAndJapaneseKeepsTheTemplatesSizes)
{
    for (const DlgTemplate& dlg : DialogTemplates()) {
        SCOPED_TRACE(dlg.nID);
        const CTemplateDialog japanese(dlg.nID, nullptr);
        // Template sizes are in dialog units, which depend on the font, so they are turned into
        // pixels with the dialog's own font.
        const CDialogUnits units(japanese.font());
        EXPECT_EQ(japanese.size(), QSize(units.X(dlg.cx), units.Y(dlg.cy)));
        // Direct children only, since a combo box has widgets of its own inside. They are expected
        // in the same order in both dialogs, so entry i stands for the same control in each.
        const QList<QWidget*> japaneseItems = japanese.findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
        for (const bool bLong : {false, true}) {
            SCOPED_TRACE(bLong ? "long texts" : "English");
            CUiLanguageGuard guard(EUiLanguage::English);
            CLongTranslator longTexts;
            // Qt asks the translator installed last first, so the long texts win over the English
            // catalogue.
            if (bLong)
                QCoreApplication::installTranslator(&longTexts);
            // The dialog takes its texts while it is built, so the translator can go right after;
            // removing one that was not installed does nothing.
            const CTemplateDialog shown(dlg.nID, nullptr);
            QCoreApplication::removeTranslator(&longTexts);
            // Only widths may grow. Heights and positions stay those of the Japanese dialog.
            EXPECT_GE(shown.width(), japanese.width());
            EXPECT_EQ(shown.height(), japanese.height());
            const QList<QWidget*> items = shown.findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
            ASSERT_EQ(items.size(), japaneseItems.size());
            for (qsizetype i = 0; i < items.size(); ++i) {
                EXPECT_EQ(items[i]->pos(), japaneseItems[i]->pos()) << i;
                EXPECT_GE(items[i]->width(), japaneseItems[i]->width()) << i;
                EXPECT_EQ(items[i]->height(), japaneseItems[i]->height()) << i;
            }
            const QStringList clipped = ClippedTexts(&shown);
            EXPECT_TRUE(clipped.isEmpty()) << clipped.join(QLatin1Char('\n')).toStdString();
            // The long texts may run over their neighbours, so only the English dialogs go on to
            // the overlap check.
            if (bLong)
                continue;
            // Our English runs into no other control; boxes and lines hold or cross others.
            auto holdsOthers = [](const QWidget* pWidget) {
                return qobject_cast<const QGroupBox*>(pWidget) || pWidget->height() <= 2;
            };
            for (qsizetype i = 0; i < items.size(); ++i) {
                for (qsizetype k = i + 1; k < items.size(); ++k) {
                    if (holdsOthers(items[i]) || holdsOthers(items[k]))
                        continue;
                    EXPECT_FALSE(items[i]->geometry().intersects(items[k]->geometry()))
                        << DescribeWidget(items[i]).toStdString() << " and " << DescribeWidget(items[k]).toStdString();
                }
            }
        }
    }
}

TEST_F(AppTest, OurOwnDialogsAreEnglishAndFitTheirTexts)
{
    CUiLanguageGuard english(EUiLanguage::English);
    ImageEntry entry;
    entry.m_strName = QStringLiteral("photo.jpg");
    entry.m_params = {85, 2, 2, 1, 1};
    // Functions, not ready dialogs: each is built in the loop, when the English guard is set, and
    // goes away before the next.
    const std::pair<const char*, std::function<std::unique_ptr<QWidget>()>> dialogs[] = {
        {"settings", [] { return std::make_unique<CSettingsDlg>(); }},
        {"tool edit", [] { return std::make_unique<CToolEditDlg>(); }},
        {"tool list", [] { return std::make_unique<CToolListDlg>(); }},
        {"image info", [&] { return std::make_unique<CImageInfoDlg>(entry); }},
        {"photo settings", [] {
             auto pDlg = std::make_unique<CPhotoSettingsDlg>();
             pDlg->ShowFields();
             return pDlg;
         }},
        {"clear history", [] { return std::make_unique<CClearHistoryDlg>(); }},
        {"about", [] { return std::make_unique<CAboutDlg>(); }},
        {"help", [] { return std::make_unique<CHelpWindow>(); }},
    };
    for (const auto& [pszName, make] : dialogs) {
        SCOPED_TRACE(pszName);
        const std::unique_ptr<QWidget> pDlg = make();
        // Shown and sized before the check, so clipped texts are measured against the laid-out
        // dialog.
        pDlg->show();
        pDlg->adjustSize();
        const QStringList japanese = JapaneseTexts(pDlg.get());
        EXPECT_TRUE(japanese.isEmpty()) << japanese.join(QLatin1Char('\n')).toStdString();
        const QStringList clipped = ClippedTexts(pDlg.get());
        EXPECT_TRUE(clipped.isEmpty()) << clipped.join(QLatin1Char('\n')).toStdString();
    }
}

TEST(Translation, HelpAndOptionErrorsFollowTheLanguage)
{
    // Joins both outputs, so a check need not know whether a text went to the normal or the error
    // stream.
    const auto run = [](const QStringList& arguments) {
        QString strOut;
        QString strErr;
        QTextStream out(&strOut);
        QTextStream err(&strErr);
        RunProgramOption(ParseCommandLine(arguments), out, err);
        // A QTextStream can hold text back, so both are flushed before the strings are read.
        out.flush();
        err.flush();
        return strOut + strErr;
    };
    EXPECT_TRUE(run({"--help"}).startsWith("使い方: vellmn [オプション] [ファイル...]\n"));
    CUiLanguageGuard english(EUiLanguage::English);
    for (const char* pszOption : {"--help", "--nonsense"}) {
        const QString strText = run({QString::fromLatin1(pszOption)});
        // The unknown option has to print the usage too. It is searched for anywhere, since an
        // error text may come before it.
        EXPECT_TRUE(strText.contains("Usage: vellmn [options] [file...]\n       vellmn --check [file...]\n"))
            << strText.toStdString();
        EXPECT_FALSE(HasJapanese(strText)) << strText.toStdString();
    }
    // The batch's errors, and a run's lines and total with a picture done and a file failed.
    const QTemporaryDir dir;
    QImage picture(16, 16, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    ASSERT_TRUE(picture.save(dir.filePath(QStringLiteral("a.bmp"))));
    // The name says JPEG but the content does not, so this file makes the batch fail on one entry.
    QFile broken(dir.filePath(QStringLiteral("b.jpg")));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly) && broken.write("not a picture") > 0);
    broken.close();
    // The first three name no picture and give option errors; the last two work on the files,
    // first a.bmp alone and then both.
    const QStringList batches[] = {
        {"--batch", "--nonsense"},
        {"--batch", "--quality", "0"},
        {"--batch", "--max-size", "1MB", "--min-ssim", "0.9"},
        {"--batch", dir.filePath("a.bmp")},
        {"--batch", dir.filePath("a.bmp"), dir.filePath("b.jpg"), "--output", dir.filePath("out"), "--scores"},
    };
    for (const QStringList& arguments : batches) {
        const QString strText = run(arguments);
        // An empty output would pass the check for Japanese, so it is ruled out first.
        EXPECT_FALSE(strText.isEmpty()) << arguments.join(u' ').toStdString();
        EXPECT_FALSE(HasJapanese(strText)) << strText.toStdString();
    }
    // The picture was written although b.jpg in the same run failed, and the batch made the folder
    // out itself.
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("out/a_web.jpg"))));
}

}  // namespace
