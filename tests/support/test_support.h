#pragma once
// Helpers shared by the tests.
#include "image/dib.h"
#include "platform/message_box.h"
#include "platform/notify.h"

#include <QString>

#include <mutex>
#include <vector>

// Records every notice it receives, on its own thread.
class CRecordingReceiver : public CNotifyReceiver {
public:
    struct Notice {
        UINT nMsg;
        WPARAM wParam;
        LPARAM lParam;
    };
    void OnNotify(UINT nMsg, WPARAM wParam, LPARAM lParam) override;
    std::vector<Notice> m_notices;
};

// Installs a message box handler that records the texts and gives a fixed
// answer, for as long as it lives. Safe to call from any thread.
class CMessageRecorder {
public:
    explicit CMessageRecorder(int nAnswer = IDOK);
    ~CMessageRecorder();
    std::vector<QString> Texts() const;

private:
    mutable std::mutex m_mutex;
    std::vector<QString> m_texts;
    int m_nAnswer;
    MessageBoxHandler m_previous;
};

// A 40-byte bitmap header for a bottom-up picture.
BITMAPINFOHEADER MakeInfoHeader(int nWidth, int nHeight, int nBitCount, DWORD nCompression = BI_RGB);

// The pixels of a 24-bit picture as 0xRRGGBB, top row first.
std::vector<uint32_t> Pixels24(const CDib& dib);

// A fresh temporary folder for one test, removed with it.
QString MakeTempDir();
