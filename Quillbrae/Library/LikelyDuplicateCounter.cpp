#include "Library/LikelyDuplicateCounter.h"

#include <QtConcurrent/QtConcurrentRun>

namespace quillbrae {

LikelyDuplicateCounter::LikelyDuplicateCounter(std::function<void(int count)> counted) : counted_(std::move(counted))
{
    QObject::connect(&running_, &QFutureWatcher<int>::finished, [this] { finished(); });
}

void LikelyDuplicateCounter::recount(std::vector<DocumentBibliography> documents)
{
    if (counting_) {
        waiting_ = std::move(documents);
        return;
    }
    start(std::move(documents));
}

void LikelyDuplicateCounter::start(std::vector<DocumentBibliography> documents)
{
    counting_ = true;
    running_.setFuture(
        QtConcurrent::run([documents = std::move(documents)] { return likelyDuplicateGroupCount(documents); }));
}

void LikelyDuplicateCounter::finished()
{
    if (waiting_) {
        std::vector<DocumentBibliography> next = std::move(*waiting_);
        waiting_.reset();
        start(std::move(next));
        return;
    }
    counting_ = false;
    const int counted = running_.result();
    if (counted == count_)
        return;
    count_ = counted;
    counted_(count_);
}

} // namespace quillbrae
