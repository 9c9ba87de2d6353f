#include "app/vellumine_app.h"

#include "app/about_dlg.h"
#include "app/clear_history_dlg.h"
#include "app/file_dialog_delegate.h"
#include "app/help_window.h"
#include "app/image_info_dlg.h"
#include "app/open_dialog.h"
#include "app/photo_settings_dlg.h"
#include "app/profile_section.h"
#include "app/recent_list.h"
#include "app/settings_dlg.h"
#include "app/tool_list_dlg.h"
#include "app/ui_language.h"
#include "document/vellumine_doc.h"
#include "platform/file_paths.h"
#include "platform/message_box.h"
#include "platform/temp_folders.h"
#include "resources/string_table.h"
#include "sources/susie_host.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QScopeGuard>
#include <QTimer>
#include <QWindow>
#include <QWidget>

#include <cstdio>

namespace {

const QString kRecentFileSection = QStringLiteral("RecentFile");
const QString kRecentFolderSection = QStringLiteral("RecentFolder");
// The output size new pictures start with: the last one chosen.
const QString kOutputSizeSection = QStringLiteral("Output");
const QString kOutputSizeKey = QStringLiteral("Size");
constexpr int kRecentCount = 10;
constexpr int kRecentDisplayLength = 30;

// The slot holding strPath now, compared as the list compares; -1 for none.
int findEntry(const CRecentList& list, const QString& strPath)
{
    // Filled slots are taken to come first, so the search ends at the first empty one.
    for (int i = 0; i < list.GetSize() && !list[i].isEmpty(); ++i)
        if (IsSameFile(list[i], strPath))
            return i;
    return -1;
}

bool hasWildcard(const QString& strName)
{
    return strName.contains(QLatin1Char('*')) || strName.contains(QLatin1Char('?'));
}

// The full path of the first entry the argument names, in the order the folder
// lists them; empty when nothing matches. Only "*" and "?" are wildcards, and
// only when no file has the name as written: Linux names may hold them.
QString firstMatch(const QString& strSpec)
{
    const QString strPath = QDir::fromNativeSeparators(strSpec);
    const QFileInfo info(strPath);
    const qsizetype nSep = strPath.lastIndexOf(QLatin1Char('/'));
    const QString strName = strPath.mid(nSep + 1);
    if (info.exists() || !hasWildcard(strName))
        return info.exists() ? info.absoluteFilePath() : QString();
    const QDir folder(nSep < 0 ? QStringLiteral(".") : strPath.left(nSep + 1));
    QString strFilter = strName;
    strFilter.replace(QLatin1Char('['), QLatin1String("[[]"));  // a name character, not a set
    QDir::Filters filters = QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System;
    if (PathCaseSensitivity() == Qt::CaseSensitive)
        filters |= QDir::CaseSensitive;
    const QFileInfoList found = folder.entryInfoList({strFilter}, filters, QDir::Unsorted);
    return found.isEmpty() ? QString() : found.first().absoluteFilePath();
}

// Writes what the batch changed. The first write of the run that fails is told,
// once; the program carries on with its settings in memory. At a session's
// end nobody is there to close a box: it goes to the standard error stream.
void store(CProfileSection& profile, bool bSessionEnded = false)
{
    profile.Flush();
    if (const auto failure = TakeFirstWriteFailure()) {
        const QString strText =
            LoadStringId(IDS_SETTINGS_NOT_SAVED).arg(QDir::toNativeSeparators(failure->strPath), failure->strReason);
        if (bSessionEnded)
            ConsoleMessageBox(strText, MB_OK | MB_ICONEXCLAMATION);
        else
            VlmMessageBox(strText, MB_OK | MB_ICONEXCLAMATION);
    }
}

}  // namespace

CVellumineApp::CVellumineApp(QObject* pParent) : QObject(pParent) {}

CVellumineApp::~CVellumineApp()
{
    // Does nothing more after ExitInstance, which has already emptied both pointers.
    DestroyWindowAndDocument();
}

// As when the window closes: the frame goes first, its views leaving the
// document, then the document with its temporary file.
void CVellumineApp::DestroyWindowAndDocument()
{
    if (m_pDocument)
        m_pDocument->SetFrame(nullptr);
    delete m_pHelpWnd.data();
    m_pMainWnd.reset();
    m_pDocument.reset();
}

