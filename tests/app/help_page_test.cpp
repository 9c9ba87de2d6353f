// The help pages as the program opens them, in Japanese and in English: beside
// the executable, readable, and naming every menu item, toolbar button and key
// the program offers in that language.
#include "app/english_ui.h"
#include "app/vellumine_app.h"
#include "resources/accel_table.h"
#include "resources/command_table.h"
#include "resources/menu_table.h"
#include "resources/toolbar_table.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QHash>
#include <QKeySequence>
#include <QStringDecoder>
#include <QStringList>
#include <QXmlStreamReader>

#include <algorithm>

namespace {

struct PageRow {
    QString strText;  // blanks folded
    QStringList keys;  // the texts of its <kbd> elements
};

// The page is HTML5 written as well-formed XML, so a missing end tag shows up
// as a parse error here instead of as a silently mangled page in a browser.
struct HelpPage {
    QString strError;
    QString strLang;
    QString strCharset;
    QString strText;  // the whole text, blanks folded
    QList<PageRow> rows;  // every table row
    QStringList keys;  // every <kbd> on the page

    bool RowHas(const QString& strLabel, const QString& strKey = QString()) const
    {
        for (const PageRow& row : rows)
            if (row.strText.contains(strLabel) && (strKey.isEmpty() || row.keys.contains(strKey)))
                return true;
        return false;
    }
};

HelpPage readHelpPage(const QString& strPath)
{
    HelpPage page;
    QFile file(strPath);
    if (!file.open(QIODevice::ReadOnly)) {
        page.strError = QStringLiteral("cannot open ") + strPath;
        return page;
    }
    const QByteArray bytes = file.readAll();
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString strSource = decoder.decode(bytes);
    if (decoder.hasError()) {
        page.strError = QStringLiteral("not UTF-8");
        return page;
    }

    QXmlStreamReader xml(strSource);
    QString strText;
    QString strRow;
    QString strKey;
    PageRow row;
    int nRowDepth = 0;
    int nKeyDepth = 0;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            const auto name = xml.name();
            if (name == QLatin1String("html"))
                page.strLang = xml.attributes().value(QLatin1String("lang")).toString();
            else if (name == QLatin1String("meta") && xml.attributes().hasAttribute(QLatin1String("charset")))
                page.strCharset = xml.attributes().value(QLatin1String("charset")).toString();
            else if (name == QLatin1String("tr") && nRowDepth++ == 0)
                row = PageRow();
            else if (name == QLatin1String("kbd") && nKeyDepth++ == 0)
                strKey.clear();
            // Cells and list items end words: "Ctrl+O" in one cell and text in the next stay apart.
            strText += QLatin1Char(' ');
            if (nRowDepth > 0)
                row.strText += QLatin1Char(' ');
        } else if (xml.isEndElement()) {
            const auto name = xml.name();
            if (name == QLatin1String("kbd") && --nKeyDepth == 0) {
                const QString strFolded = strKey.simplified();
                page.keys << strFolded;
                if (nRowDepth > 0)
                    row.keys << strFolded;
            } else if (name == QLatin1String("tr") && --nRowDepth == 0) {
                row.strText = row.strText.simplified();
                page.rows << row;
            }
        } else if (xml.isCharacters()) {
            const QString strChars = xml.text().toString();
            strText += strChars;
            if (nRowDepth > 0)
                row.strText += strChars;
            if (nKeyDepth > 0)
                strKey += strChars;
        }
    }
    if (xml.hasError())
        page.strError = QStringLiteral("line %1: %2").arg(xml.lineNumber()).arg(xml.errorString());
    page.strText = strText.simplified();
    return page;
}

// The page of the installed language.
const HelpPage& helpPage()
{
    static QHash<QString, HelpPage> pages;
    const QString strPath = CVellumineApp::HelpPagePath();
    if (!pages.contains(strPath))
        pages.insert(strPath, readHelpPage(strPath));
    return pages[strPath];
}

constexpr EUiLanguage kLanguages[] = {EUiLanguage::Japanese, EUiLanguage::English};

