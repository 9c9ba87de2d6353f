#pragma once
// Notices between threads. A receiver lives on one thread; SendNotify waits
// until that thread has handled the notice (a direct call when the sender is
// on it), PostNotify queues the notice and returns at once.
#include "platform/win_types.h"

#include <QObject>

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
