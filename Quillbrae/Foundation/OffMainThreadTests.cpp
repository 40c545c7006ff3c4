/*
 * Checks two things about offMainThread and its awaiter. First, an awaited future resumes its
 * coroutine only from the event queue. Second, the work runs on a pool thread, its exception
 * reaches the awaiting coroutine with its own type, and that coroutine resumes on the main thread.
 * Each test starts a coroutine lambda that writes into locals passed by reference, then runs
 * events with QTest::qWaitFor for up to five seconds.
 */
#include "Foundation/OffMainThread.h"

#include <QCoreApplication>
#include <QTest>
#include <QThread>

#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>

namespace quillbrae {
namespace {

// A future that has finished before it is awaited still resumes its coroutine from the event
// queue: the caller's own code after the call runs first.
TEST(OffMainThread, AFinishedFutureResumesOnlyWhenTheEventsRunAgain)
{
    std::optional<int> received;
    [](std::optional<int>& received) -> QCoro::Task<> {
        detail::QueuedFutureResumption<int> resumption(QtFuture::makeReadyFuture(7));
        received = co_await resumption;
    }(received);
    // The future was ready, yet nothing arrived yet: the watcher's finished signal sits in the
    // queue until qWaitFor processes events.
    EXPECT_FALSE(received);
    EXPECT_TRUE(QTest::qWaitFor([&] { return received.has_value(); }, 5000));
    EXPECT_EQ(received, 7);
}

TEST(OffMainThread, TheWorkRunsOnAnotherThreadAndItsErrorKeepsItsType)
{
    QThread* worker = nullptr;
    std::optional<std::string> caught;
    bool resumedHere = false;
    [](QThread*& worker, std::optional<std::string>& caught, bool& resumedHere) -> QCoro::Task<> {
        auto work = [&worker] {
            worker = QThread::currentThread();
            throw std::invalid_argument("the table has no header");
        };
        try {
            co_await offMainThread(std::move(work));
        } catch (const std::invalid_argument& failure) {
            caught = failure.what();
        }
        // Set after the catch, so it records the thread the coroutine resumed on even when the
        // work threw.
        resumedHere = QThread::currentThread() == QCoreApplication::instance()->thread();
    }(worker, caught, resumedHere);
    EXPECT_TRUE(QTest::qWaitFor([&] { return caught.has_value(); }, 5000));
    EXPECT_NE(worker, QCoreApplication::instance()->thread());
    EXPECT_EQ(caught, "the table has no header");
    EXPECT_TRUE(resumedHere);
}

} // namespace
} // namespace quillbrae
