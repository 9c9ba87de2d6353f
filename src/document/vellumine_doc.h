#pragma once
// The one document: every open picture as an ImageEntry in tab order, the
// current one, and the background job of each. All of it runs on the
// user-interface thread; the workers hand their results back through events.
#include "codec/jpeg_params.h"
#include "document/image_entry.h"
#include "document/photo_options.h"
#include "document/score_keeper.h"
#include "document/visible_region.h"
#include "platform/cmd_target.h"
#include "sizing/size_prober.h"

#include <QObject>
#include <QString>

#include <memory>
#include <vector>

class QTemporaryDir;

class CDib;
class CDocApp;
class CDocFrame;
class CDocView;
class CMemFile;
class CNotifyReceiver;

class CVellumineDoc : public QObject, public CCmdTarget {
    Q_OBJECT
public:
    explicit CVellumineDoc(QObject* pParent = nullptr);
    // Stops and waits for every worker that reads the pictures (jobs, scores,
    // size probes) before the pictures go.
    ~CVellumineDoc() override;

    // The main frame (none during start-up and shut-down) and the views. A
    // change of frame first waits for the running jobs: they notify the frame
    // they were started with, which may be about to go.
    void SetFrame(CDocFrame* pFrame);
    CDocFrame* GetFrame() const { return m_pFrame; }
    // The application: plug-in host, remembered folders, dialogs; none in some tests.
    void SetApp(CDocApp* pApp) { m_pApp = pApp; }
    CDocApp* GetApp() const { return m_pApp; }
    void AddView(CDocView* pView);
    void RemoveView(CDocView* pView);
    void UpdateAllViews(int nHint, ImageEntry* pEntry);

    // The defaults copied into every record that is added while no
    // application is set; with one, its current defaults are taken.
    void SetDefaultParams(const JpegParams& params) { m_defaultParams = params; }
    // Every compression from now on (jobs, size probes, saving) optimises its
    // Huffman tables or not; the shown picture is compressed again at once.
    void SetOptimizeCoding(bool bOptimize);
    bool GetOptimizeCoding() const { return m_nOptimizeCoding != 0; }
    // What compressing with params means now: the one place every compression
    // takes the coding from.
    JpegEncoding EncodingFor(const JpegParams& params) const { return {params, m_nOptimizeCoding}; }
    // Pictures opened from now on are turned (or not) accordingly; the
    // metadata rule applies at once to every open picture: its sizes are
    // measured anew and the shown one is compressed again.
    void SetPhotoOptions(const PhotoOptions& options);
    const PhotoOptions& GetPhotoOptions() const { return m_photoOptions; }

    int GetEntryCount() const { return int(m_entries.size()); }
    ImageEntry* GetEntry(int nIndex) const;
    int GetCurrentIndex() const { return m_nCurrent; }
    ImageEntry* GetCurrentEntry() const { return GetEntry(m_nCurrent); }
    CDib* GetSourceImage() const;
    CDib* GetOutputImage() const;
    // The parts of the running job's result already made for the current
    // record, exact, to paint over its output until the whole arrives; empty
    // otherwise. The serial changes whenever they do.
    const std::vector<CRegionPiece>& GetRegionPieces() const;
    uint64_t GetRegionSerial() const { return m_nRegionSerial; }
    const CColourTransform& GetRegionColour() const { return m_regionColour; }
    int GetPasteCount() const { return m_nPasteCount; }
    int GetTwainCount() const { return m_nTwainCount; }
    // True while a scanner's dialogs are up: nothing may close then.
    bool IsScanning() const { return m_bScanning; }

    // 1 when the record was added and made current, 0 when it was destroyed.
    int AddEntry(std::unique_ptr<ImageEntry> pEntry);
    // For pasted and scanned records: names the record from its source's
    // counter, adds it, and uses the number up only when that succeeded.
    int AddNamedEntry(std::unique_ptr<ImageEntry> pEntry);
    void SetCurrent(int nIndex);
    void SyncDocumentState(const ImageEntry* pEntry);
    // 1: a job was started; 0: nothing to do or no thread; -1: busy, retry later.
    int StartCompression(const JpegParams& params, bool bMarkModified);
    // The current record's output size: a size made before is shown at once,
    // another is resized in the background first. Everything that judges or
    // saves the picture then works on the resized one. New records start with
    // the last size set (or the application's default).
    void SetOutputSize(const OutputSize& size);

    int CanCloseAll();
    void CloseCurrent();
    void CloseAll();
    bool IsAnyJobBusy() const;
    // True while the record's result is being scored.
    bool IsScoring(const ImageEntry* pEntry) const { return m_scores.IsScoring(pEntry); }
    const CScoreKeeper& GetScores() const { return m_scores; }
    CScoreKeeper& GetScores() { return m_scores; }
    // Sizes at other qualities: the size curve and the target search.
    CSizeProber& GetSizing() { return m_sizing; }

