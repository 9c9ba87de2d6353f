/*
 * Drives the application object through whole runs: start-up from an INI file, opening files by
 * name or wildcard, and the shut-down that writes lists and folders back. A test prepares the INI
 * file first, because InitInstance reads it, then acts on a CTestApp and checks its getters, what
 * its recording document was asked to open, or the file afterwards. Command-line files given to
 * InitInstance open later from the event loop, so those tests wait before comparing. The INI path,
 * the current folder, stderr and the write-failure memory belong to the process, which makes the
 * order of set-up and the inner scopes matter.
 */
#include "app/app_fakes.h"
#include "app/ini_files.h"
#include "app/private_profile.h"
#include "app/recent_list.h"
#include "frame/main_frame.h"
#include "platform/file_paths.h"
#include "sources/susie_host.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

// Collects the entries up to the first empty slot, since GetSize may count slots that hold nothing
// yet. The list must exist: ExitInstance leaves null pointers behind, so call this before it.
QStringList entries(const CRecentList* pList)
{
    QStringList names;
    for (int i = 0; i < pList->GetSize() && !(*pList)[i].isEmpty(); ++i)
        names << (*pList)[i];
    return names;
}

// One byte is enough, because the tests using it compare the paths handed to the recording
// document and do not look at picture data.
bool touch(const QString& strPath)
{
    return WriteFileBytes(strPath, "x");
}

// Holds what the code writes to stderr while it lives.
class CStderrCapture {
public:
    // Redirects descriptor 2 itself, so output is caught whichever stream or library writes it.
    // The flush comes first so that text already buffered still goes to the old target. After dup2
    // the file stays open through descriptor 2, and nFile can be closed.
    explicit CStderrCapture(const QString& strFile) : m_strFile(strFile)
    {
        std::fflush(stderr);
        m_nSaved = dup(2);
        const int nFile = open(QFile::encodeName(strFile).constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(nFile, 2);
        close(nFile);
    }
    // Flushes while descriptor 2 still points at the file; otherwise the last buffered text would
    // come out on the restored stderr.
    ~CStderrCapture()
    {
        std::fflush(stderr);
        dup2(m_nSaved, 2);
        close(m_nSaved);
    }
    // May be called while the capture is still running; it returns everything written so far, read
    // as UTF-8.
    QString Text() const
    {
        std::fflush(stderr);
        return QString::fromUtf8(ReadFileBytes(m_strFile));
    }

private:
    QString m_strFile;
    int m_nSaved = -1;
};

}  // namespace

TEST_F(AppTest, NoIniFileGivesEveryDefault)
{
    CTestApp app;
    ASSERT_TRUE(app.InitInstance({}));
    const CAppSettings& settings = app.GetSettings();
    // The values are quality, the two down-sampling factors, progressive and grayscale, in that
    // order.
    EXPECT_EQ(app.GetDefaultParams(), (JpegParams{85, 2, 2, 0, 0}));
    EXPECT_EQ(settings.m_bEnableDownSampling, 0);
    EXPECT_EQ(settings.m_bUseSusiePlugin, 1);
    EXPECT_NE(app.GetSusieHost(), nullptr);
    EXPECT_EQ(settings.m_bClearClipboard, 1);
    EXPECT_EQ(settings.m_nClearClipboardSize, 4096);
    EXPECT_EQ(app.GetTools().GetSize(), 0);
    EXPECT_TRUE(entries(app.GetRecentFileList()).isEmpty());
    EXPECT_TRUE(entries(app.GetRecentFolderList()).isEmpty());
    EXPECT_EQ(app.GetOpenPath(), QString());
    EXPECT_EQ(app.GetSavePath(), QString());
    EXPECT_EQ(app.GetFilterIndex(), 0);
    ASSERT_NE(app.Doc(), nullptr);
    EXPECT_EQ(app.Doc()->GetTitle(), "無題");
    EXPECT_EQ(app.Doc()->GetApp(), &app);
    // No frame factory was set, and without one start-up makes no window.
    EXPECT_EQ(app.GetMainWnd(), nullptr);
    EXPECT_FALSE(QFile::exists(m_strIni));  // start-up only reads
}