std::unique_ptr<CVellumineDoc> CVellumineApp::CreateDocument()
{
    return std::make_unique<CVellumineDoc>();
}

bool CVellumineApp::InitInstance(const QStringList& arguments)
{
    // A killed run leaves its temporary bitmap behind, which may be large.
    RemoveStaleTempFolders(QDir::tempPath());

    m_pRecentFileList = std::make_unique<CRecentList>(0, kRecentFileSection, QStringLiteral("File%d"),
                                                      kRecentCount, kRecentDisplayLength);
    m_pRecentFolderList = std::make_unique<CRecentList>(0, kRecentFolderSection, QStringLiteral("Folder%d"),
                                                        kRecentCount, kRecentDisplayLength);

    CProfileSection profile(kRecentFileSection);
    profile.Share();  // the frame reads its placement from the same copy
    m_pRecentFileList->ReadList(profile);
    m_pRecentFolderList->ReadList(profile);
    profile.SetSection(kRecentFolderSection);
    profile.GetString(QStringLiteral("OpenPath"), m_strOpenPath, m_strOpenPath);
    profile.GetString(QStringLiteral("SavePath"), m_strSavePath, m_strSavePath);

    // The clipboard keys are read here too: nothing in between depends on them.
    m_settings.Load(profile);
    m_photoSettings.Load(profile);
    profile.SetSection(kOutputSizeSection);
    QString strOutputSize;
    profile.GetString(kOutputSizeKey, QString(), strOutputSize);
    m_defaultOutputSize = ParseOutputSize(strOutputSize).value_or(OutputSize());
    ReloadPlugins();
    m_tools.LoadTools(profile);

    OnFileNew();
    ShowMainWindow();
    RebuildToolsMenu();
    if (auto* pFrame = dynamic_cast<CAppFrame*>(m_pMainWnd.get()))
        pFrame->EnableSampling(m_settings.m_bEnableDownSampling != 0, true);

    QueueCommandLineFiles(arguments);
    return true;
}

int CVellumineApp::ExitInstance(int nExitCode)
{
    DestroyWindowAndDocument();
    m_pSusieHost.reset();

    // Without the lists nothing was read, and writing now would wipe the file's.
    if (!m_pRecentFolderList || !m_pRecentFileList)
        return nExitCode;
    CProfileSection profile(kRecentFolderSection);
    profile.WriteString(QStringLiteral("OpenPath"), m_strOpenPath);
    profile.WriteString(QStringLiteral("SavePath"), m_strSavePath);
    m_pRecentFolderList->WriteList(profile);
    m_pRecentFolderList.reset();
    m_pRecentFileList->WriteList(profile);
    m_pRecentFileList.reset();
    profile.SetSection(kOutputSizeSection);
    profile.WriteString(kOutputSizeKey, FormatOutputSize(m_defaultOutputSize));
    store(profile, m_bSessionEnded);
    return nExitCode;
}

void CVellumineApp::EndSession(int nSignal)
{
    if (m_bSessionEnded)
        return;
    m_bSessionEnded = true;
    QStringList unsaved;
    for (int i = 0; m_pDocument && i < m_pDocument->GetEntryCount(); ++i) {
        if (const ImageEntry* pEntry = m_pDocument->GetEntry(i); pEntry->m_bModified)
            unsaved << pEntry->m_strName;
    }
    if (!unsaved.isEmpty()) {
        const QString strLine = tr("vellmn: 終了の要求 (シグナル %1) を受けたため、保存していない画像の変更を破棄しました: %2\n")
                                    .arg(nSignal)
                                    .arg(unsaved.join(tr("、")));
        std::fputs(strLine.toLocal8Bit().constData(), stderr);
        std::fflush(stderr);
    }
    // Nested loops (a dialog, a question) end too; one that begins from now
    // on returns at once.
    QCoreApplication::exit(0);
}

