// The installed tree: `cmake --install` into a temporary prefix, then the
// installed program started through its link in bin/.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QSvgRenderer>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>

namespace {

// Names the icon, launcher and metadata files looked up below. The VLM_ macros must be string
// literals defined by the build, as QStringLiteral accepts nothing else.
const QString kAppId = QStringLiteral(VLM_APP_ID);

// An exit code of -1 with empty texts stands for a program that did not start, crashed or ran out
// of time, so a check for 0 or 1 fails on it.
struct RunResult {
    int nExitCode = -1;
    QString strOut;
    QString strErr;  // when asked for, else forwarded
};

// Runs a program to its end and collects what it printed. Error output goes straight to the test's
// own log unless bKeepErr asks for it, in which case strErr holds it.
RunResult run(const QString& strProgram, const QStringList& arguments,
              const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment(), bool bKeepErr = false)
{
    QProcess process;
    process.setProcessEnvironment(env);
    if (!bKeepErr)
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(strProgram, arguments);
    // waitForFinished also returns false when the program could not start. After two minutes the
    // wait is given up and QProcess kills the program as it is destroyed; whatever it printed is
    // dropped.
    if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit)
        return {};
    return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
            QString::fromUtf8(process.readAllStandardError())};
}

// Installs once for the whole suite, because each test only needs to look at the result. The tests
// share the tree and the config folder, so a test that adds a file to either must remove it again.
class InstallTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        s_pPrefix = std::make_unique<QTemporaryDir>();
        s_pConfig = std::make_unique<QTemporaryDir>();
        const RunResult result = run(QStringLiteral(VLM_CMAKE_COMMAND),
                                     {QStringLiteral("--install"), QStringLiteral(VLM_BUILD_DIR),
                                      QStringLiteral("--prefix"), s_pPrefix->path()});
        // Only recorded here; SetUp turns a failed install into a failure of each test, before its
        // body touches a tree that is not there.
        s_bInstalled = result.nExitCode == 0;
    }
    static void TearDownTestSuite()
    {
        // Destroying a QTemporaryDir deletes its folder, so the installed tree goes away here and
        // not at program exit.
        s_pPrefix.reset();
        s_pConfig.reset();
    }

    void SetUp() override { ASSERT_TRUE(s_bInstalled) << "cmake --install failed"; }

    // Resolves a path against the temporary prefix, so it works only between the suite's set-up
    // and tear-down.
    static QString installed(const QString& strPath) { return s_pPrefix->filePath(strPath); }
    static QString packageDir() { return installed(QStringLiteral(VLM_INSTALL_PKGDIR)); }

    // As a user starts the installed program, even on a machine without a
    // display: no display named, settings in the suite's own config folder;
    // the sanitizers' leak report (when built with them) is off.
    static QProcessEnvironment userEnvironment()
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), s_pConfig->path());
        env.remove(QStringLiteral("QT_QPA_PLATFORM"));
        env.remove(QStringLiteral("DISPLAY"));
        env.remove(QStringLiteral("WAYLAND_DISPLAY"));
        env.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("detect_leaks=0"));
        // The program's own language, whatever the machine running the tests speaks.
        for (const char* pszName : {"LANGUAGE", "LC_ALL", "LC_MESSAGES"})
            env.remove(QLatin1String(pszName));
        // LANG is the weakest of the locale variables and counts only once the others are removed.
        // The Japanese texts expected from the check runs depend on it; the manual page test
        // overrides it for each language.
        env.insert(QStringLiteral("LANG"), QStringLiteral("ja_JP.UTF-8"));
        return env;
    }

    // Starts the program through its link with --check and the given files. With an empty list it
    // still reports its help page and settings file, which the settings test uses.
    static RunResult check(const QStringList& files)
    {
        return run(installed(QStringLiteral("bin/vellmn")), QStringList{QStringLiteral("--check")} + files,
                   userEnvironment());
    }

    static inline std::unique_ptr<QTemporaryDir> s_pPrefix;
    static inline std::unique_ptr<QTemporaryDir> s_pConfig;
    static inline bool s_bInstalled = false;
};

