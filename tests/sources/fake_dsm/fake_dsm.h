#pragma once
// A scripted scanner manager for the acquisition tests: it records every
// triplet it receives and answers from per-message queues, falling back to
// plain success (no notice for MSG_PROCESSEVENT) when a queue is empty.
#include "sources/twain.h"

#include <cstddef>
#include <cstdint>

struct FakeDsmAnswer {
    TW_UINT16 rc = TWRC_SUCCESS;
    TW_UINT16 twMessage = MSG_NULL;  // MSG_PROCESSEVENT: the notice
    TW_UINT16 count = 0;             // MSG_ENDXFER: images still pending
    uintptr_t handle = 0;            // MSG_GET: a raw handle value, when no image is made
    int image = 0;                   // MSG_GET: non-zero makes a 1x1 gray image of this value
    const char* product = nullptr;   // MSG_USERSELECT / MSG_GETDEFAULT: the identity's product name
};

struct FakeDsmRecord {
    TW_IDENTITY appAtOpen;     // the origin identity of MSG_OPENDSM
    void* parentAtOpen;        // the parent window handle given to MSG_OPENDSM
    TW_CAPABILITY capability;  // the last MSG_SET
    TW_ONEVALUE container;     // its container's value
    size_t nContainerSize;
    TW_USERINTERFACE ui;       // the last MSG_ENABLEDS
};

extern "C" {
typedef void (*FakeDsmResetProc)();
typedef void (*FakeDsmPushProc)(TW_UINT16 nDAT, TW_UINT16 nMSG, const FakeDsmAnswer* pAnswer);
// The triplets received since the reset, as "OPENDSM OPENDS SET ...".
typedef const char* (*FakeDsmLogProc)();
typedef const FakeDsmRecord* (*FakeDsmRecordProc)();
}