TEST_F(AppTest, StartUpReadsTheSettingsByTheReadingRules)
{
    struct Case {
        const char* pszName;
        QByteArray settings;
        JpegParams expected;
    };
    // Quality is taken as it stands, even 150 or 0. A lone DownSampling=4 sets the first factor
    // and leaves the second at its default, giving 4 and 2; an empty value gives 2 and 2. Any
    // non-zero flag becomes 1, so Progressive=7 and Grayscale=-1 both read as 1.
    const Case cases[] = {
        {"out-of-range quality kept, lone factor, flag 7", "Quality=150\nDownSampling=4\nProgressive=7\n",
         {150, 4, 2, 1, 0}},
        {"quality 0 kept, empty pair", "Quality=0\nDownSampling=\nGrayscale=-1\n", {0, 2, 2, 0, 1}},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(WriteFileBytes(m_strIni, "[Settings]\n" + c.settings));
        CTestApp app;
        app.InitInstance({});
        EXPECT_EQ(app.GetDefaultParams(), c.expected) << c.pszName;
    }
}

TEST_F(AppTest, StartUpReadsListsFoldersAndTools)
{
    // The numbering has gaps on purpose: File3, Folder1 and tool 1 are absent. Reading has to go
    // on past a gap, and the entries after it move up. File2 names the same file as File1 once its
    // "/./" is folded away.
    ASSERT_TRUE(WriteFileBytes(m_strIni,
                               "[RecentFile]\n"
                               "File1=/pics/A.jpg\n"
                               "File2=/pics/./A.jpg\n"
                               "File4=/pics/b.jpg\n"
                               "[RecentFolder]\n"
                               "OpenPath=/open\n"
                               "SavePath=/save\n"
                               "Folder2=/f2\n"
                               "[Settings]\n"
                               "ClearClipboard=0\n"
                               "ClearClipboardSize=12\n"
                               "EnableDownSampling=5\n"
                               "[Tool]\n"
                               "Items=3\n"
                               "Title0=Viewer\nCommand0=/usr/bin/viewer\n"
                               "Title2=Editor\nCommand2=/usr/bin/editor\nFlags2=1\n"));
    CTestApp app;
    app.InitInstance({});
    // Duplicates collapse into the one read last, which is number 1.
    EXPECT_EQ(entries(app.GetRecentFileList()), QStringList({"/pics/A.jpg", "/pics/b.jpg"}));
    EXPECT_EQ(entries(app.GetRecentFolderList()), QStringList({"/f2"}));
    EXPECT_EQ(app.GetOpenPath(), "/open");
    EXPECT_EQ(app.GetSavePath(), "/save");
    EXPECT_EQ(app.GetSaveFolder(), "/save");
    EXPECT_EQ(app.GetSettings().m_bClearClipboard, 0);
    EXPECT_EQ(app.GetSettings().m_nClearClipboardSize, 12);
    EXPECT_EQ(app.GetSettings().m_bEnableDownSampling, 1);
    // Items=3 covers numbers 0 to 2, but number 1 has no keys and yields no tool. Editor, stored
    // as number 2, is therefore found at index 1 and keeps its own flags.
    ASSERT_EQ(app.GetTools().GetSize(), 2);
    EXPECT_EQ(app.GetTools().GetAt(1)->m_strTitle, "Editor");
    EXPECT_EQ(app.GetTools().GetAt(1)->m_nFlags, 1);
}

// The old file holds its entries under File3, Folder1 and Folder7. Exit has to renumber them from
// 1 and also remove the old keys, or File3 and Folder7 would come back as duplicates at the next
// start.
TEST_F(AppTest, ShutDownWritesFoldersAndListsUnderNumbersFromOne)
{
    ASSERT_TRUE(WriteFileBytes(m_strIni,
                               "[RecentFile]\n"
                               "File3=/a.jpg\n"
                               "[RecentFolder]\n"
                               "OpenPath=/was-open\n"
                               "Folder1=/one\nFolder7=/seven\n"
                               "[Settings]\nQuality=40\n"));
    CTestApp app;
    app.InitInstance({});
    EXPECT_EQ(entries(app.GetRecentFileList()), QStringList({"/a.jpg"}));
    app.SetOpenFolder(QString());  // an empty folder is still written, as an empty value
    // Also puts /saved at the head of the folder list, which is why it becomes Folder1 and pushes
    // /one and /seven to 2 and 3. The empty open folder above adds no entry.
    app.SetSaveFolder("/saved");
    // The argument is handed back as the exit code. The lists and the document are gone
    // afterwards, as the null checks show.
    EXPECT_EQ(app.ExitInstance(3), 3);
    EXPECT_EQ(app.GetRecentFileList(), nullptr);
    EXPECT_EQ(app.GetRecentFolderList(), nullptr);
    EXPECT_EQ(app.GetDocument(), nullptr);

    // The default tells a missing key from one that is present with an empty value, which OpenPath
    // below depends on.
    const auto key = [this](const char* pszSection, const QString& strKey) {
        return GetPrivateProfileString(pszSection, strKey, "<absent>", m_strIni);
    };
    EXPECT_EQ(key("RecentFile", "File1"), "/a.jpg");
    EXPECT_EQ(key("RecentFolder", "OpenPath"), "");
    EXPECT_EQ(key("RecentFolder", "SavePath"), "/saved");
    EXPECT_EQ(key("RecentFolder", "Folder1"), "/saved");
    EXPECT_EQ(key("RecentFolder", "Folder2"), "/one");
    EXPECT_EQ(key("RecentFolder", "Folder3"), "/seven");
    for (int n = 2; n <= 10; ++n)
        EXPECT_EQ(key("RecentFile", QString("File%1").arg(n)), "<absent>") << n;
    for (int n = 4; n <= 10; ++n)
        EXPECT_EQ(key("RecentFolder", QString("Folder%1").arg(n)), "<absent>") << n;
    EXPECT_EQ(key("Settings", "Quality"), "40");  // never written at exit
    EXPECT_EQ(key("Settings", "Grayscale"), "<absent>");

    // A second shut-down has nothing left to write back.
    ASSERT_TRUE(WriteFileBytes(m_strIni, "[RecentFolder]\nOpenPath=/kept\n"));
    app.ExitInstance(0);
    EXPECT_EQ(key("RecentFolder", "OpenPath"), "/kept");
}

