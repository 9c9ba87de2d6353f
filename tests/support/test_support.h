#pragma once
// Helpers shared by the tests.
#include "image/dib.h"
#include "platform/message_box.h"
#include "platform/notify.h"

#include <QDir>
#include <QRgb>
#include <QString>

#include <functional>
#include <memory>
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
    // onShow runs while the box is "up", as a real box's event loop would run
    // timers and posted events.
    CMessageRecorder(int nAnswer, std::function<void(const QString& strText)> onShow);
    ~CMessageRecorder();
    std::vector<QString> Texts() const;

private:
    mutable std::mutex m_mutex;
    std::vector<QString> m_texts;
    int m_nAnswer;
    std::function<void(const QString&)> m_onShow;
    MessageBoxHandler m_previous;
};

// A 40-byte bitmap header for a bottom-up picture.
BITMAPINFOHEADER MakeInfoHeader(int nWidth, int nHeight, int nBitCount, DWORD nCompression = BI_RGB);

// A 24-bit picture whose pixel (x, y), y counted from the top, is pixel(x, y);
// an empty one when the memory cannot be had.
std::unique_ptr<CDib> MakePicture24(int nWidth, int nHeight, const std::function<QRgb(int x, int y)>& pixel);

// The pixels of a 24-bit picture as 0xRRGGBB, top row first.
std::vector<uint32_t> Pixels24(const CDib& dib);

// A fresh temporary folder for one test, removed with it.
QString MakeTempDir();

// The id of a process that has ended and been reaped; 0 if none could start.
qint64 EndedProcessId();

// Makes strDir the current folder, and restores the old one when it goes.
class CCurrentFolder {
public:
    explicit CCurrentFolder(const QString& strDir) : m_strOld(QDir::currentPath()) { QDir::setCurrent(strDir); }
    ~CCurrentFolder() { QDir::setCurrent(m_strOld); }

private:
    QString m_strOld;
};

// While it lives, the process runs as an ordinary user ("nobody") when the
// suite runs as root, as CI does, so that permission tests mean something
// there too; strDir and all in it are handed to that user first. Root stays
// the saved user, to come back to. Does nothing for other users.
class CUnprivilegedUser {
public:
    explicit CUnprivilegedUser(const QString& strDir);
    ~CUnprivilegedUser();
    CUnprivilegedUser(const CUnprivilegedUser&) = delete;
    CUnprivilegedUser& operator=(const CUnprivilegedUser&) = delete;

    // False when the suite runs as root and the user could not be changed.
    bool IsUnprivileged() const { return m_bChanged || !m_bRoot; }

private:
    bool m_bRoot = false;
    bool m_bChanged = false;
};

// The largest single allocation any thread made while it lived, for tests
// that a small input costs little memory. Only the sanitizer builds (which CI
// runs) can watch allocations: elsewhere IsWatching() is false and Largest() 0.
class CLargestAllocation {
public:
    CLargestAllocation();
    ~CLargestAllocation();
    CLargestAllocation(const CLargestAllocation&) = delete;
    CLargestAllocation& operator=(const CLargestAllocation&) = delete;

    static bool IsWatching();
    size_t Largest() const;
};