TEST_F(InstallTest, BinHoldsARelativeLinkToTheProgramBesideItsPluginsAndHelp)
{
    const QFileInfo link(installed(QStringLiteral("bin/vellmn")));
    // Stops here if it is no link, since read_symlink below would throw.
    ASSERT_TRUE(link.isSymLink());
    // Relative, so the tree can move (a package's scratch root, DESTDIR).
    const std::filesystem::path target = std::filesystem::read_symlink(link.filePath().toStdString());
    EXPECT_TRUE(target.is_relative()) << target;
    // Both sides are resolved to real paths, so the link must end at the program in the package
    // folder, whatever links lead to the temporary folder.
    EXPECT_EQ(link.canonicalFilePath(), QFileInfo(packageDir() + QStringLiteral("/vellmn")).canonicalFilePath());
    for (const char* pszFile : {"vlmpng.spi", "vlmtiff.spi", "vlmgif.spi", "vlmwebp.spi", "TWAIN_32.so", "vellmn.htm",
                                "vellmn_en.htm", "vellmn_en.qm"})
        EXPECT_TRUE(QFileInfo::exists(packageDir() + QLatin1Char('/') + QLatin1String(pszFile))) << pszFile;
    const RunResult version = run(link.filePath(), {QStringLiteral("--version")}, userEnvironment());
    EXPECT_EQ(version.nExitCode, 0);
    // The whole output is compared, so an extra line or a missing line end fails too.
    EXPECT_EQ(version.strOut, QStringLiteral("Vellumine " VLM_VERSION "\n"));
}

TEST_F(InstallTest, InstalledProgramOpensAPngThroughItsPluginsAndFindsItsHelpPage)
{
    QTemporaryDir files;
    const QString strPng = files.filePath(QStringLiteral("photo.png"));
    // Width and height differ, so a report with the two swapped would not pass.
    QImage picture(5, 3, QImage::Format_RGB32);
    picture.fill(qRgb(10, 120, 240));
    ASSERT_TRUE(picture.save(strPng));

    const RunResult result = check({strPng});
    EXPECT_EQ(result.nExitCode, 0) << result.strOut.toStdString();
    // The program is expected to print its real location, not the path through bin/ or through a
    // linked temporary folder, so the expected path is resolved as well.
    const QString strPackageDir = QFileInfo(packageDir()).canonicalFilePath();
    EXPECT_TRUE(result.strOut.contains(QStringLiteral("ヘルプ: %1/vellmn.htm\n").arg(strPackageDir)))
        << result.strOut.toStdString();
    // The plug-in count equals the number of .spi files the test above looks for beside the
    // program.
    EXPECT_TRUE(result.strOut.contains(QStringLiteral("(4 個)"))) << result.strOut.toStdString();
    EXPECT_TRUE(result.strOut.contains(strPng + QStringLiteral(": 5 x 3\n"))) << result.strOut.toStdString();
}

// The user's config folder, though the program's own is writable here as a
// system install's is for root; a vellmn.ini beside the program opts in.
TEST_F(InstallTest, SettingsLiveInTheUsersConfigFolderUnlessAFileBesideTheProgramExists)
{
    const QString strPackageDir = QFileInfo(packageDir()).canonicalFilePath();
    const QString strBeside = strPackageDir + QStringLiteral("/vellmn.ini");
    // Runs before the file beside the program is made, so it shows the default choice.
    const RunResult user = check({});
    EXPECT_EQ(user.nExitCode, 0);
    const QString strUserIni = s_pConfig->filePath(QStringLiteral("vellumine/vellmn.ini"));
    EXPECT_TRUE(user.strOut.contains(QStringLiteral("設定ファイル: %1\n").arg(strUserIni))) << user.strOut.toStdString();
    // The check writes nothing, nor makes the folder.
    EXPECT_FALSE(QFileInfo::exists(strBeside));
    EXPECT_FALSE(QFileInfo::exists(s_pConfig->filePath(QStringLiteral("vellumine"))));

    // Opened and closed without a write: an empty file is enough, as its presence alone decides.
    QFile portable(strBeside);
    ASSERT_TRUE(portable.open(QIODevice::WriteOnly));
    portable.close();
    const RunResult opted = check({});
    // Removed right after the run, before the checks, because the tree is shared and a file left
    // here would move the settings for later runs.
    QFile::remove(strBeside);
    EXPECT_EQ(opted.nExitCode, 0);
    EXPECT_TRUE(opted.strOut.contains(QStringLiteral("設定ファイル: %1\n").arg(strBeside)))
        << opted.strOut.toStdString();
}

TEST_F(InstallTest, CheckFailsForAFileThatDoesNotOpenAndForAFolder)
{
    QTemporaryDir files;
    // The name says PNG while the content is text, so a check that went by the extension would
    // wrongly pass it.
    const QString strText = files.filePath(QStringLiteral("notes.png"));
    QFile file(strText);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not a picture\n");
    file.close();

    // A folder would open the open dialog: the check says so instead of waiting for an answer.
    const RunResult result = check({strText, files.path()});
    // One run reports both paths: the file that fails first does not keep the folder from being
    // looked at, and the exit code covers the two together.
    EXPECT_EQ(result.nExitCode, 1);
    EXPECT_TRUE(result.strOut.contains(strText + QStringLiteral(": 開けません\n"))) << result.strOut.toStdString();
    EXPECT_TRUE(result.strOut.contains(files.path() + QStringLiteral(": フォルダです\n"))) << result.strOut.toStdString();
}

