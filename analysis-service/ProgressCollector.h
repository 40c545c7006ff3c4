#pragma once

#include <functional>
#include <limits>
#include <mutex>

namespace quillbrae {

// Filters one request's progress on its way to the app: non-finite fractions are dropped, the
// rest clamped to 0...1, and a fraction below the last one sent is dropped, so the app sees a
// never-falling series. An equal fraction is sent again.
class ProgressCollector {
public:
    using Send = std::function<void(double)>;

    explicit ProgressCollector(Send send) : send_(std::move(send)) { }
    ProgressCollector(const ProgressCollector&) = delete;
    ProgressCollector& operator=(const ProgressCollector&) = delete;

    void report(double fraction);

private:
    std::mutex mutex_;
    double last_ = -std::numeric_limits<double>::infinity();
    Send send_;
};

} // namespace quillbrae