TEST_F(AppTest, RememberedFoldersEnterTheRecentFolderList)
{
    CTestApp app;
    app.InitInstance({});
    app.SetOpenFolder("/pics/in");
    app.SetSaveFolder("/pics/out");
    // Where case is ignored this is the folder already listed: it moves to the front under its new
    // spelling and the list stays at two.
    app.SetOpenFolder("/PICS/IN");
    EXPECT_EQ(app.GetOpenPath(), "/PICS/IN");
    EXPECT_EQ(app.GetSavePath(), "/pics/out");
    // Paths that differ in case are different folders where the file system says so.
    if (PathCaseSensitivity() == Qt::CaseSensitive)
        EXPECT_EQ(entries(app.GetRecentFolderList()), QStringList({"/PICS/IN", "/pics/out", "/pics/in"}));
    else
        EXPECT_EQ(entries(app.GetRecentFolderList()), QStringList({"/PICS/IN", "/pics/out"}));
    app.AddToRecentFileList("/pics/in/x.jpg");
    EXPECT_EQ(entries(app.GetRecentFileList()), QStringList({"/pics/in/x.jpg"}));
}

TEST_F(AppTest, ReloadPluginsFollowsTheSetting)
{
    // The plug-in folder is empty, so a host exists whenever the setting is on, even with nothing
    // to load.
    ASSERT_TRUE(WriteFileBytes(m_strIni, "[Settings]\nUseSusiePlugin=1\nSPIPath=" + MakeTempDir().toUtf8() + "\n"));
    CTestApp app;
    app.InitInstance({});
    const CSusieHost* pFirst = app.GetSusieHost();
    EXPECT_NE(pFirst, nullptr);

    app.ReloadPlugins();
    EXPECT_NE(app.GetSusieHost(), nullptr);

    // Changed in memory only. The INI file still says 1, so the null host below shows that
    // ReloadPlugins goes by the current settings and does not read the file again.
    app.GetSettings().m_bUseSusiePlugin = 0;
    app.ReloadPlugins();
    EXPECT_EQ(app.GetSusieHost(), nullptr);

    app.GetSettings().m_bUseSusiePlugin = 1;
    app.ReloadPlugins();
    EXPECT_NE(app.GetSusieHost(), nullptr);
    app.ExitInstance(0);
    EXPECT_EQ(app.GetSusieHost(), nullptr);
}