// Nobody can answer the question a tiny file of a huge picture asks: the
// check answers no and goes on, the picture unopened.
TEST_F(InstallTest, CheckAnswersNoToAHugePictureFromATinyFile)
{
    QTemporaryDir files;
    const QString strJpeg = files.filePath(QStringLiteral("huge.jpg"));
    QImage picture(16, 16, QImage::Format_RGB32);
    picture.fill(qRgb(10, 120, 240));
    ASSERT_TRUE(picture.save(strJpeg, "JPEG"));
    QFile file(strJpeg);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    QByteArray bytes = file.readAll();
    // FF C0 marks the baseline frame header. After the marker come two bytes of length and one of
    // precision, so the height and width start at offset 5 and take two bytes each. 4E 20 is 20000
    // in big-endian order.
    const qsizetype nFrame = bytes.indexOf(QByteArray("\xFF\xC0", 2));
    ASSERT_GT(nFrame, 0);
    bytes.replace(nFrame + 5, 4, QByteArray("\x4E\x20\x4E\x20", 4));  // 20000 x 20000: 1.1 GiB
    // readAll left the position at the end. The patched bytes have the same length as before, so
    // writing from the start replaces the file exactly.
    file.seek(0);
    file.write(bytes);
    file.close();

    const RunResult result = check({strJpeg});
    EXPECT_EQ(result.nExitCode, 1);
    EXPECT_TRUE(result.strOut.contains(strJpeg + QStringLiteral(": 開けません\n"))) << result.strOut.toStdString();
}

TEST_F(InstallTest, IconsAtEverySizeAndAsVectors)
{
    for (const int nSize : {16, 22, 24, 32, 48, 64, 128, 256}) {
        // arg replaces both places of %1 at once, so size 16 gives the folder 16x16; %2 is the
        // application id.
        const QImage icon(installed(QStringLiteral("share/icons/hicolor/%1x%1/apps/%2.png").arg(nSize).arg(kAppId)));
        // A missing or unreadable icon loads as a null image of size 0 x 0, so this also catches a
        // file that was not installed.
        EXPECT_EQ(icon.size(), QSize(nSize, nSize)) << nSize;
        // Drawn on a transparent square: the corners stay clear, the middle is opaque.
        EXPECT_EQ(qAlpha(icon.pixel(0, 0)), 0) << nSize;
        EXPECT_EQ(qAlpha(icon.pixel(nSize / 2, nSize / 2)), 255) << nSize;
    }
    // The vector icon is the same picture: rendered at 256 pixels it matches
    // the 256-pixel PNG but for anti-aliasing along the edges.
    const QString strSvg = installed(QStringLiteral("share/icons/hicolor/scalable/apps/%1.svg").arg(kAppId));
    QSvgRenderer svg(strSvg);
    ASSERT_TRUE(svg.isValid());
    QImage rendered(256, 256, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, so it must be cleared before the icon is drawn over it.
    rendered.fill(Qt::transparent);
    QPainter painter(&rendered);
    svg.render(&painter);
    // Ends the drawing before the pixels are read.
    painter.end();
    // Brought to the format of the rendered image, so both pictures go through the same conversion
    // when their pixels are read.
    const QImage png = QImage(installed(QStringLiteral("share/icons/hicolor/256x256/apps/%1.png").arg(kAppId)))
                           .convertToFormat(QImage::Format_ARGB32_Premultiplied);
    int nDiffering = 0;
    for (int y = 0; y < 256; ++y) {
        for (int x = 0; x < 256; ++x) {
            const QRgb a = rendered.pixel(x, y);
            const QRgb b = png.pixel(x, y);
            // The worst of the four channels decides. Differences of 10, 60, 0 and 5 give 60,
            // above 48, and the pixel counts; a difference of exactly 48 does not. Fewer than 100
            // of the 65536 pixels may count.
            const int nDiff = std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                                        std::abs(qBlue(a) - qBlue(b)), std::abs(qAlpha(a) - qAlpha(b))});
            nDiffering += nDiff > 48 ? 1 : 0;
        }
    }
    EXPECT_LT(nDiffering, 100) << nDiffering << " pixels differ";
}

