/*
 * Wraps the module's exported functions in a class that a test creates, scripts and then
 * questions. Creating it loads the module, clears old state and redirects the acquisition;
 * destroying it puts the folder setting back to empty. The static helpers build the common steps,
 * so a script reads as a list of what the scanner does.
 */
#pragma once
// The test's side of the scripted manager: loads the same module the
// acquisition loads (so both see one script and one log), points the
// acquisition at its folder, and builds script steps.
#include "fake_dsm.h"
#include "sources/twain_source.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <dlfcn.h>

struct FakeDsmStep {
    TW_UINT16 nDAT;
    TW_UINT16 nMSG;
    FakeDsmAnswer answer;
};

class CFakeDsm {
public:
    CFakeDsm()
    {
        // RTLD_NODELETE keeps the module and its globals in memory after dlclose, so the Reset
        // below is what gives each test a fresh script and log.
        m_hModule = dlopen(VLM_FAKE_DSM_DIR "/TWAIN_32.so", RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
        EXPECT_NE(m_hModule, nullptr) << dlerror();
        if (!m_hModule)
            return;
        m_pfnReset = reinterpret_cast<FakeDsmResetProc>(dlsym(m_hModule, "FakeDsm_Reset"));
        m_pfnPush = reinterpret_cast<FakeDsmPushProc>(dlsym(m_hModule, "FakeDsm_Push"));
        m_pfnLog = reinterpret_cast<FakeDsmLogProc>(dlsym(m_hModule, "FakeDsm_Log"));
        m_pfnRecord = reinterpret_cast<FakeDsmRecordProc>(dlsym(m_hModule, "FakeDsm_Record"));
        EXPECT_TRUE(m_pfnReset && m_pfnPush && m_pfnLog && m_pfnRecord);
        Reset();
        CTwainSource::SetManagerFolder(QStringLiteral(VLM_FAKE_DSM_DIR));
    }
    ~CFakeDsm()
    {
        CTwainSource::SetManagerFolder(QString());
        if (m_hModule)
            dlclose(m_hModule);
    }
    CFakeDsm(const CFakeDsm&) = delete;
    CFakeDsm& operator=(const CFakeDsm&) = delete;

    // Reset checks this itself; Script, Log and Record call straight through the pointers, so they
    // need a loaded module.
    bool IsLoaded() const { return m_pfnReset && m_pfnPush && m_pfnLog && m_pfnRecord; }
    void Reset() { if (IsLoaded()) m_pfnReset(); }
    // Adds to what is already queued. Steps for different messages may be listed in any order.
    void Script(const std::vector<FakeDsmStep>& steps)
    {
        for (const FakeDsmStep& step : steps)
            m_pfnPush(step.nDAT, step.nMSG, &step.answer);
    }
    // Returns a copy that later calls leave alone, whereas Record refers to the live record.
    std::string Log() const { return m_pfnLog(); }
    const FakeDsmRecord& Record() const { return *m_pfnRecord(); }

    static FakeDsmAnswer Rc(TW_UINT16 nRc)
    {
        FakeDsmAnswer a;
        a.rc = nRc;
        return a;
    }
    static FakeDsmStep Event(TW_UINT16 nNotice)
    {
        FakeDsmAnswer a;
        a.rc = TWRC_DSEVENT;
        a.twMessage = nNotice;
        return {DAT_EVENT, MSG_PROCESSEVENT, a};
    }
    // A transferred 1x1 gray image whose pixel is nValue.
    static FakeDsmStep Image(int nValue)
    {
        // nValue must not be 0, which would yield the raw handle, null here, instead of an image.
        FakeDsmAnswer a;
        a.rc = TWRC_XFERDONE;
        a.image = nValue;
        return {DAT_IMAGENATIVEXFER, MSG_GET, a};
    }
    // nCount is the number of images still to come: two pages are Image(10), EndXfer(1),
    // Image(20), EndXfer(0).
    static FakeDsmStep EndXfer(TW_UINT16 nCount)
    {
        FakeDsmAnswer a;
        a.count = nCount;
        return {DAT_PENDINGXFERS, MSG_ENDXFER, a};
    }

private:
    void* m_hModule = nullptr;
    FakeDsmResetProc m_pfnReset = nullptr;
    FakeDsmPushProc m_pfnPush = nullptr;
    FakeDsmLogProc m_pfnLog = nullptr;
    FakeDsmRecordProc m_pfnRecord = nullptr;
};
