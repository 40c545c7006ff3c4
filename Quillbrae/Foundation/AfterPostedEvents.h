#pragma once

#include <QCoreApplication>
#include <QMetaObject>

#include <coroutine>

namespace quillbrae {

// Resumes the awaiting coroutine from the main thread's queue of posted events, behind every event
// posted before it. Work that reports from another thread posts each report before it ends, so once
// this resumes, every report made before the work ended has been handled.
struct AfterPostedEvents {
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> awaiting) const
    {
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [awaiting] { awaiting.resume(); }, Qt::QueuedConnection);
    }
    void await_resume() const noexcept { }
};

} // namespace quillbrae