void CVellumineApp::OpenCommandLineFiles(const QStringList& arguments)
{
    for (const QString& strArg : arguments) {
        if (strArg.isEmpty())
            continue;
        const QString strPath = firstMatch(strArg);
        if (!strPath.isEmpty()) {
            OpenDocumentFile(strPath);
        } else {
            // On the terminal that named it; the window opens the others.
            const QString strText = QString::asprintf(LoadStringId(IDS_NOT_FOUND).toUtf8().constData(),
                                                      strArg.toUtf8().constData());
            std::fprintf(stderr, "vellmn: %s\n", strText.toLocal8Bit().constData());
        }
    }
}

void CVellumineApp::QueueCommandLineFiles(const QStringList& arguments)
{
    for (const QString& strArg : arguments) {
        if (!strArg.isEmpty())
            m_commandLineQueue << strArg;
    }
    m_nCommandLineTotal = int(m_commandLineQueue.size());
    if (m_commandLineQueue.isEmpty())
        return;
    m_bCommandLineStarted = false;
    QWindow* pWindow = m_pMainWnd ? m_pMainWnd->windowHandle() : nullptr;
    if (pWindow && m_pMainWnd->isVisible() && !pWindow->isExposed()) {
        // The frame is painted while its expose event is handled; the files
        // come after that. A window the system never exposes waits no longer.
        m_pFirstPaintWindow = pWindow;
        pWindow->installEventFilter(this);
        QTimer::singleShot(kFirstPaintWaitMs, this, &CVellumineApp::StartCommandLineQueue);
    } else {
        StartCommandLineQueue();
    }
}

bool CVellumineApp::eventFilter(QObject* pWatched, QEvent* pEvent)
{
    if (pWatched == m_pFirstPaintWindow && pEvent->type() == QEvent::Expose && m_pFirstPaintWindow->isExposed())
        StartCommandLineQueue();
    return QObject::eventFilter(pWatched, pEvent);
}

void CVellumineApp::StartCommandLineQueue()
{
    if (m_pFirstPaintWindow)
        m_pFirstPaintWindow->removeEventFilter(this);
    m_pFirstPaintWindow = nullptr;
    if (m_bCommandLineStarted)
        return;
    m_bCommandLineStarted = true;
    QMetaObject::invokeMethod(this, &CVellumineApp::OpenNextCommandLineFile, Qt::QueuedConnection);
}

void CVellumineApp::OpenNextCommandLineFile()
{
    if (m_commandLineQueue.isEmpty() || m_bSessionEnded)
        return;
    auto* pFrame = dynamic_cast<CAppFrame*>(m_pMainWnd.get());
    if (pFrame)
        pFrame->ShowOpeningProgress(m_nCommandLineTotal - int(m_commandLineQueue.size()) + 1, m_nCommandLineTotal);
    // Still queued while it opens: a question it asks runs an event loop.
    OpenCommandLineFiles({m_commandLineQueue.first()});
    m_commandLineQueue.removeFirst();
    pFrame = dynamic_cast<CAppFrame*>(m_pMainWnd.get());
    if (m_commandLineQueue.isEmpty()) {
        if (pFrame)
            pFrame->ShowOpeningProgress(0, m_nCommandLineTotal);
        return;
    }
    // Queued behind the repaint the picture just asked for.
    QMetaObject::invokeMethod(this, &CVellumineApp::OpenNextCommandLineFile, Qt::QueuedConnection);
}

