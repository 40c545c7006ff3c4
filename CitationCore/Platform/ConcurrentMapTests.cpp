#include "Platform/ConcurrentMap.h"

#include "Platform/Cancellation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <numeric>
#include <string>
#include <thread>
#include <vector>

namespace quillbrae {
namespace {

// Generous: a correct mapping never waits this long; a wrong one fails the test instead of hanging.
constexpr auto kPatience = std::chrono::seconds{20};

struct TestFailure {
    int index;
};

// What the transforms did, observed under one lock. Transforms wait on conditions over this state
// instead of sleeping, so the tests prove orderings rather than hope for them.
class Recorder {
public:
    void started(int index)
    {
        std::lock_guard lock(mutex_);
        events_.push_back("start " + std::to_string(index));
        calls_.push_back(index);
        ++inFlight_;
        maxInFlight_ = std::max(maxInFlight_, inFlight_);
        changed_.notify_all();
    }

    void finished(int index)
    {
        std::lock_guard lock(mutex_);
        events_.push_back("end " + std::to_string(index));
        --inFlight_;
        ++finishedCount_;
        changed_.notify_all();
    }

    // Waits until the condition holds over the recorder; records a time-out as a test failure.
    template <typename Condition>
    void waitUntil(Condition condition, const char* what)
    {
        std::unique_lock lock(mutex_);
        if (!changed_.wait_for(lock, kPatience, [&] { return condition(*this); })) {
            ADD_FAILURE() << "timed out waiting until " << what;
        }
    }

    // Wakes waiters whose condition looks at something outside the recorder (a stop token).
    void poke()
    {
        std::lock_guard lock(mutex_);
        changed_.notify_all();
    }

    int startedCount() const { return static_cast<int>(calls_.size()); }
    int finishedCount() const { return finishedCount_; }
    bool hasEvent(const std::string& event) const
    {
        return std::find(events_.begin(), events_.end(), event) != events_.end();
    }