TEST_F(AppTest, CommandLineOpensTheFirstMatchOfEachArgument)
{
    const QString strPics = m_strDir + "/pics";
    // A folder whose name ends in .jpg matches *.jpg like any file, which makes four matches with
    // the three pictures.
    ASSERT_TRUE(QDir().mkpath(strPics + "/sub.jpg"));
    for (const char* pszName : {"one.jpg", "two.jpg", "three.jpg", "x.bmp", "[b].png"})
        ASSERT_TRUE(touch(strPics + "/" + pszName));
    // The folder's own listing order decides which match comes first.
    const QStringList jpegs = QDir(strPics).entryList({"*.jpg"}, QDir::AllEntries | QDir::NoDotAndDotDot,
                                                      QDir::Unsorted);
    ASSERT_EQ(jpegs.size(), 4);

    CTestApp app;
    // Seven arguments give four opens: the first *.jpg match, x.bmp, the folder sub.jpg and
    // [b].png. The gif pattern, missing.bmp and the empty argument give none. Brackets are plain
    // characters here; read as a set, [b]* would look for names starting with b and find nothing.
    app.InitInstance({strPics + "/*.jpg", strPics + "/nothing*.gif", strPics + "/missing.bmp", "",
                      strPics + "/x.bmp", strPics + "/sub.jpg", strPics + "/[b]*"});
    ASSERT_TRUE(app.WaitForCommandLine());
    EXPECT_EQ(app.Doc()->m_opened, std::vector<QString>({strPics + "/" + jpegs.first(), strPics + "/x.bmp",
                                                         strPics + "/sub.jpg", strPics + "/[b].png"}));

    // Relative specifications are taken from the current folder.
    CCurrentFolder current(strPics);
    app.Doc()->m_opened.clear();
    // Called directly, this opens everything before it returns, so no waiting is needed. The last
    // argument loses its "../pics" detour and its trailing slash before it reaches the document.
    app.OpenCommandLineFiles({"x.b?p", "t*.jpg", "../pics/sub.jpg/"});
    // An ASSERT, because the lines below index the three elements.
    ASSERT_EQ(app.Doc()->m_opened.size(), 3u);
    EXPECT_EQ(app.Doc()->m_opened[0], strPics + "/x.bmp");
    EXPECT_EQ(app.Doc()->m_opened[1],
              strPics + "/" + QDir(strPics).entryList({"t*.jpg"}, QDir::Files, QDir::Unsorted).value(0));
    EXPECT_EQ(app.Doc()->m_opened[2], strPics + "/sub.jpg");
}

TEST_F(AppTest, AFileIsOpenedAsNamedAndWildcardsMatchCaseAsTheFileSystemDoes)
{
    const QString strPics = m_strDir + "/pics";
    ASSERT_TRUE(QDir().mkpath(strPics));
    for (const char* pszName : {"p?.png", "pe.png", "*.jpg", "a.jpg", "img_0001a.PNG", "IMG_0002b.png"})
        ASSERT_TRUE(touch(strPics + "/" + pszName));
    // The expected list holds only where case counts, so the test stops here on any other file
    // system.
    ASSERT_EQ(PathCaseSensitivity(), Qt::CaseSensitive);

    CTestApp app;
    app.InitInstance({});
    CCurrentFolder current(strPics);
    CStderrCapture err(m_strDir + "/stderr.txt");
    // An existing file wins over the wildcard reading: "p?.png" opens the file of that name and
    // not pe.png, and "*.jpg" leaves a.jpg alone. "IMG_0001?.png" finds nothing because
    // img_0001a.PNG differs in case, while "IMG_000?b.png" finds IMG_0002b.png.
    app.OpenCommandLineFiles({"p?.png", "*.jpg", "IMG_0001?.png", "IMG_000?b.png", "gone.png"});
    EXPECT_EQ(app.Doc()->m_opened,
              std::vector<QString>({strPics + "/p?.png", strPics + "/*.jpg", strPics + "/IMG_0002b.png"}));
    // What names nothing is told on the terminal, nowhere else.
    EXPECT_EQ(err.Text(), QString("vellmn: IMG_0001?.png が見つかりませんでした。\n"
                                  "vellmn: gone.png が見つかりませんでした。\n"));
}

