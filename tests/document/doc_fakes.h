#pragma once
// Recording stand-ins for the frame and the views, a document whose saving and
// working memory the tests control, and pictures to feed it.
#include "app/tool_array.h"
#include "document/compress_job.h"
#include "document/doc_interfaces.h"
#include "document/image_entry.h"
#include "document/vellumine_doc.h"
#include "image/clipboard.h"
#include "image/dib.h"
#include "platform/mem_file.h"
#include "platform/notify.h"

#include <QString>

#include <functional>
#include <memory>
#include <string>
#include <vector>

// The main window's receiver: records each notice with the record's state at
// that moment, on the user-interface thread.
class CNoticeProbe : public CNotifyReceiver {
public:
    struct Notice {
        UINT nMsg;
        WPARAM wParam;
        ImageEntry* pEntry;
        int32_t nState;
        bool bThreadSet;
        bool bHasOutput;
        DWORD nCompressedSize;
    };
    void OnNotify(UINT nMsg, WPARAM wParam, LPARAM lParam) override;
    int Completions(const ImageEntry* pEntry) const;

    std::vector<Notice> m_notices;
    std::function<void(const Notice&)> m_onNotice;
};

class CFakeFrame : public CDocFrame {
public:
    struct Status {
        ImageEntry* pEntry;
        bool bSwitching;
    };
    int AddFileTab(ImageEntry* pEntry) override;
    int RemoveFileTab(int nIndex) override;
    void SelectFileTab(int nIndex) override { m_nSelectedTab = nIndex; }
    void ShowEntryStatus(ImageEntry* pEntry, bool bSwitching) override { m_status.push_back({pEntry, bSwitching}); }
    bool IsZoomFixed() const override { return m_bZoomFixed; }
    void SetZoomFixed(bool bFixed) override { m_bZoomFixed = bFixed; }
    QPoint GetZoomCenter() const override { return m_ptZoomCenter; }
    void SetZoomCenter(const QPoint& pt) override { m_ptZoomCenter = pt; }
    CNotifyReceiver* GetNotifyReceiver() override { return &m_probe; }
    void NoteClipboardCopy(const CDib* pImage) override { m_copies.push_back(pImage); }
    JpegParams GetCurrentParams() const override { return m_currentParams; }
    void ShowWaitCursor(bool bShow) override { note(bShow ? "wait" : "/wait"); }
    void EnableMainWindow(bool bEnable) override { note(bEnable ? "enable" : "disable"); }
    void ActivateMainWindow() override { note("activate"); }
    std::vector<QRect> GetShownRegions() const override { return m_shownRegions; }
    void ShowRegionPieces() override
    {
        if (m_regionShown)
            m_regionShown();
    }
    JpegParams m_currentParams;
    std::vector<QRect> m_shownRegions;
    std::function<void()> m_regionShown;
    std::string m_strWindowLog;  // "wait disable enable activate /wait"

    std::vector<ImageEntry*> m_tabs;
    int m_nSelectedTab = -1;
    std::vector<Status> m_status;
    std::vector<const CDib*> m_copies;
    bool m_bZoomFixed = false;
    QPoint m_ptZoomCenter;
    CNoticeProbe m_probe;

private:
    void note(const char* psz)
    {
        if (!m_strWindowLog.empty())
            m_strWindowLog += ' ';
        m_strWindowLog += psz;
    }
};

// The application as the document sees it: records the folders, recent files
// and dialogs it is given; the save dialog answers m_strSaveAnswer (empty: cancelled).
class CFakeApp : public CDocApp {
public:
    struct SaveDialog {
        QString strDefaultName;
        QString strInitialFolder;
    };
    CSusieHost* GetSusieHost() const override { return m_pHost; }
    void SetOpenFolder(const QString& strFolder) override { m_openFolders.push_back(strFolder); }
    void SetSaveFolder(const QString& strFolder) override { m_strSaveFolder = strFolder; }
    QString GetSaveFolder() const override { return m_strSaveFolder; }
    void AddToRecentFileList(const QString& strPath) override { m_recentFiles.push_back(strPath); }
    void DoOpenDialog(const QString& strFolder) override { m_openDialogs.push_back(strFolder); }
    QString ChooseSavePath(const QString& strDefaultName, const QString& strInitialFolder) override
    {
        m_saveDialogs.push_back({strDefaultName, strInitialFolder});
        return m_strSaveAnswer;
    }
    JpegParams GetDefaultParams() const override { return m_defaultParams; }
    OutputSize GetDefaultOutputSize() const override { return m_defaultOutputSize; }
    void SetDefaultOutputSize(const OutputSize& size) override { m_defaultOutputSize = size; }
    const CToolArray& GetTools() const override { return m_tools; }
    void ShowImageInfo(const ImageEntry& entry) override { m_infoShown.push_back(&entry); }

