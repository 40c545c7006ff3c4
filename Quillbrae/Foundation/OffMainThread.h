#pragma once

#include <QFutureWatcher>
#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcorotask.h>

#include <coroutine>
#include <exception>
#include <optional>
#include <type_traits>
#include <utility>

namespace quillbrae {

namespace detail {

// Waits for a future through the awaiting thread's event queue even when the future has already
// finished, so a caller never sees the rest of its coroutine run before it returns.
template <class Result>
class QueuedFutureResumption {
public:
    explicit QueuedFutureResumption(QFuture<Result> future) : future_(std::move(future)) { }

    bool await_ready() const noexcept { return false; }

    void await_suspend(std::coroutine_handle<> awaiting)
    {
        auto* watcher = new QFutureWatcher<Result>();
        QObject::connect(watcher, &QFutureWatcherBase::finished, [watcher, awaiting] {
            watcher->deleteLater();
            awaiting.resume();
        });
        // A finished future's watcher posts its signal rather than emitting it here.
        watcher->setFuture(future_);
    }

    // Taken rather than copied: a result may be a whole table.
    Result await_resume() { return future_.takeResult(); }

private:
    QFuture<Result> future_;
};

} // namespace detail

// Runs blocking work on the global thread pool and resumes the awaiting coroutine on its own
// thread, from its event queue, once the work is done. Whatever the work throws is thrown again
// in the awaiting coroutine, with its own type: a pool thread would otherwise turn it into an
// opaque exception. Callers pass the work as a named value for the same reason as below.
template <class Work>
auto offMainThread(Work work) -> QCoro::Task<std::invoke_result_t<Work&>>
{
    using Result = std::invoke_result_t<Work&>;
    struct Outcome {
        std::conditional_t<std::is_void_v<Result>, bool, std::optional<Result>> value{};
        std::exception_ptr error;
    };
    // Named rather than temporary: g++ 12 mishandles temporaries with destructors inside a
    // co_await expression.
    detail::QueuedFutureResumption<Outcome> resumption(QtConcurrent::run([work = std::move(work)]() mutable {
        Outcome result;
        try {
            if constexpr (std::is_void_v<Result>)
                work();
            else
                result.value.emplace(work());
        } catch (...) {
            // Carried to the awaiting thread and thrown there.
            result.error = std::current_exception();
        }
        return result;
    }));
    Outcome outcome = co_await resumption;
    if (outcome.error)
        std::rethrow_exception(outcome.error);
    if constexpr (!std::is_void_v<Result>)
        co_return std::move(*outcome.value);
}

} // namespace quillbrae