TEST_F(AppTest, OpenDocumentFileNamesTheDocumentOnSuccess)
{
    CTestApp app;
    app.InitInstance({});
    CRecordingDoc* pDoc = app.Doc();
    const QString strPath = m_strDir + "/Photo.jpg";

    // Set so that the open can be seen to clear it: m_modifiedAtOpen records the flag as the
    // document found it.
    pDoc->SetModifiedFlag(true);
    // The quotes are stripped and "sub/.." is folded as text, since no folder sub is made here.
    // The picture does not exist yet either; the recording document accepts any path while
    // m_bOpenSucceeds is true.
    EXPECT_EQ(app.OpenDocumentFile('"' + m_strDir + "/sub/../Photo.jpg\""), pDoc);
    EXPECT_EQ(pDoc->m_opened, std::vector<QString>({strPath}));
    EXPECT_EQ(pDoc->m_modifiedAtOpen, std::vector<bool>({false}));  // never asks to save what is open
    EXPECT_EQ(pDoc->GetPathName(), strPath);
    EXPECT_EQ(pDoc->GetTitle(), "Photo.jpg");
    EXPECT_EQ(entries(app.GetRecentFileList()), QStringList({strPath}));

    // The document's own file again, through a link: nothing is opened.
    ASSERT_TRUE(touch(strPath));
    // Telling that the link and the document are one file takes a real file on disk, which is why
    // strPath is created only now.
    ASSERT_TRUE(QFile::link(strPath, m_strDir + "/link.jpg"));
    // Stays set through the next call. Had the file been opened again, the flag would be cleared
    // and unsaved changes would be lost.
    pDoc->SetModifiedFlag(true);
    EXPECT_EQ(app.OpenDocumentFile(m_strDir + "/link.jpg"), pDoc);
    EXPECT_EQ(pDoc->m_opened.size(), 1u);
    EXPECT_TRUE(pDoc->IsModified());


    // A failed open leaves the name and the recent files alone.
    pDoc->m_bOpenSucceeds = false;
    EXPECT_EQ(app.OpenDocumentFile(m_strDir + "/other.jpg"), nullptr);
    EXPECT_EQ(pDoc->m_opened.back(), m_strDir + "/other.jpg");
    EXPECT_EQ(pDoc->GetPathName(), strPath);
    EXPECT_EQ(pDoc->GetTitle(), "Photo.jpg");
    EXPECT_EQ(entries(app.GetRecentFileList()), QStringList({strPath}));

    // A pair of quotes around nothing is an empty path. It is turned down before the document is
    // asked, so the count stays at two: Photo.jpg and the failed other.jpg.
    EXPECT_EQ(app.OpenDocumentFile("\"\""), nullptr);
    EXPECT_EQ(pDoc->m_opened.size(), 2u);

    // Another file whose name differs only in case is another picture here.
    pDoc->m_bOpenSucceeds = true;
    ASSERT_TRUE(touch(m_strDir + "/PHOTO.JPG"));
    // Where case is ignored, the touch above hits Photo.jpg itself and the listing has no
    // PHOTO.JPG, so the check is skipped.
    if (QDir(m_strDir).entryList(QDir::Files).contains("PHOTO.JPG")) {  // a file system that keeps case apart
        EXPECT_EQ(app.OpenDocumentFile(m_strDir + "/PHOTO.JPG"), pDoc);
        EXPECT_EQ(pDoc->m_opened.back(), m_strDir + "/PHOTO.JPG");
        EXPECT_EQ(pDoc->GetPathName(), m_strDir + "/PHOTO.JPG");
    }
}

// Before InitInstance there is no document to open into and nothing to save. ExitInstance must
// still return its code, and must not create an INI file out of state that was not read.
TEST_F(AppTest, OpenDocumentFileBeforeStartUpOpensNothing)
{
    CTestApp app;
    EXPECT_EQ(app.OpenDocumentFile(m_strDir + "/a.jpg"), nullptr);
    EXPECT_EQ(app.ExitInstance(0), 0);
    EXPECT_FALSE(QFile::exists(m_strIni));
}

TEST_F(AppTest, TheFramePlugsInAtStartUp)
{
    ASSERT_TRUE(WriteFileBytes(m_strIni, "[Settings]\nEnableDownSampling=1\n[Tool]\nItems=1\nTitle0=T\nCommand0=C\n"));
    CTestApp app;
    CFakeMainWnd* pWnd = nullptr;
    CVellumineDoc* pFactoryDoc = nullptr;
    // Runs inside InitInstance, when the document already exists. The raw pointer is taken before
    // the window is moved out, because ownership passes to the application with the returned
    // unique_ptr. The show command set here is still in time for the window to come up maximized.
    app.SetFrameFactory([&](CVellumineApp& theApp, CVellumineDoc& doc) {
        auto p = std::make_unique<CFakeMainWnd>();
        pWnd = p.get();
        pFactoryDoc = &doc;
        theApp.SetShowCommand(CVellumineApp::SW_SHOWMAXIMIZED);
        return std::unique_ptr<QWidget>(std::move(p));
    });
    // The INI file is the only entry in this folder, so the wildcard stands for exactly one known
    // file.
    app.InitInstance({m_strDir + "/*"});
    ASSERT_NE(pWnd, nullptr);
    EXPECT_TRUE(app.Doc()->m_opened.empty());  // the window paints first
    ASSERT_TRUE(app.WaitForCommandLine());
    EXPECT_EQ(pFactoryDoc, app.Doc());
    EXPECT_EQ(app.GetMainWnd(), pWnd);
    // The cast is needed for the comparison: the window is both a QWidget and a CDocFrame, and the
    // two base pointers need not be the same address.
    EXPECT_EQ(app.Doc()->GetFrame(), static_cast<CDocFrame*>(pWnd));
    EXPECT_TRUE(pWnd->isVisible());
    EXPECT_TRUE(pWnd->isMaximized());
    EXPECT_TRUE(pWnd->acceptDrops());
    // One entry for each rebuild of the menu, holding the number of tools. Start-up rebuilds it
    // once, and the explicit call at the end of the test adds the second 1.
    EXPECT_EQ(pWnd->m_toolMenus, std::vector<int>({1}));
    EXPECT_EQ(pWnd->m_sampling, (std::vector<std::pair<bool, bool>>{{true, true}}));
    // The window is up before the command-line files arrive, and its title follows the document.
    EXPECT_EQ(app.Doc()->m_opened, std::vector<QString>({m_strDir + "/vellmn.ini"}));
    EXPECT_EQ(app.Doc()->m_framesAtOpen, std::vector<CDocFrame*>({pWnd}));
    EXPECT_EQ(pWnd->windowTitle(), "vellmn.ini - Vellumine");

    app.Doc()->SetTitle("x.jpg");
    EXPECT_EQ(pWnd->windowTitle(), "x.jpg - Vellumine");
    // With an empty title the separator goes too, leaving just the program's name.
    app.Doc()->SetTitle(QString());
    EXPECT_EQ(pWnd->windowTitle(), "Vellumine");

    app.RebuildToolsMenu();
    EXPECT_EQ(pWnd->m_toolMenus, std::vector<int>({1, 1}));
}