// With -dc gzip writes to standard output and leaves the installed file as it is. If gzip cannot
// run the result is empty, which fails the callers' text checks.
QString gunzip(const QString& strPath)
{
    return run(QStringLiteral("gzip"), {QStringLiteral("-dc"), strPath}).strOut;
}

// The option names at the start of lines indented by nIndent, as --help and
// man lay them out ("  -V, --version  ..."); man may print a minus sign.
QStringList optionNames(QString strText, int nIndent)
{
    // Unicode minus and hyphen become ASCII, or the pattern below would miss options that man
    // typeset with them.
    strText.replace(QChar(0x2212), QLatin1Char('-')).replace(QChar(0x2010), QLatin1Char('-'));
    // With an indent of 2, the line "  -V, --version  ..." yields -V and --version. The dash must
    // follow exactly nIndent spaces, so deeper description lines are passed over, and a space or
    // the line end must follow the name. A bare -- matches too.
    const QRegularExpression option(QStringLiteral("^ {%1}(-[-\\w]*)(?:, (-[-\\w]*))?(?: |$)").arg(nIndent));
    QStringList names;
    for (const QString& strLine : strText.split(QLatin1Char('\n'))) {
        const QRegularExpressionMatch match = option.match(strLine);
        // lastCapturedIndex leaves out an unmatched second group, so a line with one name adds no
        // empty string.
        for (int i = 1; match.hasMatch() && i <= match.lastCapturedIndex(); ++i)
            names << match.captured(i);
    }
    // Sorted so that two texts can list their options in different orders. Duplicates stay, so an
    // option listed twice in one of them shows as a difference.
    names.sort();
    return names;
}

// man shows each installed page without a warning, and it names the very
// options --help lists in its language.
TEST_F(InstallTest, ManualPagesRenderCleanlyWithTheOptionsOfHelp)
{
    const QString strMan = QStandardPaths::findExecutable(QStringLiteral("man"));
    ASSERT_FALSE(strMan.isEmpty()) << "man is not installed (./build.sh test installs man-db)";
    struct Page {
        const char* pszPath;
        const char* pszLang;
        const char* pszOptions;  // the headings around the options
        const char* pszEnd;
    };
    // The headings are matched with their line breaks, so the same words inside a sentence do not
    // count. They must be the ones man prints for the page's language.
    const Page pages[] = {
        {"share/man/man1/vellmn.1.gz", "en_US.UTF-8", "\nOPTIONS\n", "\nEXIT STATUS\n"},
        {"share/man/ja/man1/vellmn.1.gz", "ja_JP.UTF-8", "\nオプション\n", "\n終了ステータス\n"},
    };
    for (const Page& p : pages) {
        SCOPED_TRACE(p.pszPath);
        const QString strPage = installed(QLatin1String(p.pszPath));
        ASSERT_TRUE(QFileInfo::exists(strPage));
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // A UTF-8 locale lets the Japanese page come out intact, and the fixed width of 80 keeps
        // the layout independent of the terminal.
        env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
        env.insert(QStringLiteral("MANWIDTH"), QStringLiteral("80"));
        // Formatter warnings are turned on, cat replaces a pager that would wait for a key, and -l
        // reads the given file instead of searching the manual path.
        const QStringList arguments = {QStringLiteral("--warnings"), QStringLiteral("-P"), QStringLiteral("cat"),
                                       QStringLiteral("-l"), strPage};
        // Error output is kept here, because warnings appear there and the page must produce none.
        const RunResult page = run(strMan, arguments, env, true);
        EXPECT_EQ(page.nExitCode, 0);
        EXPECT_EQ(page.strErr, QString());
        const qsizetype nOptions = page.strOut.indexOf(QString::fromUtf8(p.pszOptions));
        const qsizetype nEnd = page.strOut.indexOf(QString::fromUtf8(p.pszEnd));
        // Without both headings in this order the slice taken below would be meaningless, so the
        // test stops.
        ASSERT_TRUE(nOptions > 0 && nEnd > nOptions) << page.strOut.toStdString();

        QProcessEnvironment user = userEnvironment();
        user.insert(QStringLiteral("LANG"), QLatin1String(p.pszLang));
        const RunResult help = run(installed(QStringLiteral("bin/vellmn")), {QStringLiteral("--help")}, user);
        // Checked in both directions: the English help must begin with Usage: and the Japanese
        // help must not, which shows that LANG took effect.
        EXPECT_EQ(help.strOut.startsWith(QStringLiteral("Usage: ")), qstrcmp(p.pszLang, "en_US.UTF-8") == 0)
            << help.strOut.toStdString();
        const QStringList helpOptions = optionNames(help.strOut, 2);
        QStringList expected{"--",        "--batch",    "--check",      "--csv",      "--grayscale",       "--help",
                             "--jobs",    "--keep-time", "--long-edge", "--no-optimize", "--optimize", "--max-butteraugli", "--max-size", "--metadata", "--min-ssim",
                             "--name",    "--output",   "--progressive", "--quality",  "--recursive",  "--replace",
                             "--sampling", "--scores",  "--suffix",     "--version",  "-V",           "-h"};
        expected.sort();
        // The written list catches an option that vanished from both help and manual, which
        // comparing only those two would miss. An option added to the program must therefore be
        // added here and to both pages.
        EXPECT_EQ(helpOptions, expected);
        // Only the text between the two headings is searched, at man's indent of 7 where --help
        // uses 2.
        EXPECT_EQ(optionNames(page.strOut.mid(nOptions, nEnd - nOptions), 7), helpOptions) << page.strOut.toStdString();
    }
}