const char* languageName(EUiLanguage eLanguage)
{
    return eLanguage == EUiLanguage::English ? "English" : "Japanese";
}

// A menu text as the menu shows it: the label with its mnemonic marker gone
// ("&&" stays a literal "&"), and the key shown after the tab.
struct ShownText {
    QString strLabel;
    QString strKey;
};

ShownText shownText(const QString& strMenuText)
{
    const QString strLabel = strMenuText.section(QLatin1Char('\t'), 0, 0);
    QString strShown;
    for (qsizetype i = 0; i < strLabel.size(); ++i) {
        if (strLabel[i] == QLatin1Char('&') && i + 1 < strLabel.size())
            ++i;
        strShown += strLabel[i];
    }
    return {strShown, strMenuText.section(QLatin1Char('\t'), 1)};
}

// Every item of every menu the user can open, keyed by command, and the
// titles of the popups the user sees. The popups at the top of a context-menu
// resource are names the windows look them up by, not titles; "dummy" is
// never shown at all.
struct ShownMenus {
    QList<QPair<UINT, ShownText>> items;
    QStringList titles;
};

ShownMenus shownMenus()
{
    ShownMenus menus;
    for (UINT nMenu : {UINT(IDR_MENU_MAINFRAME), UINT(IDR_MENU_CONTEXT), UINT(IDR_MENU_FOLDERS),
                       UINT(IDR_MENU_FILE_TAB)}) {
        bool bHidden = false;
        for (const MenuRow& row : LoadMenuResource(nMenu)) {
            const QString strText = row.pszText ? MenuRowText(nMenu, row) : CommandMenuText(row.nID);
            if (row.nLevel == 0 && row.type == MENU_POPUP) {
                bHidden = strText == QLatin1String("dummy");
                if (nMenu == IDR_MENU_MAINFRAME)
                    menus.titles << shownText(strText).strLabel;
            } else if (bHidden || strText.isEmpty()) {
                continue;
            } else if (row.type == MENU_POPUP) {
                menus.titles << shownText(strText).strLabel;
            } else if (row.type == MENU_ITEM) {
                menus.items.append({row.nID, shownText(strText)});
            }
        }
    }
    return menus;
}

}  // namespace

TEST(HelpPage, LiesBesideTheProgramAsUtf8HtmlInItsLanguage)
{
    struct Case {
        EUiLanguage eLanguage;
        const char* pszFile;
        const char* pszLang;
        const char* pszWord;  // decoded, not mojibake
    };
    const Case cases[] = {{EUiLanguage::Japanese, "/vellmn.htm", "ja", "保存画質"},
                          {EUiLanguage::English, "/vellmn_en.htm", "en", "chroma subsampling"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszFile);
        const CUiLanguageGuard language(c.eLanguage);
        EXPECT_TRUE(CVellumineApp::HelpPagePath().endsWith(QLatin1String(c.pszFile)));
        ASSERT_TRUE(QFile::exists(CVellumineApp::HelpPagePath())) << CVellumineApp::HelpPagePath().toStdString();
        const HelpPage& page = helpPage();
        ASSERT_TRUE(page.strError.isEmpty()) << page.strError.toStdString();
        EXPECT_EQ(page.strLang, QLatin1String(c.pszLang));
        EXPECT_EQ(page.strCharset.toLower(), QLatin1String("utf-8"));
        EXPECT_TRUE(page.strText.contains(QString::fromUtf8(c.pszWord)));
    }
    // The English page has no Japanese left in it.
    const CUiLanguageGuard english(EUiLanguage::English);
    EXPECT_FALSE(HasJapanese(helpPage().strText));
}