// The window paints before the first file opens; the files open in their
// order, one per turn of the event loop, with the count in the status bar.
TEST_F(AppTest, StartUpFilesOpenOneAfterAnotherOnceTheWindowHasPainted)
{
    for (const char* pszName : {"a.jpg", "b.jpg", "c.jpg"})
        ASSERT_TRUE(touch(m_strDir + "/" + pszName));
    CTestApp app;
    CFakeMainWnd* pWnd = nullptr;
    app.SetFrameFactory([&](CVellumineApp&, CVellumineDoc&) {
        auto p = std::make_unique<CFakeMainWnd>();
        pWnd = p.get();
        return std::unique_ptr<QWidget>(std::move(p));
    });
    std::vector<std::vector<QString>> openedPerTurn;
    app.InitInstance({m_strDir + "/a.jpg", m_strDir + "/missing.jpg", m_strDir + "/b.jpg", m_strDir + "/c.jpg"});
    ASSERT_NE(pWnd, nullptr);
    // Can be set after InitInstance because no file opens until the event loop turns, which the
    // next line checks. From then on each open notes how many paints came before it.
    app.Doc()->m_paintsNow = [pWnd] { return pWnd->m_nPaints; };
    EXPECT_TRUE(app.Doc()->m_opened.empty());
    // qWaitFor calls the condition again after each round of event processing, so every call takes
    // a snapshot of the list. Comparing neighbouring snapshots later shows how many files one
    // round opened.
    ASSERT_TRUE(QTest::qWaitFor([&] {
        openedPerTurn.push_back(app.Doc()->m_opened);
        return !app.IsOpeningCommandLineFiles();
    }, 60000));
    EXPECT_EQ(app.Doc()->m_opened, std::vector<QString>({m_strDir + "/a.jpg", m_strDir + "/b.jpg", m_strDir + "/c.jpg"}));
    ASSERT_EQ(app.Doc()->m_paintsAtOpen.size(), 3u);
    EXPECT_GT(app.Doc()->m_paintsAtOpen[0], 0);
    // The total counts arguments, not successes: missing.jpg takes its turn as 2 of 4 although
    // nothing opens. The closing pair with 0 marks the end of the run.
    EXPECT_EQ(pWnd->m_opening, (std::vector<std::pair<int, int>>{{1, 4}, {2, 4}, {3, 4}, {4, 4}, {0, 4}}));
    // Never two at once: each turn adds at most one.
    for (size_t i = 1; i < openedPerTurn.size(); ++i)
        EXPECT_LE(openedPerTurn[i].size(), openedPerTurn[i - 1].size() + 1);
}