// Returns the document when the picture is open, also when it already was, and null when it
// failed. Callers rely on that: OnRecentFile drops an entry after null.
CVellumineDoc* CVellumineApp::OpenDocumentFile(const QString& strFile)
{
    QString strPath = strFile;
    // Each end loses at most one quote, and the two are tested apart, so a single stray quote is
    // removed as well.
    if (strPath.startsWith(QLatin1Char('"')))
        strPath.remove(0, 1);
    if (strPath.endsWith(QLatin1Char('"')))
        strPath.chop(1);
    if (strPath.isEmpty() || !m_pDocument)
        return nullptr;
    // Relative paths start at the current folder and dots are resolved: "/pics/a/../b.jpg" becomes
    // "/pics/b.jpg". The comparison below and the recent list thus get one form of the path.
    strPath = QDir::cleanPath(QDir::current().absoluteFilePath(QDir::fromNativeSeparators(strPath)));

    // A picture that is already the document's is not read again; its window only comes to the
    // front.
    if (IsSameFile(m_pDocument->GetPathName(), strPath)) {
        if (m_pMainWnd) {
            m_pMainWnd->activateWindow();
            m_pMainWnd->raise();
        }
        return m_pDocument.get();
    }

    // Opening one more picture never asks whether to save the ones open.
    m_pDocument->SetModifiedFlag(false);
    if (!m_pDocument->OnOpenDocument(strPath)) {
        // Whatever the failed open reset, the document again speaks for the
        // picture shown, so closing it still asks when it was changed.
        if (const ImageEntry* pShown = m_pDocument->GetCurrentEntry())
            m_pDocument->SyncDocumentState(pShown);
        return nullptr;
    }
    // Path, title and recent list change only after a successful open, so a failed one leaves no
    // trace in them. The views are updated last, when the document is complete.
    m_pDocument->SetPathName(strPath);
    m_pDocument->SetTitle(QFileInfo(strPath).fileName());
    AddToRecentFileList(strPath);
    m_pDocument->UpdateAllViews(0, nullptr);
    return m_pDocument.get();
}

void CVellumineApp::ReloadPlugins()
{
    // The old host is destroyed before a new one is made, so two never hold plug-ins at once. With
    // the option off it stays null.
    m_pSusieHost.reset();
    if (m_settings.m_bUseSusiePlugin) {
        m_pSusieHost = std::make_unique<CSusieHost>();
        m_pSusieHost->LoadPlugins(m_settings.m_bUseSusiePath != 0, m_settings.m_strSPIPath);
    }
}

void CVellumineApp::RebuildToolsMenu()
{
    if (auto* pFrame = dynamic_cast<CAppFrame*>(m_pMainWnd.get()))
        pFrame->RebuildToolsMenu(m_tools);
}

void CVellumineApp::SetOpenFolder(const QString& strFolder)
{
    m_strOpenPath = strFolder;
    // The list exists only between InitInstance and ExitInstance; outside that, just the path is
    // remembered.
    if (m_pRecentFolderList)
        m_pRecentFolderList->Add(strFolder);
}

void CVellumineApp::SetSaveFolder(const QString& strFolder)
{
    m_strSavePath = strFolder;
    if (m_pRecentFolderList)
        m_pRecentFolderList->Add(strFolder);
}

void CVellumineApp::AddToRecentFileList(const QString& strPath)
{
    if (m_pRecentFileList)
        m_pRecentFileList->Add(strPath);
}

QStringList CVellumineApp::RunOpenDialog(const QString& strFolder, const QStringList& filters, int& nFilterIndex)
{
    return ShowOpenFileDialog(m_pMainWnd.get(), strFolder, filters, nFilterIndex);
}

void CVellumineApp::DoOpenDialog(const QString& strFolder)
{
    // The dialog works on a copy, so m_nFilterIndex changes only when files were chosen.
    int nFilterIndex = m_nFilterIndex;
    const QStringList files = RunOpenDialog(strFolder, QtFileFilters(OpenFilterText()), nFilterIndex);
    if (files.isEmpty())  // cancelled: the filter stays as it was
        return;
    m_nFilterIndex = nFilterIndex;
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    // Restores the cursor however the function is left; each override needs its own restore.
    const auto restoreCursor = qScopeGuard([] { QGuiApplication::restoreOverrideCursor(); });
    for (const QString& strPath : files)
        OpenDocumentFile(strPath);
}

QString CVellumineApp::ChooseSavePath(const QString& strDefaultName, const QString& strInitialFolder)
{
    QFileDialog dlg(m_pMainWnd.get());
    UseOwnFileDialog(dlg);
    dlg.setAcceptMode(QFileDialog::AcceptSave);
    dlg.setFileMode(QFileDialog::AnyFile);
    dlg.setNameFilters(QtFileFilters(LoadStringId(IDS_SAVE_FILTER)));
    dlg.setDefaultSuffix(QStringLiteral("jpg"));
    // A name that holds a folder starts there instead of the remembered one.
    const QString strName = QDir::fromNativeSeparators(strDefaultName);
    if (strName.contains(QLatin1Char('/'))) {
        const QFileInfo info(strName);
        dlg.setDirectory(info.absolutePath());
        dlg.selectFile(info.fileName());
    } else {
        if (!strInitialFolder.isEmpty())
            dlg.setDirectory(strInitialFolder);
        dlg.selectFile(strName);
    }
    if (dlg.exec() != QDialog::Accepted)
        return QString();
    return dlg.selectedFiles().value(0);
}

