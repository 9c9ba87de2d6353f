#pragma once
// What the document needs of the main frame and of the views. The real frame
// and views implement these; tests use recording fakes. Everything here is
// called on the user-interface thread.
#include <QPoint>

class CDib;
class CNotifyReceiver;
class ImageEntry;

enum : int {
    HINT_SHOW_ENTRY = 1,   // the record (or none) became current, or its reduction changed
    HINT_LEAVE_ENTRY = 2,  // the record is about to stop being current
};

class CDocFrame {
public:
    virtual ~CDocFrame() = default;

    // Appends and selects a tab for the record; its index, or -1.
    virtual int AddFileTab(ImageEntry* pEntry) = 0;
    // Removes tab nIndex (all tabs for -1); the index to show next, -1 for none.
    virtual int RemoveFileTab(int nIndex) = 0;
    // Status texts, progress and (when switching) the quality bar from the record.
    virtual void ShowEntryStatus(ImageEntry* pEntry, bool bSwitching) = 0;

    virtual bool IsZoomFixed() const = 0;
    virtual void SetZoomFixed(bool bFixed) = 0;
    virtual QPoint GetZoomCenter() const = 0;
    virtual void SetZoomCenter(const QPoint& ptCenter) = 0;

    // The main window's receiver of WM_COMPRESSNOTIFY; null sends nothing.
    // It must outlive every job started while it was given out.
    virtual CNotifyReceiver* GetNotifyReceiver() = 0;

    virtual void NoteClipboardCopy(const CDib* pImage) = 0;
};

class CDocView {
public:
    virtual ~CDocView() = default;
    // nHint: HINT_SHOW_ENTRY, HINT_LEAVE_ENTRY, or anything else to just repaint.
    virtual void OnUpdate(int nHint, ImageEntry* pEntry) = 0;
};
