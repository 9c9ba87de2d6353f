#pragma once
// What the document needs of the main frame and of the views. The real frame
// and views implement these; tests use recording fakes. Everything here is
// called on the user-interface thread.
#include "codec/jpeg_params.h"
#include "resize/output_size.h"

#include <QByteArray>
#include <QPoint>
#include <QRect>
#include <QString>

#include <vector>

class CDib;
class CSusieHost;
class CToolArray;
class CNotifyReceiver;
class ImageEntry;

enum : int {
    HINT_SHOW_ENTRY = 1,   // the record (or none) became current, or its reduction changed
    HINT_LEAVE_ENTRY = 2,  // the record is about to stop being current
    HINT_SCORED = 3,       // the current record's score has finished
};

class CDocFrame {
public:
    virtual ~CDocFrame() = default;

    // Appends and selects a tab for the record; its index, or -1.
    virtual int AddFileTab(ImageEntry* pEntry) = 0;
    // Removes tab nIndex (all tabs for -1); the index to show next, -1 for none.
    virtual int RemoveFileTab(int nIndex) = 0;
    // Selects tab nIndex without telling anyone: the record is current already.
    virtual void SelectFileTab(int nIndex) = 0;
    // Status texts, progress and (when switching) the quality bar from the record.
    virtual void ShowEntryStatus(ImageEntry* pEntry, bool bSwitching) = 0;

    virtual bool IsZoomFixed() const = 0;
    virtual void SetZoomFixed(bool bFixed) = 0;
    virtual QPoint GetZoomCenter() const = 0;
    virtual void SetZoomCenter(const QPoint& ptCenter) = 0;

    // The parts of the current picture (its pixels) that the compressed view
    // and its zoom view show, for a job to make first; the compressed view's
    // only where its parts paint exactly (RegionPaintsExactly).
    virtual std::vector<QRect> GetShownRegions() const { return {}; }
    // The running job's parts have arrived (GetRegionPieces): paint them.
    virtual void ShowRegionPieces() {}

    // The main window's receiver of WM_COMPRESSNOTIFY; null sends nothing.
    // It must outlive every job started while it was given out.
    virtual CNotifyReceiver* GetNotifyReceiver() = 0;

    virtual void NoteClipboardCopy(const CDib* pImage) = 0;
    // The result with the stream saving writes for it, for others to take as
    // it is; an empty stream copies the picture alone.
    virtual void NoteOutputCopy(const CDib* pImage, const QByteArray&) { NoteClipboardCopy(pImage); }

    // The parameters the quality bar and the progressive and grayscale
    // commands show now: what saving writes.
    virtual JpegParams GetCurrentParams() const = 0;

    // While a scanner's own dialogs are up: the wait cursor over the main
    // window only (the scanner's dialogs keep the ordinary pointer), the main
    // window taking no input, and brought to the front afterwards. Nothing
    // for a frame without a window.
    virtual void ShowWaitCursor(bool /*bShow*/) {}
    virtual void EnableMainWindow(bool /*bEnable*/) {}
    virtual void ActivateMainWindow() {}
};

// What the document needs of the application object.
class CDocApp {
public:
    virtual ~CDocApp() = default;

    // The plug-in host; null while plug-ins are off.
    virtual CSusieHost* GetSusieHost() const = 0;
    // Remember the folder and put it on the recent-folder list.
    virtual void SetOpenFolder(const QString& strFolder) = 0;
    virtual void SetSaveFolder(const QString& strFolder) = 0;
    virtual QString GetSaveFolder() const = 0;
    virtual void AddToRecentFileList(const QString& strPath) = 0;
    // The open dialog in strFolder; each chosen file is opened.
    virtual void DoOpenDialog(const QString& strFolder) = 0;
    // The save dialog; the chosen full path, or empty when cancelled.
    virtual QString ChooseSavePath(const QString& strDefaultName, const QString& strInitialFolder) = 0;
    // The parameters a picture opened now starts with.
    virtual JpegParams GetDefaultParams() const = 0;
    // The output size last chosen, which a picture opened now starts with; a
    // choice made becomes it.
    virtual OutputSize GetDefaultOutputSize() const { return {}; }
    virtual void SetDefaultOutputSize(const OutputSize& /*size*/) {}
    // The registered tools, in menu order.
    virtual const CToolArray& GetTools() const = 0;
    // The image information dialog for the record, run modally over the main window.
    virtual void ShowImageInfo(const ImageEntry& entry) = 0;
};

class CDocView {
public:
    virtual ~CDocView() = default;
    // nHint: HINT_SHOW_ENTRY, HINT_LEAVE_ENTRY, or anything else to just repaint.
    virtual void OnUpdate(int nHint, ImageEntry* pEntry) = 0;
};