bool CVellumineApp::OnCommand(UINT nID)
{
    if (nID >= ID_FILE_MRU_FIRST && nID <= ID_FILE_MRU_LAST) {
        OnRecentFile(int(nID - ID_FILE_MRU_FIRST));
        return true;
    }
    if (nID >= ID_FOLDER_MRU_FIRST && nID <= ID_FOLDER_MRU_LAST) {
        OnRecentFolder(int(nID - ID_FOLDER_MRU_FIRST));
        return true;
    }
    switch (nID) {
    case ID_FILE_NEW:
        OnFileNew();
        return true;
    case ID_FILE_OPEN:
        DoOpenDialog(m_strOpenPath);
        return true;
    case ID_TOOL_CLEAR_HISTORY:
        OnClearHistory();
        return true;
    case ID_TOOL_SETTINGS:
        OnSettings();
        return true;
    case ID_TOOL_PHOTO_SETTINGS:
        OnPhotoSettings();
        return true;
    case ID_TOOL_REGISTER:
        OnToolRegister();
        return true;
    case ID_APP_ABOUT:
        OnAppAbout();
        return true;
    case ID_APP_EXIT:
        OnAppExit();
        return true;
    case ID_HELP:
        OnHelp();
        return true;
    case ID_OPTION_OPTIMIZE_CODING:
        OnOptimizeCoding();
        return true;
    default:
        return false;
    }
}

bool CVellumineApp::OnUpdateCommand(CCmdUI& cmdUI)
{
    // An item only for a filled slot; with none, the placeholder is disabled.
    const UINT nID = cmdUI.m_nID;
    if (nID >= ID_FILE_MRU_FIRST && nID <= ID_FILE_MRU_LAST) {
        cmdUI.Enable(m_pRecentFileList && !(*m_pRecentFileList)[int(nID - ID_FILE_MRU_FIRST)].isEmpty());
        return true;
    }
    if (nID >= ID_FOLDER_MRU_FIRST && nID <= ID_FOLDER_MRU_LAST) {
        cmdUI.Enable(m_pRecentFolderList && !(*m_pRecentFolderList)[int(nID - ID_FOLDER_MRU_FIRST)].isEmpty());
        return true;
    }
    switch (nID) {
    case ID_FILE_NEW:
    case ID_FILE_OPEN:
    case ID_TOOL_CLEAR_HISTORY:
    case ID_TOOL_SETTINGS:
    case ID_TOOL_PHOTO_SETTINGS:
    case ID_TOOL_REGISTER:
    case ID_APP_ABOUT:
    case ID_APP_EXIT:
    case ID_HELP:
        cmdUI.Enable(true);
        return true;
    case ID_OPTION_OPTIMIZE_CODING:
        cmdUI.Enable(true);
        cmdUI.SetCheck(m_settings.m_bOptimizeCoding != 0 ? 1 : 0);
        return true;
    default:
        return false;
    }
}

// The first time, at start-up, it makes the one document and its window; after
// that it only resets the document, whose pictures stay open.
void CVellumineApp::OnFileNew()
{
    if (m_pDocument) {
        m_pDocument->OnNewDocument();
        return;
    }
    m_pDocument = CreateDocument();
    m_pDocument->SetApp(this);
    // Before the first picture opens, the command line's included.
    m_pDocument->SetPhotoOptions(m_photoSettings.ToPhotoOptions());
    m_pDocument->SetOptimizeCoding(m_settings.m_bOptimizeCoding != 0);
    connect(m_pDocument.get(), &CVellumineDoc::TitleChanged, this, &CVellumineApp::UpdateFrameTitle);
    CreateMainWindow();
    m_pDocument->OnNewDocument();
    UpdateFrameTitle(m_pDocument->GetTitle());
}

