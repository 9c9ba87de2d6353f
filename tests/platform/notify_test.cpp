/*
 * Checks that SendNotify returns only after the receiver has handled the notice, from its own
 * thread or another, and that PostNotify leaves the notice queued until events are processed.
 */
#include "platform/notify.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QThread>

#include <atomic>

TEST(Notify, SendFromAnotherThreadWaitsUntilHandled)
{
    CRecordingReceiver receiver;
    std::atomic<size_t> seenAfterSend{0};
    QThread* pWorker = QThread::create([&] {
        SendNotify(&receiver, 1029, 7, 42);
        // The receiver's thread has handled it before Send returned.
        seenAfterSend = receiver.m_notices.size();
        PostNotify(&receiver, 1029, 0, 43);
    });
    pWorker->start();
    // The worker's send needs this thread to handle the notice, so events must be pumped here; a
    // bare wait() would deadlock.
    while (!pWorker->isFinished())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    pWorker->wait();
    delete pWorker;
    EXPECT_EQ(seenAfterSend.load(), 1u);
    // The posted notice may still be queued when the worker finishes.
    QCoreApplication::processEvents();
    ASSERT_EQ(receiver.m_notices.size(), 2u);
    EXPECT_EQ(receiver.m_notices[0].wParam, 7u);
    EXPECT_EQ(receiver.m_notices[1].lParam, 43);
}

TEST(Notify, SendOnOwnThreadIsADirectCallAndPostIsQueued)
{
    CRecordingReceiver receiver;
    SendNotify(&receiver, 1029, 1, 2);
    EXPECT_EQ(receiver.m_notices.size(), 1u);
    PostNotify(&receiver, 1029, 0, 2);
    EXPECT_EQ(receiver.m_notices.size(), 1u);
    QCoreApplication::processEvents();
    EXPECT_EQ(receiver.m_notices.size(), 2u);
}
