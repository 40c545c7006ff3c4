#pragma once

#include "Library/DocumentBibliography.h"

#include <QFutureWatcher>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace quillbrae {

// Counts the groups of likely duplicates of a batch on a pool thread: grouping by title likeness
// takes far longer than a frame for a large batch, so the screen shows the last count until the
// new one is ready. At most one grouping runs; documents given meanwhile are grouped next, and
// only the newest of them, so a count never replaces a newer one. A grouping still running when
// the counter goes away finishes on its thread and its count is dropped.
// Used on the main thread.
class LikelyDuplicateCounter {
public:
    // `counted` is called on the main thread with each new count that differs from the last.
    explicit LikelyDuplicateCounter(std::function<void(int count)> counted);
    LikelyDuplicateCounter(const LikelyDuplicateCounter&) = delete;
    LikelyDuplicateCounter& operator=(const LikelyDuplicateCounter&) = delete;

    // The count of the documents last grouped; 0 before the first count.
    int count() const { return count_; }
    // A grouping is running or waiting.
    bool isCounting() const { return counting_; }

    // Shared, so that the caller can keep what it gave without a copy; nobody changes it.
    using Bibliographies = std::shared_ptr<const std::vector<DocumentBibliography>>;
    void recount(Bibliographies documents);

private:
    void start(Bibliographies documents);
    void finished();

    std::function<void(int)> counted_;
    QFutureWatcher<int> running_;
    Bibliographies waiting_;
    // From the start of a grouping until its count is taken, which is after its thread ends.
    bool counting_ = false;
    int count_ = 0;
};

} // namespace quillbrae
