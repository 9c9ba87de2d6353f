#pragma once
// The application object: the settings, the plug-in host, the recent lists and
// the tool list for the whole run; start-up, shut-down and the application's
// commands. One per process, created after the QApplication, used on the
// user-interface thread only.
#include "app/app_settings.h"
#include "app/photo_settings.h"
#include "app/tool_array.h"
#include "document/doc_interfaces.h"
#include "platform/cmd_target.h"
#include "resources/command_ids.h"

#include <QObject>
#include <QPointer>
#include <QWindow>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class CHelpWindow;
class CRecentList;
class CSusieHost;
class CVellumineApp;
class CVellumineDoc;
class QWidget;

// What start-up asks of the main frame once it is shown. A main window that
// is not a CAppFrame is simply not asked.
class CAppFrame {
public:
    virtual ~CAppFrame() = default;
    // The Tools menu from the list; entries past kToolLimit get no item.
    virtual void RebuildToolsMenu(const CToolArray& tools) = 0;
    // The quality bar's permission to change the down-sampling mode.
    virtual void EnableSampling(bool bEnable, bool bRemember) = 0;
    // Start-up opens its files one after another: nOpening of nTotal is
    // being opened; nOpening 0 when they are all done.
    virtual void ShowOpeningProgress(int /*nOpening*/, int /*nTotal*/) {}
};

class CVellumineApp : public QObject, public CCmdTarget, public CDocApp {
    Q_OBJECT
public:
    // Sent by no menu, so not among the menu commands: start-up and the
    // document's reset use it. The others are in resources/command_ids.h.
    enum : UINT { ID_FILE_NEW = 57600 };
    enum : int { SW_SHOWNORMAL = 1, SW_SHOWMAXIMIZED = 3 };

    // Makes the main window for the new document: a widget that, once the real
    // frame exists, is also the document's CDocFrame and a CAppFrame. The
    // application owns it, so it must not delete itself when closed.
    using FrameFactory = std::function<std::unique_ptr<QWidget>(CVellumineApp& app, CVellumineDoc& doc)>;

    explicit CVellumineApp(QObject* pParent = nullptr);
    ~CVellumineApp() override;

    // Set before InitInstance; without one the document has no window.
    void SetFrameFactory(FrameFactory factory) { m_frameFactory = std::move(factory); }
    // The frame sets it while it is created, from its stored show state.
    void SetShowCommand(int nCmdShow) { m_nCmdShow = nCmdShow; }

    // Reads the INI file, creates the document and its window and shows it;
    // the files the arguments (those after the program name) name are opened
    // from the event loop once the window has painted (QueueCommandLineFiles).
    bool InitInstance(const QStringList& arguments);
    // Writes the remembered folders and the recent lists back; returns nExitCode.
    int ExitInstance(int nExitCode);
    // A signal ended the session: every event loop ends now, without the
    // questions closing asks, and the exit goes on as after quitting. Changes
    // nobody can be asked about are named on stderr.
    void EndSession(int nSignal);
    bool IsSessionEnded() const { return m_bSessionEnded; }

    // The first match of each argument (wildcards allowed in the file name);
    // an argument matching nothing is reported on stderr and skipped.
    void OpenCommandLineFiles(const QStringList& arguments);
    // The same one argument at a time from the event loop, after the main
    // window's first frame (or kFirstPaintWaitMs without one), so the window
    // paints at once and each picture shows as soon as it is decoded.
    void QueueCommandLineFiles(const QStringList& arguments);
    bool IsOpeningCommandLineFiles() const { return !m_commandLineQueue.isEmpty(); }
    static constexpr int kFirstPaintWaitMs = 500;
    // The single-document open: the document, or none when nothing was opened.
    CVellumineDoc* OpenDocumentFile(const QString& strFile);

    void ReloadPlugins();
    void RebuildToolsMenu();

    CSusieHost* GetSusieHost() const override { return m_pSusieHost.get(); }
    void SetOpenFolder(const QString& strFolder) override;
    void SetSaveFolder(const QString& strFolder) override;
    QString GetSaveFolder() const override { return m_strSavePath; }
    void AddToRecentFileList(const QString& strPath) override;
    // The open dialog in strFolder, then every chosen file opened in the
    // dialog's order; a file that fails does not stop the others.
    void DoOpenDialog(const QString& strFolder) override;
    QString ChooseSavePath(const QString& strDefaultName, const QString& strInitialFolder) override;