// Each item must sit in a table row of the page, together with its key when
// the menu shows one; the menu bar's and submenus' titles must appear.
TEST(HelpPage, DescribesEveryMenuItemWithItsKey)
{
    for (const EUiLanguage eLanguage : kLanguages) {
        SCOPED_TRACE(languageName(eLanguage));
        const CUiLanguageGuard language(eLanguage);
        const HelpPage& page = helpPage();
        ASSERT_TRUE(page.strError.isEmpty()) << page.strError.toStdString();
        const ShownMenus menus = shownMenus();
        ASSERT_FALSE(menus.items.isEmpty());

        QStringList missing;
        for (const auto& [nID, shown] : menus.items)
            if (!page.RowHas(shown.strLabel, shown.strKey))
                missing << QStringLiteral("%1 %2 [%3]").arg(nID).arg(shown.strLabel, shown.strKey);
        for (const QString& strTitle : menus.titles)
            if (!page.strText.contains(strTitle))
                missing << strTitle;
        EXPECT_TRUE(missing.isEmpty()) << missing.join(QLatin1String("\n")).toStdString();
    }
}

// Keys are written as Qt's portable text ("Ctrl+Shift+Tab", "Shift+Ins"),
// the form the menus show after their tab. A key whose command has a menu
// item must share a table row with that item's label; the others (the tools,
// the focus keys) must at least be shown as keys. The other way round, a row
// naming menu items may show only keys that send one of them.
TEST(HelpPage, DescribesEveryKeyWithItsCommand)
{
    for (const EUiLanguage eLanguage : kLanguages) {
        SCOPED_TRACE(languageName(eLanguage));
        const CUiLanguageGuard language(eLanguage);
        const HelpPage& page = helpPage();
        ASSERT_TRUE(page.strError.isEmpty()) << page.strError.toStdString();
        QHash<UINT, QString> labels;
        for (const auto& [nID, shown] : shownMenus().items)
            labels.insert(nID, shown.strLabel);
        const auto accels = LoadAcceleratorTable(IDR_ACCEL_MAINFRAME);
        ASSERT_FALSE(accels.empty());

        QStringList missing;
        QMultiHash<QString, UINT> keyCommands;
        for (const AccelEntry& entry : accels) {
            const QString strKey =
                QKeySequence(QKeyCombination(entry.modifiers, Qt::Key(entry.nKey))).toString(QKeySequence::PortableText);
            keyCommands.insert(strKey, entry.nCmd);
            const bool bFound = labels.contains(entry.nCmd) ? page.RowHas(labels.value(entry.nCmd), strKey)
                                                            : page.keys.contains(strKey);
            if (!bFound)
                missing << QStringLiteral("%1 -> %2 %3").arg(strKey).arg(entry.nCmd).arg(labels.value(entry.nCmd));
        }
        EXPECT_TRUE(missing.isEmpty()) << missing.join(QLatin1String("\n")).toStdString();

        QStringList wrong;
        for (const PageRow& row : page.rows) {
            QList<UINT> named;
            for (auto it = labels.cbegin(); it != labels.cend(); ++it)
                if (row.strText.contains(it.value()))
                    named << it.key();
            if (named.isEmpty())
                continue;
            for (const QString& strKey : row.keys) {
                const QList<UINT> sent = keyCommands.values(strKey);
                if (std::none_of(sent.cbegin(), sent.cend(), [&](UINT nCmd) { return named.contains(nCmd); }))
                    wrong << strKey + QStringLiteral(" in: ") + row.strText;
            }
        }
        EXPECT_TRUE(wrong.isEmpty()) << wrong.join(QLatin1String("\n")).toStdString();
    }
}

// Buttons are known by their tool tips; each names one row of the toolbar table.
TEST(HelpPage, DescribesEveryToolbarButton)
{
    for (const EUiLanguage eLanguage : kLanguages) {
        SCOPED_TRACE(languageName(eLanguage));
        const CUiLanguageGuard language(eLanguage);
        const HelpPage& page = helpPage();
        ASSERT_TRUE(page.strError.isEmpty()) << page.strError.toStdString();
        QStringList missing;
        for (UINT nID : LoadToolBarResource(IDR_TOOLBAR_MAINFRAME))
            if (nID != ID_SEPARATOR && !page.RowHas(CommandToolTip(nID)))
                missing << CommandToolTip(nID);
        EXPECT_TRUE(missing.isEmpty()) << missing.join(QLatin1String("\n")).toStdString();
    }
}
