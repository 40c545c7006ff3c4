#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <stop_token>
#include <type_traits>
#include <utility>
#include <vector>

namespace quillbrae {

namespace detail {

// Runs runElement(i) for i in [0, count) on the calling thread and the shared worker pool, at
// most max(maxConcurrency, 1) at a time, starting each next index when one finishes. Returns when
// every started element has finished. With a caller token (the failing variant), each element is given a
// token that stops when a sibling fails or the caller is cancelled, an element whose token has
// stopped fails with CancellationError without running, and a caller cancelled before the start or
// after any result but the last throws CancellationError. Without one, elements cannot be cancelled. Either way
// the first failure in completion order stops further starts, running elements are awaited, and
// then it is thrown; later failures are dropped.
void runBoundedMapping(std::size_t count, int maxConcurrency,
                       const std::function<void(std::size_t index, std::stop_token elementToken)>& runElement,
                       const std::stop_token* callerToken);

template <typename Result>
std::vector<Result> takeResults(std::vector<std::optional<Result>>& resultSlots)
{
    std::vector<Result> results;
    results.reserve(resultSlots.size());
    for (auto& slot : resultSlots)
        results.push_back(std::move(*slot));
    return results;
}

} // namespace detail

// Maps the inputs through the transform, at most maxConcurrency transforms at a time (values below
// 1 mean one at a time), a new one starting only when one finishes, in input order. Returns the
// results in input order, whatever the order of completion. The transform is called from several
// threads at once and is meant not to fail; should one throw anyway, no further element starts and
// the exception reaches the caller once the running ones have finished. Blocks until done; every
// element is transformed even if the caller meanwhile wants to stop (the transform decides what
// to return then).
template <typename Input, typename Transform>
auto concurrentMap(const std::vector<Input>& inputs, int maxConcurrency, Transform transform)
    -> std::vector<std::invoke_result_t<const Transform&, const Input&>>
{
    using Result = std::invoke_result_t<const Transform&, const Input&>;
    static_assert(!std::is_void_v<Result>, "a mapping's transform returns a result");
    std::vector<std::optional<Result>> resultSlots(inputs.size());
    detail::runBoundedMapping(
        inputs.size(), maxConcurrency,
        [&](std::size_t index, std::stop_token) {
            resultSlots[index].emplace(std::invoke(std::as_const(transform), inputs[index]));
        },
        nullptr);
    return detail::takeResults(resultSlots);
}

// The failing variant: results in input order, or the first failure in order of completion
// (not necessarily the lowest index's). The transform receives a stop token that stops when a
// sibling fails or the caller is cancelled; on failure no further element starts and the running
// ones are awaited before the error is thrown. Empty input returns at once, even when cancelled;
// otherwise a caller cancelled before the start or while results are still to come gets
// CancellationError. Once the last result is in, the results are returned whatever happens to
// the caller meanwhile.
template <typename Input, typename Transform>
auto throwingConcurrentMap(const std::vector<Input>& inputs, int maxConcurrency, Transform transform,
                           std::stop_token stopToken)
    -> std::vector<std::invoke_result_t<const Transform&, const Input&, std::stop_token>>
{
    using Result = std::invoke_result_t<const Transform&, const Input&, std::stop_token>;
    static_assert(!std::is_void_v<Result>, "a mapping's transform returns a result");
    std::vector<std::optional<Result>> resultSlots(inputs.size());
    detail::runBoundedMapping(
        inputs.size(), maxConcurrency,
        [&](std::size_t index, std::stop_token elementToken) {
            resultSlots[index].emplace(std::invoke(std::as_const(transform), inputs[index], std::move(elementToken)));
        },
        &stopToken);
    return detail::takeResults(resultSlots);
}

} // namespace quillbrae
