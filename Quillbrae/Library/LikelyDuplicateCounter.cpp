/*
 * recount() either starts a grouping at once or parks the documents in waiting_, replacing any
 * parked before. The watcher's finished signal calls finished(). If a batch is parked, finished()
 * starts it and drops the count that just ended. Otherwise it takes the count and reports it.
 */
#include "Library/LikelyDuplicateCounter.h"

#include <QtConcurrent/QtConcurrentRun>

#include <utility>

namespace quillbrae {

LikelyDuplicateCounter::LikelyDuplicateCounter(std::function<void(int count)> counted) : counted_(std::move(counted))
{
    QObject::connect(&running_, &QFutureWatcher<int>::finished, [this] { finished(); });
}

void LikelyDuplicateCounter::recount(Bibliographies documents)
{
    if (counting_) {
        waiting_ = std::move(documents);
        return;
    }
    start(std::move(documents));
}

void LikelyDuplicateCounter::start(Bibliographies documents)
{
    counting_ = true;
    running_.setFuture(
        QtConcurrent::run([documents = std::move(documents)] { return likelyDuplicateGroupCount(*documents); }));
}

void LikelyDuplicateCounter::finished()
{
    if (waiting_) {
        start(std::exchange(waiting_, nullptr));
        return;
    }
    counting_ = false;
    const int counted = running_.result();
    // An unchanged count is not reported, so `counted_` never sees the same value twice in a row.
    if (counted == count_)
        return;
    count_ = counted;
    counted_(count_);
}

} // namespace quillbrae