// Without a factory the application runs with a document and no window. The frame is given to the
// document only when it is a CDocFrame.
void CVellumineApp::CreateMainWindow()
{
    if (!m_frameFactory)
        return;
    m_pMainWnd = m_frameFactory(*this, *m_pDocument);
    if (auto* pFrame = dynamic_cast<CDocFrame*>(m_pMainWnd.get()))
        m_pDocument->SetFrame(pFrame);
}

void CVellumineApp::ShowMainWindow()
{
    if (!m_pMainWnd)
        return;
    if (m_nCmdShow == SW_SHOWMAXIMIZED)
        m_pMainWnd->showMaximized();
    else
        m_pMainWnd->show();
    // Paints at once instead of waiting for the event loop, so the window is drawn before the
    // command line's pictures are loaded.
    m_pMainWnd->repaint();
    m_pMainWnd->setAcceptDrops(true);
}

void CVellumineApp::UpdateFrameTitle(const QString& strDocTitle)
{
    if (!m_pMainWnd)
        return;
    // The string holds several fields split by line breaks; the first is the application's name. A
    // document title "a.jpg" is put before it with " - " between them.
    const QString strAppTitle = LoadStringId(IDR_MAINFRAME).section(QLatin1Char('\n'), 0, 0);
    m_pMainWnd->setWindowTitle(strDocTitle.isEmpty() ? strAppTitle
                                                     : strDocTitle + QLatin1String(" - ") + strAppTitle);
}

void CVellumineApp::OnAppAbout()
{
    CAboutDlg dlg(m_pMainWnd.get());
    dlg.exec();
}

QString CVellumineApp::HelpPagePath()
{
    return QCoreApplication::applicationDirPath() +
           QLatin1String(InstalledUiLanguage() == EUiLanguage::English ? "/vellmn_en.htm" : "/vellmn.htm");
}

// Our own window, so the page opens without a desktop browser; a second
// request brings the one window forward.
void CVellumineApp::OnHelp()
{
    if (!m_pHelpWnd) {
        auto pHelpWnd = std::make_unique<CHelpWindow>(m_pMainWnd.get());
        if (!pHelpWnd->Load(HelpPagePath())) {
            VlmMessageBox(LoadStringId(IDS_HELP_PAGE_MISSING).arg(QDir::toNativeSeparators(HelpPagePath())),
                          MB_OK | MB_ICONEXCLAMATION);
            return;
        }
        if (m_pMainWnd)  // first over the main window, later where the user left it
            pHelpWnd->move(m_pMainWnd->geometry().center() - pHelpWnd->rect().center());
        m_pHelpWnd = pHelpWnd.release();
    }
    m_pHelpWnd->show();
    m_pHelpWnd->raise();
    m_pHelpWnd->activateWindow();
}

void CVellumineApp::OnAppExit()
{
    // Closing the window sends it a close event, which it can refuse; quitting directly would skip
    // that.
    if (m_pMainWnd)
        m_pMainWnd->close();
}

void CVellumineApp::OnRecentFile(int nIndex)
{
    if (!m_pRecentFileList)
        return;
    // A copy, because opening files can reorder the list while the path is still needed.
    const QString strPath = (*m_pRecentFileList)[nIndex];
    // An empty slot does nothing, and after a successful open the entry stays.
    if (strPath.isEmpty() || OpenDocumentFile(strPath))
        return;
    // The document has said why. Found again by name: a folder's open dialog
    // may have put other files on the list meanwhile.
    m_pRecentFileList->Remove(findEntry(*m_pRecentFileList, strPath));
}

void CVellumineApp::OnRecentFolder(int nIndex)
{
    if (!m_pRecentFolderList)
        return;
    const QString strFolder = (*m_pRecentFolderList)[nIndex];
    if (strFolder.isEmpty())
        return;
    // An existing folder only starts the open dialog, and cancelling that keeps the entry. A
    // folder that is gone is reported and then taken off the list.
    if (QFileInfo(strFolder).isDir()) {
        DoOpenDialog(strFolder);
        return;
    }
    VlmMessageBox(LoadStringId(IDS_NOT_FOUND).replace(QLatin1String("%s"), QDir::toNativeSeparators(strFolder)),
                  MB_OK | MB_ICONEXCLAMATION);
    m_pRecentFolderList->Remove(findEntry(*m_pRecentFolderList, strFolder));
}

