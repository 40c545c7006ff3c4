#pragma once

#include <QCoreApplication>
#include <QThreadPool>

#include <qcoro/qcorotask.h>

#include <exception>
#include <optional>
#include <utility>

namespace quillbrae::testing {

namespace detail {

template <class T>
struct TaskOutcome {
    std::optional<T> value;
    std::exception_ptr error;
};

// Catches inside the coroutine what would otherwise be lost in QCoro's own waiting coroutine.
template <class T>
QCoro::Task<TaskOutcome<T>> outcomeOf(QCoro::Task<T> task)
{
    TaskOutcome<T> outcome;
    try {
        outcome.value.emplace(co_await task);
    } catch (...) {
        outcome.error = std::current_exception();
    }
    co_return outcome;
}

} // namespace detail

// Waits for the task as QCoro::waitFor does and throws again whatever the task threw. QCoro::waitFor
// itself cannot carry an exception out: it would wait for ever instead.
template <class T>
T waitForTask(QCoro::Task<T> task)
{
    detail::TaskOutcome<T> outcome = QCoro::waitFor(detail::outcomeOf(std::move(task)));
    if (outcome.error)
        std::rethrow_exception(outcome.error);
    return std::move(*outcome.value);
}

// The same for a task without a result.
inline void waitForTask(QCoro::Task<> task)
{
    waitForTask([](QCoro::Task<> inner) -> QCoro::Task<bool> {
        co_await inner;
        co_return true;
    }(std::move(task)));
}

// Lets every run on the thread pool end and the main thread take in what they delivered: a run's
// end reaches the main thread as a posted event, and what that event starts posts at most a few more.
inline void drainRuns()
{
    QThreadPool::globalInstance()->waitForDone();
    for (int round = 0; round < 3; ++round)
        QCoreApplication::sendPostedEvents();
}

} // namespace quillbrae::testing
