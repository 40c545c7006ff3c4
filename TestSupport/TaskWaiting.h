#pragma once

#include <qcoro/qcorotask.h>

#include <exception>
#include <optional>
#include <utility>

namespace quillbrae::testing {

// Waits for the task as QCoro::waitFor does, running the event loop meanwhile, and gives back its
// result or throws what the task threw. QCoro::waitFor alone never returns from a task that throws,
// and needs a result it can default-construct.
template <class T>
T waitForTask(QCoro::Task<T> task)
{
    struct Outcome {
        std::optional<T> value;
        std::exception_ptr error;
    };
    auto outcome = [](QCoro::Task<T> awaited) -> QCoro::Task<Outcome> {
        Outcome ended;
        try {
            ended.value.emplace(co_await awaited);
        } catch (...) {
            // Thrown again below, on the waiting side.
            ended.error = std::current_exception();
        }
        co_return ended;
    }(std::move(task));
    Outcome ended = QCoro::waitFor(outcome);
    if (ended.error)
        std::rethrow_exception(ended.error);
    return std::move(*ended.value);
}

} // namespace quillbrae::testing
