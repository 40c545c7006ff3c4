#pragma once

// A loopback-server handler that holds its reply until the test lets it go, so a slow server costs
// the test no fixed sleep. It gives up by itself after a while, and lets go when destroyed, so the
// server can always shut down.

#include "LoopbackHTTPServer.h"

#include <chrono>
#include <future>
#include <memory>
#include <mutex>
#include <utility>

namespace quillbrae::testing {

class HeldReply {
public:
    explicit HeldReply(CannedReply reply = CannedReply{.body = "late"})
        : state_(std::make_shared<State>(std::move(reply)))
    {
    }
    ~HeldReply() { release(); }
    HeldReply(const HeldReply&) = delete;
    HeldReply& operator=(const HeldReply&) = delete;

    // The handler shares the state, so a request still held when the test ends finds it alive.
    LoopbackHTTPServer::Handler handler() const
    {
        return [state = state_](const RecordedRequest&) {
            state->once(state->arrivedSet, state->arrived);
            state->released.wait_for(std::chrono::seconds(20));
            return state->reply;
        };
    }

    // Blocks until the first request has come in.
    void waitForArrival() const { state_->hasArrived.wait(); }
    void release() const { state_->once(state_->releaseSet, state_->release); }

private:
    struct State {
        explicit State(CannedReply reply) : reply(std::move(reply)) { }

        void once(bool& done, std::promise<void>& promise)
        {
            const std::lock_guard lock(mutex);
            if (!std::exchange(done, true))
                promise.set_value();
        }

        CannedReply reply;
        std::mutex mutex;
        bool arrivedSet = false;
        bool releaseSet = false;
        std::promise<void> arrived;
        std::promise<void> release;
        std::shared_future<void> hasArrived = arrived.get_future().share();
        std::shared_future<void> released = release.get_future().share();
    };

    std::shared_ptr<State> state_;
};

} // namespace quillbrae::testing
