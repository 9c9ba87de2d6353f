#pragma once
// The signals that end a session (SIGTERM, SIGHUP: a logout without session
// management, a stopped user session, kill) handled on the user-interface
// thread: the handler only writes the signal's number into a pipe, and the
// pipe's notifier calls back from the event loop, where anything may be done.
// One per process. A signal ignored when the program started (SIGHUP under
// nohup) stays ignored.
#include <QObject>

#include <functional>
#include <vector>

class QSocketNotifier;

class CSessionSignals : public QObject {
public:
    explicit CSessionSignals(std::function<void(int)> onSignal, QObject* pParent = nullptr);
    // The signals' default actions again.
    ~CSessionSignals() override;
    CSessionSignals(const CSessionSignals&) = delete;
    CSessionSignals& operator=(const CSessionSignals&) = delete;

private:
    void OnReadable();

    std::function<void(int)> m_onSignal;
    std::vector<int> m_handled;
    int m_fdRead = -1;
    QSocketNotifier* m_pNotifier = nullptr;
};
