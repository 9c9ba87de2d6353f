/*
 * Turns SIGTERM and SIGHUP into calls on the event loop through a non-blocking pipe: the handler
 * writes the number, the notifier on the read end fires, and OnReadable passes the numbers to the
 * callback. The write end is a process-wide variable because a signal handler receives no context.
 * Where the platform is not Unix, nothing is installed and the callback is never called.
 */
#include "platform/session_signals.h"

#include <QSocketNotifier>

#include <utility>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {

// Set before the handler is installed and cleared after it is removed.
int s_fdWrite = -1;

extern "C" void writeSignalNumber(int nSignal)
{
    // write may change errno, which the interrupted code may be about to read.
    const int nSavedErrno = errno;
    const unsigned char byte = static_cast<unsigned char>(nSignal);
    // A full pipe already holds a number to read.
    [[maybe_unused]] const ssize_t nWritten = write(s_fdWrite, &byte, 1);
    errno = nSavedErrno;
}

}  // namespace

CSessionSignals::CSessionSignals(std::function<void(int)> onSignal, QObject* pParent)
    : QObject(pParent),
      m_onSignal(std::move(onSignal))
{
    int fds[2];
    // A second object stays inert: m_fdRead remains -1 and m_handled empty, so its destructor
    // leaves the first one's pipe alone.
    if (s_fdWrite >= 0 || pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    m_fdRead = fds[0];
    s_fdWrite = fds[1];
    m_pNotifier = new QSocketNotifier(m_fdRead, QSocketNotifier::Read, this);
    connect(m_pNotifier, &QSocketNotifier::activated, this, &CSessionSignals::OnReadable);

    struct sigaction action {};
    action.sa_handler = writeSignalNumber;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int nSignal : {SIGTERM, SIGHUP}) {
        struct sigaction former {};
        if (sigaction(nSignal, nullptr, &former) == 0 && former.sa_handler != SIG_IGN &&
            sigaction(nSignal, &action, nullptr) == 0)
            m_handled.push_back(nSignal);
    }
}

CSessionSignals::~CSessionSignals()
{
    // The handler goes before the pipe does, or a late signal would write to a closed or reused
    // descriptor.
    for (const int nSignal : m_handled)
        signal(nSignal, SIG_DFL);
    if (m_fdRead < 0)
        return;
    delete m_pNotifier;
    close(m_fdRead);
    close(s_fdWrite);
    s_fdWrite = -1;
}

void CSessionSignals::OnReadable()
{
    unsigned char numbers[16];
    // Numbers beyond sixteen stay in the pipe and fire the notifier again; a failed read gives -1
    // and the loop is skipped.
    const ssize_t nRead = read(m_fdRead, numbers, sizeof numbers);
    for (ssize_t i = 0; i < nRead; ++i)
        m_onSignal(numbers[i]);
}

#else

CSessionSignals::CSessionSignals(std::function<void(int)> onSignal, QObject* pParent)
    : QObject(pParent),
      m_onSignal(std::move(onSignal))
{
}

CSessionSignals::~CSessionSignals() = default;

void CSessionSignals::OnReadable() {}

#endif