    CSusieHost* m_pHost = nullptr;
    QString m_strSaveFolder;
    QString m_strSaveAnswer;
    std::vector<QString> m_openFolders;
    std::vector<QString> m_recentFiles;
    std::vector<QString> m_openDialogs;
    std::vector<SaveDialog> m_saveDialogs;
    JpegParams m_defaultParams;
    OutputSize m_defaultOutputSize;
    CToolArray m_tools;
    std::vector<const ImageEntry*> m_infoShown;
};

// Acts like the source view: keeps a scroll position, stores it on leave and
// takes the record's (scaled by its reduction) on show.
class CFakeView : public CDocView {
public:
    struct Hint {
        int nHint;
        ImageEntry* pEntry;
        bool operator==(const Hint&) const = default;
    };
    void OnUpdate(int nHint, ImageEntry* pEntry) override;

    std::vector<Hint> m_hints;
    QPoint m_ptScroll;  // in view pixels
    int m_nReduction = 1;
};

class CTestDoc : public CVellumineDoc {
public:
    bool DoSave(const QString& strPath, bool bReplace) override;
    std::unique_ptr<CMemFile> CreateWorkFile() const override;
    using CVellumineDoc::SaveModified;

    bool m_bSaveSucceeds = true;
    bool m_bWorkFileFails = false;
    size_t m_nWorkFileLimit = 0;  // with m_bWorkFileFails: the bytes it can hold
    std::vector<QString> m_savePaths;
    std::vector<QString> m_savedNames;  // the current record's name at each save
};

// Replaces the clipboard service for as long as it lives.
class CFakeClipboard : public CClipboard {
public:
    CFakeClipboard() : m_pPrevious(CClipboard::Install(this)) {}
    ~CFakeClipboard() override { CClipboard::Install(m_pPrevious); }
    bool IsDibAvailable() const override { return !m_block.isEmpty(); }
    bool SetDib(const QByteArray& packed) override
    {
        m_block = packed;
        m_jpeg.clear();
        return true;
    }
    bool SetDibAndJpeg(const QByteArray& packed, const QByteArray& jpeg) override
    {
        SetDib(packed);
        m_jpeg = jpeg;
        return true;
    }
    QByteArray GetDib() const override { return m_block; }
    bool OwnsClipboard() const override { return m_bOwner; }
    void Clear() override
    {
        m_block.clear();
        ++m_nClears;
    }

    QByteArray m_block;
    QByteArray m_jpeg;
    bool m_bOwner = false;  // whether the program still owns what it put there
    int m_nClears = 0;

private:
    CClipboard* m_pPrevious;
};

// A 24-bit picture with gradients and a pure blue block in its top-left quarter.
std::unique_ptr<CDib> MakePicture(int nWidth, int nHeight);
std::unique_ptr<ImageEntry> MakeEntry(const QString& strName, int nWidth = 32, int nHeight = 24,
                                      int32_t nSource = SOURCE_FILE, int32_t bModified = 0);
// A record whose file carried an XMP packet: each new metadata rule gives it
// new markers, so its output is then stale.
std::unique_ptr<ImageEntry> MakePhotoEntry(const QString& strName, int nWidth, int nHeight, int32_t bModified = 0);

// Runs the event loop until no job is busy and their notices and thread
// objects are delivered and deleted.
bool WaitForJobs(const CVellumineDoc& doc);
// How many of this process's threads the kernel runs at idle priority: the
// policy as the scheduler has it, not as QThread remembers it.
int IdleThreads();

// Runs the event loop until no score job runs and their results are delivered.
bool WaitForScores(const CVellumineDoc& doc);