    bool OnCommand(UINT nID) override;
    bool OnUpdateCommand(CCmdUI& cmdUI) override;

    // The settings dialog changes these and saves them itself.
    CAppSettings& GetSettings() { return m_settings; }
    const CAppSettings& GetSettings() const { return m_settings; }
    JpegParams GetDefaultParams() const override { return m_settings.m_defaultParams; }
    // Kept in our own section, written at the end of the run.
    OutputSize GetDefaultOutputSize() const override { return m_defaultOutputSize; }
    void SetDefaultOutputSize(const OutputSize& size) override { m_defaultOutputSize = size; }
    // The photo settings dialog changes these, saves them and hands them to the document.
    const CPhotoSettings& GetPhotoSettings() const { return m_photoSettings; }
    const QString& GetOpenPath() const { return m_strOpenPath; }
    const QString& GetSavePath() const { return m_strSavePath; }
    // The open dialog's filter last chosen, 0 the first; kept for the run only.
    int GetFilterIndex() const { return m_nFilterIndex; }
    void SetFilterIndex(int nIndex) { m_nFilterIndex = nIndex; }
    // Null before start-up and after shut-down.
    CRecentList* GetRecentFolderList() const { return m_pRecentFolderList.get(); }
    CRecentList* GetRecentFileList() const { return m_pRecentFileList.get(); }
    CToolArray& GetTools() { return m_tools; }
    const CToolArray& GetTools() const override { return m_tools; }
    void ShowImageInfo(const ImageEntry& entry) override;

    CVellumineDoc* GetDocument() const { return m_pDocument.get(); }
    QWidget* GetMainWnd() const { return m_pMainWnd.get(); }

    // vellmn.htm in the executable's folder; vellmn_en.htm in English.
    static QString HelpPagePath();

protected:
    // The one document; tests give one that records what it is asked to open.
    virtual std::unique_ptr<CVellumineDoc> CreateDocument();
    // The open-file dialog (ShowOpenFileDialog); tests answer in its place.
    virtual QStringList RunOpenDialog(const QString& strFolder, const QStringList& filters, int& nFilterIndex);
    bool eventFilter(QObject* pWatched, QEvent* pEvent) override;

private:
    void StartCommandLineQueue();
    void OpenNextCommandLineFile();
    void OnFileNew();
    void CreateMainWindow();
    void ShowMainWindow();
    void UpdateFrameTitle(const QString& strDocTitle);
    void DestroyWindowAndDocument();
    void OnAppAbout();
    void OnHelp();
    void OnAppExit();
    void OnRecentFile(int nIndex);
    void OnRecentFolder(int nIndex);
    void OnClearHistory();
    void OnSettings();
    void OnPhotoSettings();
    void OnOptimizeCoding();
    void OnToolRegister();

    CAppSettings m_settings;  // default parameters, down-sampling, plug-ins, clipboard rule
    CPhotoSettings m_photoSettings;  // upright turning and the metadata saving keeps
    OutputSize m_defaultOutputSize;
    std::unique_ptr<CSusieHost> m_pSusieHost;
    QString m_strOpenPath;
    QString m_strSavePath;
    int m_nFilterIndex = 0;
    std::unique_ptr<CRecentList> m_pRecentFolderList;
    CToolArray m_tools;
    std::unique_ptr<CRecentList> m_pRecentFileList;

    QStringList m_commandLineQueue;  // what start-up has still to open, in order
    int m_nCommandLineTotal = 0;
    bool m_bCommandLineStarted = false;
    QPointer<QWindow> m_pFirstPaintWindow;  // watched for its first frame

    int m_nCmdShow = SW_SHOWNORMAL;
    bool m_bSessionEnded = false;
    FrameFactory m_frameFactory;
    // Destroyed window first: its views unregister from the document.
    std::unique_ptr<CVellumineDoc> m_pDocument;
    std::unique_ptr<QWidget> m_pMainWnd;
    QPointer<CHelpWindow> m_pHelpWnd;  // the one help window, once asked for
};