TEST_F(AppTest, LongValuesComeBackWhole)
{
    // Past the 259 bytes a fixed buffer would hold: Japanese names, and a path
    // as long as Linux allows.
    const QString strWide = QString::fromUtf8("/写真").repeated(50);
    // The wide path is 50 times a slash and two three-byte characters, 350 bytes in UTF-8. This
    // one has 4001 bytes, and 4006 with "/tool", which still fits Linux's limit of 4096.
    const QString strDeep = "/" + QString(4000, QLatin1Char('d'));
    {
        // The first run sits in its own scope, so the second application can get its values only
        // from the file.
        CTestApp app;
        app.InitInstance({});
        app.SetOpenFolder(strWide);
        app.SetSaveFolder(strDeep);
        app.AddToRecentFileList(strWide + QString::fromUtf8("/画像.jpg"));
        app.GetTools().Add("Tool", strDeep + "/tool", ToolArgSourceFile);
        CProfileSection profile("Tool");
        app.GetTools().SaveTools(profile);  // as a confirmed registration does
        profile.Flush();
        app.ExitInstance(0);
    }
    CTestApp app;
    app.InitInstance({});
    EXPECT_EQ(app.GetOpenPath(), strWide);
    EXPECT_EQ(app.GetSavePath(), strDeep);
    EXPECT_EQ(entries(app.GetRecentFileList()), QStringList({strWide + QString::fromUtf8("/画像.jpg")}));
    EXPECT_EQ(entries(app.GetRecentFolderList()), QStringList({strDeep, strWide}));
    ASSERT_EQ(app.GetTools().GetSize(), 1);
    EXPECT_EQ(app.GetTools().GetAt(0)->m_strCommand, strDeep + "/tool");
}

