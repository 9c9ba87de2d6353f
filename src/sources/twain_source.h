#pragma once
// One scanner acquisition: opens the data source manager and its default
// source, lets the source show its own dialog, and keeps the image of the last
// native transfer. The scan and source-choice commands make one on the stack,
// use it and close whatever it opened. Everything runs on the user-interface
// thread; RunModalLoop runs the program's events while the source is up.
#include "platform/global_memory.h"
#include "platform/main_window.h"
#include "sources/twain.h"

#include <QString>

class CTwainSource {
public:
    CTwainSource();
    // Closes whatever is still open. The image belongs to whoever asked for it.
    ~CTwainSource();
    CTwainSource(const CTwainSource&) = delete;
    CTwainSource& operator=(const CTwainSource&) = delete;

    void SetIdentity(const char* pszInfo, const char* pszProductName, const char* pszManufacturer,
                     const char* pszProductFamily);

    bool OpenSourceManager();
    // False only when the manager refused to close.
    bool CloseSourceManager();
    bool OpenSource();
    bool CloseSource();
    // The selection's return code; TWRC_FAILURE without a dialog while a source is open.
    TW_UINT16 SelectSource();
    TW_UINT16 SetNativeTransfer();
    bool EnableSource(TW_BOOL bShowUI);
    bool DisableSource();

    // True when the source is enabled and images are awaited. hWnd plays no
    // part: the parent is the one SetIdentity found.
    bool Acquire(HWND hWnd, TW_BOOL bShowUI, TW_UINT16 nTransfer);
    // Returns once no source is open any more.
    void RunModalLoop();
    // True when the source consumed the message.
    bool ProcessEvent(VLM_MSG* pMsg, HWND hWnd);
    void DoNativeTransfers();
    void CloseAfterTransfers();
    // The last image; the caller frees the block once it has read it.
    HGLOBAL GetImageHandle() const { return m_hImage; }
    void ChooseSource(const char* pszInfo, const char* pszProductName, const char* pszManufacturer,
                      const char* pszProductFamily);

    bool IsManagerOpen() const { return m_bDsmOpen != 0; }
    bool IsSourceOpen() const { return m_bDsOpen != 0; }
    bool IsSourceEnabled() const { return m_bDsEnabled != 0; }
    const TW_IDENTITY& GetSourceIdentity() const { return m_srcId; }
    const TW_IDENTITY& GetAppIdentity() const { return m_appId; }

    // The folder the manager library is looked for in (the program's own
    // folder unless set); tests point it elsewhere. Empty restores the default.
    static void SetManagerFolder(const QString& strFolder);
    static QString GetManagerPath();

private:
    TW_UINT16 CallDsm(TW_IDENTITY* pDest, TW_UINT32 nDG, TW_UINT16 nDAT, TW_UINT16 nMSG, TW_MEMREF pData);
    void FreeImage();
    void SetImage(TW_HANDLE hImage);

    int m_bDsmOpen;
    void* m_hDsmLib;
    TW_IDENTITY m_appId;
    TW_IDENTITY m_srcId;
    int m_bDsOpen;
    int m_bDsEnabled;
    DSMENTRYPROC m_pfnDsmEntry;
    TW_USERINTERFACE m_ui;
    HWND m_hWndParent;
    TW_UINT16 m_nTransfer;
    HGLOBAL m_hImage;
};
