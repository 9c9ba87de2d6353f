/*
 * Brings notices to a receiver's OnNotify on its own thread, by direct call, blocking queued call
 * or posted event. CNoticeGate builds on SendNotify and stores notices until it is opened.
 */
#include "platform/notify.h"

#include <QCoreApplication>
#include <QEvent>
#include <QThread>

namespace {

const QEvent::Type kNotifyEventType = QEvent::Type(QEvent::registerEventType());

class CNotifyEvent : public QEvent {
public:
    CNotifyEvent(UINT nMsg, WPARAM wParam, LPARAM lParam)
        : QEvent(kNotifyEventType), m_nMsg(nMsg), m_wParam(wParam), m_lParam(lParam)
    {
    }
    UINT m_nMsg;
    WPARAM m_wParam;
    LPARAM m_lParam;
};

}  // namespace

bool CNotifyReceiver::event(QEvent* pEvent)
{
    if (pEvent->type() == kNotifyEventType) {
        auto* pNotify = static_cast<CNotifyEvent*>(pEvent);
        OnNotify(pNotify->m_nMsg, pNotify->m_wParam, pNotify->m_lParam);
        return true;
    }
    return QObject::event(pEvent);
}

void SendNotify(CNotifyReceiver* pReceiver, UINT nMsg, WPARAM wParam, LPARAM lParam)
{
    if (!pReceiver)
        return;
    // A blocking queued call to the current thread would wait for itself forever, hence the direct
    // call.
    if (pReceiver->thread() == QThread::currentThread()) {
        pReceiver->OnNotify(nMsg, wParam, lParam);
        return;
    }
    QMetaObject::invokeMethod(
        pReceiver, [pReceiver, nMsg, wParam, lParam] { pReceiver->OnNotify(nMsg, wParam, lParam); },
        Qt::BlockingQueuedConnection);
}

void PostNotify(CNotifyReceiver* pReceiver, UINT nMsg, WPARAM wParam, LPARAM lParam)
{
    // The event queue takes ownership of the event and deletes it after delivery.
    if (pReceiver)
        QCoreApplication::postEvent(pReceiver, new CNotifyEvent(nMsg, wParam, lParam));
}

CNoticeGate::CNoticeGate(CNotifyReceiver* pReceiver) : m_pReceiver(pReceiver)
{
    m_held.reserve(64);
}

void CNoticeGate::Send(UINT nMsg, WPARAM wParam, LPARAM lParam)
{
    // The lock stays held while the receiver handles the notice, so OnNotify must not call back
    // into this gate: the mutex is not recursive.
    std::lock_guard lock(m_mutex);
    if (m_bOpen)
        SendNotify(m_pReceiver, nMsg, wParam, lParam);
    else if (m_held.size() < m_held.capacity())  // past that, a progress step is not missed
        m_held.push_back({nMsg, wParam, lParam});
}

void CNoticeGate::Open()
{
    std::lock_guard lock(m_mutex);
    m_bOpen = true;
    for (const Held& held : m_held)
        SendNotify(m_pReceiver, held.nMsg, held.wParam, held.lParam);
    m_held.clear();
}