// Each package's copyright and changelog; the changelog, the metadata and
// the manual page all name the version built.
TEST_F(InstallTest, ReleaseNotesNameThisVersion)
{
    for (const char* pszPackage : {"vellumine", "vellumine-scanner"}) {
        const QString strDoc = installed(QStringLiteral("share/doc/%1/").arg(QLatin1String(pszPackage)));
        // size() is 0 for a missing file, so this demands a file that exists and is not empty.
        EXPECT_TRUE(QFileInfo(strDoc + QStringLiteral("copyright")).size() > 0) << pszPackage;
        const QString strChangelog = gunzip(strDoc + QStringLiteral("changelog.gz"));
        // Both packages carry a changelog that opens with the name vellumine, also the scanner's,
        // so the expected start is the same for each.
        EXPECT_TRUE(strChangelog.startsWith(QStringLiteral("vellumine (" VLM_VERSION ") "))) << pszPackage;
    }
    QFile metainfo(installed(QStringLiteral("share/metainfo/%1.metainfo.xml").arg(kAppId)));
    ASSERT_TRUE(metainfo.open(QIODevice::ReadOnly));
    const QString strMetainfo = QString::fromUtf8(metainfo.readAll());
    // match stops at the first release element in the file, so an older entry placed on top would
    // fail. Without any match captured(1) is empty and fails as well.
    const QRegularExpressionMatch release =
        QRegularExpression(QStringLiteral("<release version=\"([^\"]*)\"")).match(strMetainfo);
    EXPECT_EQ(release.captured(1), QStringLiteral(VLM_VERSION)) << "the newest release comes first";
    for (const char* pszPage : {"share/man/man1/vellmn.1.gz", "share/man/ja/man1/vellmn.1.gz"}) {
        const QString strPage = gunzip(installed(QLatin1String(pszPage)));
        // Looks in the page's source, not the rendered text, hence the quotes around the name and
        // version.
        EXPECT_TRUE(strPage.contains(QStringLiteral("\"Vellumine " VLM_VERSION "\""))) << pszPage;
    }
}

// The desktop's own validators, when the machine has them (./build.sh test installs them).
TEST_F(InstallTest, LauncherAndMetadataPassTheirValidators)
{
    const QString strDesktop = installed(QStringLiteral("share/applications/%1.desktop").arg(kAppId));
    const QString strMetainfo = installed(QStringLiteral("share/metainfo/%1.metainfo.xml").arg(kAppId));
    // Existence is checked before the tools are looked for, so missing files fail even where the
    // validators are not installed.
    ASSERT_TRUE(QFileInfo::exists(strDesktop));
    ASSERT_TRUE(QFileInfo::exists(strMetainfo));
    const QString strDesktopValidate = QStandardPaths::findExecutable(QStringLiteral("desktop-file-validate"));
    const QString strAppstreamcli = QStandardPaths::findExecutable(QStringLiteral("appstreamcli"));
    // One missing tool skips both validations.
    if (strDesktopValidate.isEmpty() || strAppstreamcli.isEmpty())
        GTEST_SKIP() << "desktop-file-validate or appstreamcli is not installed";
    EXPECT_EQ(run(strDesktopValidate, {strDesktop}).nExitCode, 0);
    // --no-net keeps appstreamcli from reaching for the network, so the result does not depend on
    // a connection.
    EXPECT_EQ(run(strAppstreamcli, {QStringLiteral("validate"), QStringLiteral("--no-net"), strMetainfo}).nExitCode, 0);
}

}  // namespace