// The menus show the lists afresh each time they open, so nothing needs redrawing.
void CVellumineApp::OnClearHistory()
{
    CClearHistoryDlg dlg(m_pMainWnd.get());
    if (dlg.exec() != QDialog::Accepted)
        return;
    if (dlg.m_bFileHistory && m_pRecentFileList)
        for (int i = 0; i < m_pRecentFileList->GetSize(); ++i)
            m_pRecentFileList->Remove(0);
    if (dlg.m_bFolderHistory) {
        if (m_pRecentFolderList)
            for (int i = 0; i < m_pRecentFolderList->GetSize(); ++i)
                m_pRecentFolderList->Remove(0);
        // The remembered folders count as folder history too. Left as they were, ExitInstance
        // would write them back to the file.
        m_strOpenPath.clear();
        m_strSavePath.clear();
    }
}

void CVellumineApp::ShowImageInfo(const ImageEntry& entry)
{
    CImageInfoDlg dlg(entry, m_pMainWnd.get());
    dlg.exec();
}

void CVellumineApp::OnSettings()
{
    CSettingsDlg dlg(m_pMainWnd.get());
    dlg.m_params = m_settings.m_defaultParams;
    dlg.m_bEnableDownSampling = m_settings.m_bEnableDownSampling;
    dlg.m_bUseSusiePlugin = m_settings.m_bUseSusiePlugin;
    dlg.m_bUseSusiePath = m_settings.m_bUseSusiePath;
    dlg.m_strSPIPath = m_settings.m_strSPIPath;
    dlg.m_bClearClipboard = m_settings.m_bClearClipboard;
    dlg.m_nClearClipboardSize = uint32_t(m_settings.m_nClearClipboardSize);
    if (dlg.exec() != QDialog::Accepted)
        return;

    m_settings.m_defaultParams = dlg.m_params;
    m_settings.m_bEnableDownSampling = dlg.m_bEnableDownSampling;
    if (auto* pFrame = dynamic_cast<CAppFrame*>(m_pMainWnd.get()))
        pFrame->EnableSampling(m_settings.m_bEnableDownSampling != 0, true);
    m_settings.m_bUseSusiePlugin = dlg.m_bUseSusiePlugin;
    m_settings.m_bUseSusiePath = dlg.m_bUseSusiePath;
    m_settings.m_strSPIPath = dlg.m_strSPIPath;
    m_settings.m_bClearClipboard = dlg.m_bClearClipboard;
    m_settings.m_nClearClipboardSize = int(dlg.m_nClearClipboardSize);

    CProfileSection profile(QStringLiteral("Settings"));
    m_settings.Save(profile);
    store(profile);
    // Even when nothing changed: a plug-in put into the folder meanwhile loads now.
    ReloadPlugins();
}

void CVellumineApp::OnPhotoSettings()
{
    CPhotoSettingsDlg dlg(m_pMainWnd.get());
    dlg.m_settings = m_photoSettings;
    if (dlg.exec() != QDialog::Accepted)
        return;
    m_photoSettings = dlg.m_settings;
    CProfileSection profile(QStringLiteral("Settings"));
    m_photoSettings.Save(profile);
    store(profile);
    if (m_pDocument)
        m_pDocument->SetPhotoOptions(m_photoSettings.ToPhotoOptions());
}

void CVellumineApp::OnOptimizeCoding()
{
    m_settings.m_bOptimizeCoding = m_settings.m_bOptimizeCoding ? 0 : 1;
    CProfileSection profile(QStringLiteral("Settings"));
    profile.WriteFlag(CAppSettings::kOptimizeCodingKey, m_settings.m_bOptimizeCoding);
    store(profile);
    if (m_pDocument)
        m_pDocument->SetOptimizeCoding(m_settings.m_bOptimizeCoding != 0);
}

void CVellumineApp::OnToolRegister()
{
    CToolListDlg dlg(m_pMainWnd.get());
    dlg.m_tools.Copy(m_tools);
    if (dlg.exec() != QDialog::Accepted)
        return;
    m_tools.Copy(dlg.m_tools);
    CProfileSection profile(QStringLiteral("Tool"));
    m_tools.SaveTools(profile);
    store(profile);
    RebuildToolsMenu();
}
