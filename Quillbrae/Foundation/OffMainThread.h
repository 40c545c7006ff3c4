#pragma once

#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcorofuture.h>
#include <qcoro/qcorotask.h>

#include <exception>
#include <optional>
#include <type_traits>
#include <utility>

namespace quillbrae {

// Runs blocking work on the global thread pool and resumes the awaiting coroutine on its own
// thread once the work is done. Whatever the work throws is thrown again in the awaiting
// coroutine, with its own type: a pool thread would otherwise turn it into an opaque exception.
// Callers pass the work as a named value for the same reason as below.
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
    QFuture<Outcome> future = QtConcurrent::run([work = std::move(work)]() mutable {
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
    });
    Outcome outcome = co_await future;
    if (outcome.error)
        std::rethrow_exception(outcome.error);
    if constexpr (!std::is_void_v<Result>)
        co_return std::move(*outcome.value);
}

} // namespace quillbrae
