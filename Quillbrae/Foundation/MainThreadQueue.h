#pragma once

#include <QCoreApplication>
#include <QMetaObject>

#include <coroutine>
#include <utility>

namespace quillbrae {

// Runs the callable on the main thread, from its queue of posted events, behind every event posted
// before it; returns at once. Callable from any thread; one queue keeps what one thread posts in
// order. The callable is copied and must not throw.
template <class Callable>
void postToMainThread(Callable callable)
{
    QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(callable), Qt::QueuedConnection);
}

// Resumes the awaiting coroutine from the main thread's queue of posted events, behind every event
// posted before it. Work that reports from another thread posts each report before it ends, so once
// this resumes, every report made before the work ended has been handled, even when the work had
// ended before it was awaited.
struct AfterPostedEvents {
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> awaiting) const
    {
        postToMainThread([awaiting] { awaiting.resume(); });
    }
    void await_resume() const noexcept { }
};

} // namespace quillbrae
