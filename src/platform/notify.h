#pragma once
// Notices between threads. A receiver lives on one thread; SendNotify waits
// until that thread has handled the notice (a direct call when the sender is
// on it), PostNotify queues the notice and returns at once.
#include "platform/win_types.h"

#include <QObject>

#include <mutex>
#include <vector>

class CNotifyReceiver : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // Called on the receiver's thread.
    virtual void OnNotify(UINT nMsg, WPARAM wParam, LPARAM lParam) = 0;

protected:
    bool event(QEvent* pEvent) override;
};

void SendNotify(CNotifyReceiver* pReceiver, UINT nMsg, WPARAM wParam, LPARAM lParam);
void PostNotify(CNotifyReceiver* pReceiver, UINT nMsg, WPARAM wParam, LPARAM lParam);

// The notices of a pass that runs beside an earlier one: held back, in order,
// until Open(), so the receiver still sees the earlier pass's notices first;
// from then on passed on as they come. Used from any threads.
class CNoticeGate {
public:
    explicit CNoticeGate(CNotifyReceiver* pReceiver);

    void Send(UINT nMsg, WPARAM wParam, LPARAM lParam);
    // Sends what was held back; a gate never opened drops it.
    void Open();

private:
    struct Held {
        UINT nMsg;
        WPARAM wParam;
        LPARAM lParam;
    };
    CNotifyReceiver* m_pReceiver;
    std::mutex m_mutex;  // also keeps the order while the held notices go out
    bool m_bOpen = false;
    std::vector<Held> m_held;  // room made up front: holding never allocates
};