    // The framework document's state, mirroring the current record.
    const QString& GetPathName() const { return m_strPathName; }
    const QString& GetTitle() const { return m_strTitle; }
    void SetPathName(const QString& strPath) { m_strPathName = strPath; }
    void SetTitle(const QString& strTitle);
    bool IsModified() const { return m_bModified; }
    void SetModifiedFlag(bool bModified = true) { m_bModified = bModified; }
    // Asks "%1 への変更を保存しますか?" when modified; false keeps what was to be discarded.
    bool SaveModified();

    // The new-document reset: default title, no path, not modified. The
    // records and the current index stay.
    void OnNewDocument();
    // Reads the file into a new record and adds it; true when one was added.
    // Never clears the records. The caller has already made the path absolute.
    virtual bool OnOpenDocument(const QString& strPath);
    // Writes the current record's source image as JPEG with the frame's
    // current parameters; the old file is replaced only when all of it was written.
    virtual bool OnSaveDocument(const QString& strPath);

    // The temporary bitmap for the tools: "$VLMTMP.BMP" in a private folder
    // made on first use and removed with the document. Empty until then.
    const QString& GetTempFile() const { return m_strTempFile; }
    // Writes the picture to the temporary bitmap; 0 after message 192.
    int WriteTempBitmap(const CDib* pImage);

    bool OnCommand(UINT nID) override;
    bool OnUpdateCommand(CCmdUI& cmdUI) override;

signals:
    void TitleChanged(const QString& strTitle);
    // Every picture's measured sizes were dropped: the metadata rule changed.
    void SizesForgotten();
    // Another record became current, or the current one's parameters, size
    // or score changed.
    void EntryChanged();

protected:
    // The save dialog, proposing strPath (or, when empty, the title), then the
    // save. True when the file was written.
    virtual bool DoSave(const QString& strPath, bool bReplace);
    virtual bool CanPaste() const;
    virtual void OnEditPaste();
    // The job's working memory, the last job's when there is one; tests
    // replace it to make growth fail.
    virtual std::unique_ptr<CMemFile> CreateWorkFile() const;

    bool event(QEvent* pEvent) override;

private:
    int IndexOf(const ImageEntry* pEntry) const;
    // Lets every running worker end, answering its progress notices, and takes its result.
    void DrainJobs();
    CNotifyReceiver* NotifyReceiver() const;
    bool DoFileSave();
    void OnJobDone(QEvent* pEvent);
    void OnRegionDone(QEvent* pEvent);
    void DropRegion(const ImageEntry* pEntry);
    void FinishJob(ImageEntry* pEntry);
    void OnScored(ImageEntry* pEntry);
    void RefreshStaleOutput();
    // The stream saving writes for the record's output: its parameters,
    // coding and markers. Empty when it cannot be made.
    QByteArray OutputStream(ImageEntry& entry);
    // nReduction 0: fitted to the pane.
    // Resizes the record's original to its output size, or shows the size
    // made before; 1 when a resize was started.
    int ApplyOutputSize(ImageEntry* pEntry);
    void OnResizeDone(QEvent* pEvent);
    // Makes pImage the picture everything judges; the old results go.
    void ReplaceSource(ImageEntry* pEntry, std::shared_ptr<CDib> pImage);
    void StopResizing();
    void SetReduction(int nReduction);
    void OnTool(int nIndex);
    void OnTwainAcquire();
    void OnTwainSelect();

    std::vector<std::unique_ptr<ImageEntry>> m_entries;
    // Memory the next job may write into: the output a finished job replaced
    // (shown by no view any more) and the last job's work file. A picture of
    // the same size then costs no fresh pages.
    std::unique_ptr<CDib> m_pSpareOutput;
    mutable std::unique_ptr<CMemFile> m_pSpareFile;
    int m_nCurrent = -1;
    int m_nPasteCount = 1;
    int m_nTwainCount = 1;
    bool m_bScanning = false;
    // While the jobs of a frame that goes are drained, and from the destructor
    // on: nothing may start a job then.
    bool m_bTearingDown = false;
    // While a picture is shown for the close question.
    bool m_bAskingToClose = false;
    QString m_strTempFile;
    std::unique_ptr<QTemporaryDir> m_pTempDir;

    QString m_strPathName;
    QString m_strTitle;
    bool m_bModified = false;

    // What OnRegionDone took, for the record whose job made it.
    std::vector<CRegionPiece> m_regionPieces;
    const ImageEntry* m_pRegionEntry = nullptr;
    uint64_t m_nRegionSerial = 0;
    CColourTransform m_regionColour;

    CDocFrame* m_pFrame = nullptr;
    CDocApp* m_pApp = nullptr;
    std::vector<CDocView*> m_views;
    JpegParams m_defaultParams;
    int32_t m_nOptimizeCoding = 1;
    uint64_t m_nNextResizeSerial = 1;
    PhotoOptions m_photoOptions;
    // Destroyed before the records: it waits for the jobs that read them.
    CScoreKeeper m_scores{[this](ImageEntry* pEntry) { OnScored(pEntry); }};
    // Stopped before the records go: its workers read their pictures.
    CSizeProber m_sizing;
};