TEST_F(AppTest, AFailedWriteIsToldOnceAndTheRunGoesOn)
{
    struct Case {
        const char* pszName;
        bool bReadOnlyFile;  // otherwise a folder that cannot be made, as for HOME=/nonexistent
    };
    for (const Case c : {Case{"read-only file", true}, Case{"folder that cannot be made", false}}) {
        SCOPED_TRACE(c.pszName);
        const QString strDir = MakeTempDir();
        // In the folder case the file would belong in a vellumine subfolder that does not exist
        // yet, so saving has to create that folder first.
        const QString strIni = c.bReadOnlyFile ? strDir + "/vellmn.ini" : strDir + "/vellumine/vellmn.ini";
        const QByteArray original = "[Settings]\nUseSusiePlugin=0\n";
        if (c.bReadOnlyFile) {
            ASSERT_TRUE(WriteFileBytes(strIni, original));
        }
        SetIniPathOverride(strIni);
        // The failure is reported once per process. Without this reset the second case would stay
        // silent after the first one's message.
        ForgetWriteFailuresForTesting();
        CMessageRecorder messages;
        {
            // Root is not held back by permission bits, so the writes would succeed in a test run
            // as root.
            CUnprivilegedUser asUser(strDir);
            ASSERT_TRUE(asUser.IsUnprivileged());
            // Set only after the original file is written. The read-only file refuses the write
            // itself; in the other case strDir loses its write bit, so the subfolder cannot be
            // made.
            ASSERT_TRUE(c.bReadOnlyFile ? QFile::setPermissions(strIni, QFile::ReadOwner)
                                        : QFile::setPermissions(strDir, QFile::ReadOwner | QFile::ExeOwner));
            // Both runs fail to save and both must still return their exit code, yet the recorder
            // ends up with a single message.
            for (int nRun = 0; nRun < 2; ++nRun) {
                CTestApp app;
                app.InitInstance({});
                app.SetOpenFolder("/pics");
                EXPECT_EQ(app.ExitInstance(5), 5);
            }
            // Gives the folder its write bit back, without which its contents could not be
            // removed.
            QFile::setPermissions(strDir, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        }
        // The second failure of the run says nothing.
        EXPECT_EQ(messages.Texts(), std::vector<QString>({QString::fromUtf8("設定と履歴を %1 に保存できませんでした。\n%2")
                                                              .arg(strIni, QString::fromLocal8Bit(std::strerror(EACCES)))}));
        // The read-only file must be untouched, byte for byte. In the other case no file was made,
        // and reading it gives empty bytes.
        EXPECT_EQ(ReadFileBytes(strIni), c.bReadOnlyFile ? original : QByteArray());
    }
}

TEST_F(AppTest, AFailedWriteAtASessionsEndGoesToStandardError)
{
    const QString strDir = MakeTempDir();
    const QString strIni = strDir + "/vellmn.ini";
    ASSERT_TRUE(WriteFileBytes(strIni, "[Settings]\nUseSusiePlugin=0\n"));
    SetIniPathOverride(strIni);
    ForgetWriteFailuresForTesting();
    CMessageRecorder messages;
    QString strErr;
    {
        CUnprivilegedUser asUser(strDir);
        ASSERT_TRUE(asUser.IsUnprivileged());
        ASSERT_TRUE(QFile::setPermissions(strIni, QFile::ReadOwner));
        CTestApp app;
        app.InitInstance({});
        app.SetOpenFolder("/pics");
        // Started after the set-up, so only the end of the session and the exit are captured. The
        // text has to be fetched before the scope closes, hence strErr is declared outside it.
        testing::internal::CaptureStderr();
        app.EndSession(15);
        EXPECT_EQ(app.ExitInstance(0), 0);
        strErr = QString::fromLocal8Bit(testing::internal::GetCapturedStderr());
    }
    // A box would hold the end of the session up.
    EXPECT_TRUE(messages.Texts().empty());
    EXPECT_TRUE(strErr.contains(QString::fromUtf8("設定と履歴を %1 に保存できませんでした。").arg(strIni))) << strErr.toStdString();
}

TEST_F(AppTest, ExitKeepsTheRecentEntriesAnotherInstanceAdded)
{
    ASSERT_TRUE(WriteFileBytes(m_strIni, "[RecentFile]\nFile1=/a.jpg\nFile2=/b.jpg\n[RecentFolder]\nFolder1=/f\n"));
    CTestApp first;
    // Both instances must start before either exits, so that each holds the old lists and knows
    // nothing of the other's additions.
    CTestApp second;
    first.InitInstance({});
    second.InitInstance({});
    first.AddToRecentFileList("/first.jpg");
    first.SetOpenFolder("/first");
    second.AddToRecentFileList("/second.jpg");
    // Index 2 counts from 0 in /second.jpg, /a.jpg, /b.jpg.
    second.GetRecentFileList()->Remove(2);  // /b.jpg: gone for good, though the first still has it
    first.ExitInstance(0);
    // The first exit left /first.jpg, /a.jpg and /b.jpg in the file. The second writes its own
    // /second.jpg and /a.jpg, then appends what the file has and it did not know, /first.jpg.
    // /b.jpg is in the file too, but stays out because this instance removed it. The folders merge
    // the same way into /f and /first.
    second.ExitInstance(0);

    CTestApp third;
    third.InitInstance({});
    EXPECT_EQ(entries(third.GetRecentFileList()), QStringList({"/second.jpg", "/a.jpg", "/first.jpg"}));
    EXPECT_EQ(entries(third.GetRecentFolderList()), QStringList({"/f", "/first"}));
    EXPECT_EQ(third.GetOpenPath(), "");  // a single value: the last to exit wins
}

TEST_F(AppTest, StartUpAndExitParseTheFileOncePerBatch)
{
    // A file of some size, with every section start-up reads.
    QByteArray ini = "[Window]\nPosition=20,30\nSize=500,400\nShowCmd=1\nSplit=40,60\n[Tool]\nItems=10\n";
    for (int i = 0; i < 10; ++i)
        ini += QStringLiteral("Title%1=T%1\nCommand%1=/bin/t%1\n").arg(i).toUtf8();
    ini += "[RecentFile]\n";
    for (int n = 1; n <= 10; ++n)
        ini += QStringLiteral("File%1=/pics/%1.jpg\n").arg(n).toUtf8();
    ini += "[Settings]\nUseSusiePlugin=0\nQuality=70\n[Other]\nFiller=" + QByteArray(100000, 'f') + "\n";
    ASSERT_TRUE(WriteFileBytes(m_strIni, ini));

    CTestApp app;
    app.SetFrameFactory(&CMainFrame::Make);  // the frame reads its placement as start-up runs
    // The counter runs on for the whole process, so only differences mean anything.
    int nReads = PrivateProfileReadsForTesting();
    ASSERT_TRUE(app.InitInstance({}));
    ASSERT_NE(app.GetMainWnd(), nullptr);
    // Window placement, tools, lists and settings all have to come out of one parse. A read made
    // outside the shared batch would raise this to 2 and parse the 100000 filler bytes again.
    EXPECT_EQ(PrivateProfileReadsForTesting() - nReads, 1);
    EXPECT_EQ(app.GetTools().GetSize(), 10);
    EXPECT_EQ(app.GetDefaultParams().quality, 70);

    nReads = PrivateProfileReadsForTesting();
    app.ExitInstance(0);
    // The frame's placement and the application's lists are a batch each.
    EXPECT_LE(PrivateProfileReadsForTesting() - nReads, 2);
    // The list is written back in full: ten entries went in, and the tenth is still under its
    // number.
    EXPECT_EQ(GetPrivateProfileString("RecentFile", "File10", "", m_strIni), "/pics/10.jpg");
}
