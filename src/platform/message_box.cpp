/*
 * Passes each message to the installed handler, or to the console default when there is none, and
 * counts it for the calling thread.
 */
#include "platform/message_box.h"

#include "resources/string_table.h"

#include <cstdio>
#include <mutex>

namespace {
std::mutex g_handlerMutex;
MessageBoxHandler g_handler;
thread_local unsigned t_nShown = 0;
}  // namespace

int ConsoleMessageBox(const QString& strText, unsigned nType)
{
    std::fprintf(stderr, "%s\n", strText.toLocal8Bit().constData());
    switch (nType & MB_TYPEMASK) {
    case MB_OK: return IDOK;
    case MB_YESNO: return IDNO;
    default: return IDCANCEL;
    }
}

MessageBoxHandler SetMessageBoxHandler(MessageBoxHandler handler)
{
    std::lock_guard lock(g_handlerMutex);
    // After the swap the parameter holds the previous handler, ready to return.
    std::swap(g_handler, handler);
    return handler;
}

int VlmMessageBox(const QString& strText, unsigned nType)
{
    // The handler is copied under the lock but called outside it, so one that blocks or shows
    // another message cannot deadlock on the mutex.
    MessageBoxHandler handler;
    {
        std::lock_guard lock(g_handlerMutex);
        handler = g_handler;
    }
    ++t_nShown;
    return handler ? handler(strText, nType) : ConsoleMessageBox(strText, nType);
}

int VlmMessageBox(unsigned nStringId, unsigned nType)
{
    return VlmMessageBox(LoadStringId(nStringId), nType);
}

unsigned VlmMessageCount()
{
    return t_nShown;
}

void ReportOutOfMemory()
{
    VlmMessageBox(IDS_OUT_OF_MEMORY, MB_OK | MB_ICONHAND);
}