    // Read after the mapping returned: every transform has finished by then.
    std::vector<std::string> events() const
    {
        std::lock_guard lock(mutex_);
        return events_;
    }
    std::vector<int> calls() const
    {
        std::lock_guard lock(mutex_);
        return calls_;
    }
    int maxInFlight() const
    {
        std::lock_guard lock(mutex_);
        return maxInFlight_;
    }
    int inFlight() const
    {
        std::lock_guard lock(mutex_);
        return inFlight_;
    }

private:
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<std::string> events_;
    std::vector<int> calls_;
    int inFlight_ = 0;
    int maxInFlight_ = 0;
    int finishedCount_ = 0;
};

std::vector<int> indices(int count)
{
    std::vector<int> values(static_cast<std::size_t>(count));
    std::iota(values.begin(), values.end(), 0);
    return values;
}

std::vector<int> squares(int count)
{
    std::vector<int> values;
    for (int i = 0; i < count; ++i)
        values.push_back(i * i);
    return values;
}

TEST(ConcurrentMap, EmptyInputNeverCallsTheTransform)
{
    std::stop_source cancelled;
    cancelled.request_stop();
    for (const int width : {-1, 0, 1, 8}) {
        int calls = 0;
        EXPECT_TRUE(concurrentMap(std::vector<int>{}, width, [&](int v) {
                        ++calls;
                        return v;
                    }).empty());
        EXPECT_TRUE(throwingConcurrentMap(
                        std::vector<int>{}, width,
                        [&](int v, std::stop_token) {
                            ++calls;
                            return v;
                        },
                        std::stop_token{})
                        .empty());
        EXPECT_TRUE(throwingConcurrentMap(
                        std::vector<int>{}, width,
                        [&](int v, std::stop_token) {
                            ++calls;
                            return v;
                        },
                        cancelled.get_token())
                        .empty());
        EXPECT_EQ(calls, 0) << width;
    }
}

TEST(ConcurrentMap, WidthBelowOneRunsTheTransformsOneAfterAnotherInInputOrder)
{
    for (const int width : {0, -3}) {
        Recorder recorder;
        const auto results = concurrentMap(indices(6), width, [&](int i) {
            recorder.started(i);
            recorder.finished(i);
            return i * i;
        });
        EXPECT_EQ(results, squares(6)) << width;
        EXPECT_EQ(recorder.calls(), indices(6)) << width;
        EXPECT_EQ(recorder.maxInFlight(), 1) << width;
    }
}

TEST(ConcurrentMap, ASingleElementRunsOnTheCallingThread)
{
    // Handing it to a pool thread would only add that thread's start to the wait.
    for (const int width : {1, 8}) {
        const auto threads = concurrentMap(std::vector<int>{7}, width, [](int) { return std::this_thread::get_id(); });
        EXPECT_EQ(threads, std::vector<std::thread::id>{std::this_thread::get_id()}) << width;
    }
}

TEST(ConcurrentMap, WidthAboveTheCountStartsAllAndResultsKeepInputOrder)
{
    constexpr int kCount = 4;
    Recorder recorder;
    // Every transform waits for all to have started, then for every later index to have finished:
    // they complete in reverse order.
    const auto results = concurrentMap(indices(kCount), 10, [&](int i) {
        recorder.started(i);
        recorder.waitUntil([](const Recorder& r) { return r.startedCount() == kCount; }, "all have started");
        recorder.waitUntil([&](const Recorder& r) { return r.finishedCount() == kCount - 1 - i; },
                           "later ones finished");
        recorder.finished(i);
        return i * i;
    });
    EXPECT_EQ(results, squares(kCount));
    const auto events = recorder.events();
    ASSERT_EQ(events.size(), 2U * kCount);
    const std::vector<std::string> ends(events.begin() + kCount, events.end());
    EXPECT_EQ(ends, (std::vector<std::string>{"end 3", "end 2", "end 1", "end 0"}));
}

TEST(ConcurrentMap, KeepsExactlyWidthTransformsInFlight)
{
    constexpr int kCount = 12;
    constexpr int kWidth = 3;
    Recorder recorder;
    // Each transform holds its place until the window behind it has filled, so a mapping that
    // started more than the width, or fewer, shows in the maximum.
    const auto results = concurrentMap(indices(kCount), kWidth, [&](int i) {
        recorder.started(i);
        recorder.waitUntil([&](const Recorder& r) { return r.startedCount() >= std::min(kCount, i + kWidth); },
                           "the window has filled");
        recorder.finished(i);
        return i * i;
    });
    EXPECT_EQ(results, squares(kCount));
    EXPECT_EQ(recorder.maxInFlight(), kWidth);
}

TEST(ConcurrentMap, StartsTheNextElementAsSoonAsAnyTransformFinishes)
{
    // Width 2, a long first transform and two short ones: the third starts when the second ends,
    // while the first is still running.
    Recorder recorder;
    const auto results = concurrentMap(indices(3), 2, [&](int i) {
        recorder.started(i);
        if (i == 0)
            recorder.waitUntil([](const Recorder& r) { return r.hasEvent("end 2"); }, "the third has finished");
        recorder.finished(i);
        return i * i;
    });
    EXPECT_EQ(results, squares(3));
    const auto events = recorder.events();
    const auto position = [&](const std::string& event) {
        return std::find(events.begin(), events.end(), event) - events.begin();
    };
    EXPECT_LT(position("end 1"), position("start 2"));
    EXPECT_LT(position("end 2"), position("end 0"));
}

TEST(ConcurrentMap, NestedMappingsDoNotStarveEachOther)
{
    // 4 outer transforms each run 4 inner ones at once, and the inner ones wait until all 16 are in
    // flight together: a pool with a fixed number of threads would stall here.
    constexpr int kOuterWidth = 4;
    constexpr int kInnerWidth = 4;
    Recorder inner;
    bool allWereInFlight = false;
    const auto results = concurrentMap(indices(8), kOuterWidth, [&](int outer) {
        const auto sums = concurrentMap(indices(8), kInnerWidth, [&](int i) {
            inner.started(i);
            inner.waitUntil(
                [&](const Recorder& r) {
                    if (r.startedCount() - r.finishedCount() == kOuterWidth * kInnerWidth)
                        allWereInFlight = true;
                    return allWereInFlight;
                },
                "all inner transforms are in flight");
            inner.finished(i);
            return outer * 100 + i;
        });
        return std::accumulate(sums.begin(), sums.end(), 0);
    });
    for (int outer = 0; outer < 8; ++outer)
        EXPECT_EQ(results[static_cast<std::size_t>(outer)], outer * 800 + 28);
}

TEST(ConcurrentMap, ATransformThatThrowsAnywayStopsFurtherStarts)
{
    Recorder recorder;
    try {
        concurrentMap(indices(5), 1, [&](int i) {
            recorder.started(i);
            recorder.finished(i);
            if (i == 1)
                throw TestFailure{i};
            return i;
        });
        ADD_FAILURE() << "no failure";
    } catch (const TestFailure& failure) {
        EXPECT_EQ(failure.index, 1);
    }
    EXPECT_EQ(recorder.calls(), (std::vector<int>{0, 1}));
}

TEST(ThrowingConcurrentMap, CancellationWithTheLastResultKeepsTheResults)
{
    std::stop_source caller;
    // One at a time, so the first two results are in before the last element starts; it cancels
    // the caller just before its own result comes in.
    const auto results = throwingConcurrentMap(
        indices(3), 1,
        [&](int i, std::stop_token) {
            if (i == 2)
                caller.request_stop();
            return i * i;
        },
        caller.get_token());
    EXPECT_EQ(results, squares(3));
}

} // namespace
} // namespace quillbrae
